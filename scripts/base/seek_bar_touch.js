// Seek bars: the site's video seek bar follows touch drags only, so a mouse drag on it is
// replayed as a touch drag with one finger.
(function setUpSeekBarTouch() {
  const SEEK_BAR = '.seekbar-container, [data-type="VideoSeekBar"]';

  // Builds a touch point and a touch event around it. Engines differ: Chromium has the Touch
  // and TouchEvent constructors, WebKit refuses them ("Illegal constructor") but still offers
  // the older document.createTouch, createTouchList and initTouchEvent. Where neither exists,
  // a plain event carries the same three lists.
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
      if (typeof document.createTouch === 'function') {
        return document.createTouch(
          window, target, identifier, mouse.pageX, mouse.pageY, mouse.screenX, mouse.screenY,
        );
      }
      return point;
    }
  };

  const makeTouchEvent = (type, touch) => {
    try {
      return new TouchEvent(type, {
        touches: [touch],
        targetTouches: [touch],
        changedTouches: [touch],
        bubbles: true,
        cancelable: true,
      });
    } catch (error) {
      if (typeof document.createTouchList === 'function' && typeof TouchEvent === 'function') {
        const list = () => document.createTouchList(touch);
        const event = document.createEvent('TouchEvent');
        event.initTouchEvent(
          list(), list(), list(), type, window, touch.screenX, touch.screenY, touch.clientX,
          touch.clientY, false, false, false, false,
        );
        return event;
      }
      const event = new Event(type, { bubbles: true, cancelable: true });
      for (const name of ['touches', 'targetTouches', 'changedTouches']) {
        Object.defineProperty(event, name, { value: [touch] });
      }
      return event;
    }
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
