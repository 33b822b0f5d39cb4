// Seek bars: the site's video seek bar follows touch drags only, so a mouse drag on it is
// replayed as a touch drag with one finger.
(function setUpSeekBarTouch() {
  const SEEK_BAR = '.seekbar-container, [data-type="VideoSeekBar"]';

  // Builds a touch point and a touch event around it. Engines differ: Chromium has the Touch
  // constructor and takes plain arrays for the event's lists; WebKit refuses the Touch
  // constructor ("Illegal constructor") but offers document.createTouch, and its TouchEvent
  // constructor takes only TouchList objects, made by document.createTouchList. Where none of
  // this exists, a plain event carries the same three lists.
  const makeTouch = (identifier, target, mouse) => {
    const point = {
      identifier,
      target,
      clientX: mouse.clientX,
      clientY: mouse.clientY,
      pageX: mouse.pageX,
      pageY: mouse.pageY,
      screenX: mouse.screenX,
      screenY: mouse.screenY,
    };
    try {
      return new Touch(point);
    } catch (error) {
      if (typeof document.createTouch !== 'function') return point;
      // WebKit works out the client coordinates from the page ones and the scroll offset.
      return document.createTouch(
        window, target, identifier, mouse.pageX, mouse.pageY, mouse.screenX, mouse.screenY,
      );
    }
  };

  const touchEventWithLists = (type, makeList) => {
    if (typeof TouchEvent !== 'function') return null;
    try {
      return new TouchEvent(type, {
        touches: makeList(),
        targetTouches: makeList(),
        changedTouches: makeList(),
        bubbles: true,
        cancelable: true,
      });
    } catch (error) {
      return null;
    }
  };

  const makeTouchEvent = (type, touch) => {
    const fromArrays = touchEventWithLists(type, () => [touch]);
    if (fromArrays !== null) return fromArrays;
    if (typeof document.createTouchList === 'function') {
      const fromTouchLists = touchEventWithLists(type, () => document.createTouchList(touch));
      if (fromTouchLists !== null) return fromTouchLists;
    }
    const event = new Event(type, { bubbles: true, cancelable: true });
    for (const name of ['touches', 'targetTouches', 'changedTouches']) {
      Object.defineProperty(event, name, { value: [touch] });
    }
    return event;
  };

  document.addEventListener('mousedown', (press) => {
    const target = press.target;
    const isElement = target !== null && typeof target === 'object' && target.nodeType === 1;
    if (!isElement || target.closest(SEEK_BAR) === null) return;
    // One finger for the whole drag, named by the time of the press.
    const identifier = Date.now();
    const send = (type, mouse) =>
      target.dispatchEvent(makeTouchEvent(type, makeTouch(identifier, target, mouse)));

    const onMove = (move) => send('touchmove', move);
    const onRelease = (release) => {
      send('touchend', release);
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onRelease);
    };
    send('touchstart', press);
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onRelease);
  });
})();
