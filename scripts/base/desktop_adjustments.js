// Desktop adjustments: a larger root font, a top bar that scrolls away with the page instead of
// sticking, and an interaction bar under each post without its send button. The decision is
// taken once, when the base script runs; the mobile site gets none of it.
(function setUpDesktopAdjustments() {
  if (!window.isDesktopMode()) return;

  const BANNER_SELECTOR = 'div[role="banner"]';
  const STICKY_CLASS = 'xixxii4';
  const STICKY_SELECTOR = '.xixxii4';
  const BAR_SELECTOR = '.xbmvrgn.x1diwwjn';
  const BAR_ITEM_SELECTOR = '.x10b6aqq.x1yrsyyn.xs83m0k';
  const ELEMENT_NODE = 1;

  document.documentElement.style.fontSize = '18px';

  // Resolves with the first banner present now, or else with the first added node that is
  // itself a banner; nodes inside a larger added subtree are not looked into.
  const waitForBanner = () =>
    new Promise((resolve) => {
      const present = document.querySelector(BANNER_SELECTOR);
      if (present !== null) {
        resolve(present);
        return;
      }
      const observer = new MutationObserver((records) => {
        for (const record of records) {
          for (const node of record.addedNodes) {
            if (node.nodeType === ELEMENT_NODE && node.matches(BANNER_SELECTOR)) {
              observer.disconnect();
              resolve(node);
              return;
            }
          }
        }
      });
      observer.observe(document.body, { childList: true, subtree: true });
    });

  const forceAbsolute = (node) => {
    if (node.nodeType === ELEMENT_NODE && node.classList.contains(STICKY_CLASS)) {
      node.style.setProperty('position', 'absolute', 'important');
    }
  };

  const forceAbsoluteWithin = (element) => {
    forceAbsolute(element);
    element.querySelectorAll(STICKY_SELECTOR).forEach(forceAbsolute);
  };

  // The banner is handled from a promise callback, so even a banner that exists already is
  // handled only after the rest of the base script has been set up.
  waitForBanner().then((banner) => {
    const style = document.createElement('style');
    style.textContent =
      'div[role="banner"].xixxii4, div[role="banner"] .xixxii4 { position: absolute !important; }';
    (document.head || document.documentElement).appendChild(style);
    forceAbsoluteWithin(banner);
    const observer = new MutationObserver((records) => {
      for (const record of records) {
        if (record.type === 'attributes') {
          forceAbsolute(record.target);
          continue;
        }
        for (const node of record.addedNodes) {
          if (node.nodeType === ELEMENT_NODE) forceAbsoluteWithin(node);
        }
      }
    });
    observer.observe(banner, {
      childList: true,
      subtree: true,
      attributes: true,
      attributeFilter: ['class'],
    });
  });

  // With four items the third is the send button; bars of any other size stay whole.
  const checkAndRemoveThird = (bar) => {
    const items = bar.querySelectorAll(BAR_ITEM_SELECTOR);
    if (items.length === 4) items[2].style.cssText += 'display: none !important;';
  };

  document.querySelectorAll(BAR_SELECTOR).forEach(checkAndRemoveThird);
  const barObserver = new MutationObserver((records) => {
    for (const record of records) {
      for (const node of record.addedNodes) {
        if (node.nodeType !== ELEMENT_NODE) continue;
        if (node.matches(BAR_SELECTOR)) checkAndRemoveThird(node);
        node.querySelectorAll(BAR_SELECTOR).forEach(checkAndRemoveThird);
      }
    }
  });
  barObserver.observe(document.body, { childList: true, subtree: true });
})();
