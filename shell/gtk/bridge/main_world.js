// The page's side of the command bridge: `window.__LUMERA_SHELL__.invoke(command, args)`, which
// answers a promise. Calls go to the bridge's isolated world as window messages that only this
// window can have sent; the native handler is reachable only from there.
//
// A string argument of a mebibyte or more (a video as a data URL) stays out of the message: a
// window message would copy it, and copying tens of megabytes takes the page most of a second.
// It is handed to the isolated world as the detail of two synchronous events on the window
// instead, the call's number and then the string itself, which the engine passes between the
// worlds as it is; the isolated world sends it on to the program in pieces.
(() => {
  const LARGE_ARGUMENT = 1 << 20;
  const HAND_OVER_CALL = 'lumera-bridge-argument-call';
  const HAND_OVER_TEXT = 'lumera-bridge-argument-text';
  // Taken now, before any of the page's own scripts runs and might replace them.
  const dispatchEvent = window.dispatchEvent;
  const HandOver = window.CustomEvent;
  const handOver = (type, detail) => dispatchEvent.call(window, new HandOver(type, { detail }));
  const pending = new Map();
  let nextId = 1;

  window.addEventListener('message', (event) => {
    const message = event.data;
    if (event.source !== window || !message || message.lumeraBridge !== 'answer') return;
    const call = pending.get(message.id);
    if (!call) return;
    pending.delete(message.id);
    if (message.ok) call.resolve(JSON.parse(message.value));
    else call.reject(String(message.error));
  });

  // The name of the largest string argument that is large enough to be streamed, or null.
  const streamedKey = (args) => {
    let key = null;
    if (!args || typeof args !== 'object') return key;
    for (const [name, value] of Object.entries(args)) {
      if (typeof value !== 'string' || value.length < LARGE_ARGUMENT) continue;
      if (key === null || value.length > args[key].length) key = name;
    }
    return key;
  };

  const invoke = (command, args) => new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    try {
      const call = { lumeraBridge: 'call', id, command: String(command), args: args === undefined ? {} : args };
      const key = streamedKey(call.args);
      if (key === null) {
        window.postMessage(call, '*');
        return;
      }
      const rest = { ...call.args };
      const text = rest[key];
      delete rest[key];
      // Posted first: should the rest of the arguments not survive the message, nothing is
      // handed over.
      window.postMessage({ ...call, args: rest, streamed: key }, '*');
      handOver(HAND_OVER_CALL, id);
      handOver(HAND_OVER_TEXT, text);
    } catch (e) {
      pending.delete(id);
      reject(String(e));
    }
  });

  Object.defineProperty(window, '__LUMERA_SHELL__', {
    value: Object.freeze({ invoke }), writable: false, enumerable: false, configurable: false,
  });
})();
