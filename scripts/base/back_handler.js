// Back handler: Escape and Alt+Left close the site's open menu or dialog by handing the site an
// Escape of its own, or bring the feed back to its top.
(function setUpBackHandler() {
  const dialogCount = () => document.querySelectorAll('div[role="dialog"]').length;
  const hasMenu = () => document.querySelector('div[role="menu"]') !== null;

  const scrollToTop = () => {
    if (window.scrollY === 0) return 'exit';
    // Holding the body still for a moment stops a running fling before the glide starts.
    document.body.style.overflow = 'hidden';
    setTimeout(() => {
      document.body.style.overflow = '';
      window.scrollTo({ top: 0, behavior: 'smooth' });
    }, 30);
    return 'scrolling';
  };

  const dispatchEscape = () => {
    const escape = new KeyboardEvent('keydown', {
      key: 'Escape',
      code: 'Escape',
      keyCode: 27,
      which: 27,
      bubbles: true,
      cancelable: true,
    });
    // Engines that ignore the legacy members of the event's initializer still report them.
    for (const legacy of ['keyCode', 'which']) {
      if (escape[legacy] !== 27) Object.defineProperty(escape, legacy, { get: () => 27 });
    }
    window.dispatchEvent(escape);
  };

  window.backHandlerLM = function backHandlerLM() {
    const dialogs = dialogCount();
    const menu = hasMenu();
    const feed = typeof window.isFeed === 'function' && window.isFeed() === true;
    if (typeof window.isDesktopMode === 'function' && window.isDesktopMode() === true) {
      // The desktop feed itself counts as one dialog.
      if (feed && !menu && dialogs === 1) return scrollToTop();
      if (menu || dialogs > 1) {
        dispatchEscape();
        return 'true';
      }
      return 'false';
    }
    if (feed && !menu && dialogs === 0) return scrollToTop();
    if (dialogs > 0 || menu) {
      dispatchEscape();
      return 'true';
    }
    return 'false';
  };

  // Only the user's own keys: the Escape dispatched above must not come back here.
  window.addEventListener('keydown', (event) => {
    if (!event.isTrusted) return;
    const back = event.key === 'Escape' || (event.key === 'ArrowLeft' && event.altKey);
    if (!back || (dialogCount() === 0 && !hasMenu())) return;
    window.backHandlerLM();
  });
})();
