// Installed before the composed page script when the feed benchmark profiles: every observer,
// timer and frame callback the page scripts register is wrapped, so that the benchmark can read
// how often each piece's callbacks ran and how much main-thread time they took. A callback
// belongs to the piece whose set-up function is on the stack when it is registered, or, for
// callbacks registered from inside another callback, to that callback's piece.
(() => {
  const SET_UP = /\bsetUp[A-Z]\w*/g;
  const tallies = new Map();
  let runningOwner = null;

  // The outermost set-up function on the stack names the piece.
  const ownerHere = () => {
    const names = (new Error().stack || '').match(SET_UP);
    return names ? names[names.length - 1] : runningOwner || 'other';
  };

  const wrap = (owner, kind, callback) => {
    if (typeof callback !== 'function') return callback;
    return function metered(...args) {
      const key = `${owner} ${kind}`;
      const outer = runningOwner;
      runningOwner = owner;
      const start = performance.now();
      try {
        return callback.apply(this, args);
      } finally {
        const tally = tallies.get(key) || { count: 0, ms: 0 };
        tally.count += 1;
        tally.ms += performance.now() - start;
        tallies.set(key, tally);
        runningOwner = outer;
      }
    };
  };

  const NativeMutationObserver = window.MutationObserver;
  window.MutationObserver = class extends NativeMutationObserver {
    constructor(callback) {
      super(wrap(ownerHere(), 'mutation observer', callback));
    }
  };
  const NativeIntersectionObserver = window.IntersectionObserver;
  window.IntersectionObserver = class extends NativeIntersectionObserver {
    constructor(callback, options) {
      super(wrap(ownerHere(), 'intersection observer', callback), options);
    }
  };
  for (const [name, kind] of [
    ['setTimeout', 'timeout'],
    ['setInterval', 'interval'],
    ['requestAnimationFrame', 'animation frame'],
    ['requestIdleCallback', 'idle callback'],
    ['queueMicrotask', 'microtask'],
  ]) {
    const native = window[name];
    if (typeof native !== 'function') continue;
    window[name] = function (callback, ...rest) {
      return native.call(window, wrap(ownerHere(), kind, callback), ...rest);
    };
  }

  // The tallies since the last call, by "owner kind", then cleared.
  window.__benchMeterTake = () => {
    const taken = Object.fromEntries(tallies);
    tallies.clear();
    return taken;
  };
})();
