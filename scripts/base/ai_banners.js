// AI banners: the site's "Meta AI" and "What people are saying" blocks are hidden on every
// page, in both layouts.
(function setUpAiBannerRemoval() {
  const TRIGGER_TEXTS = ['Meta AI', 'What people are saying'];
  const HIDE_TEXT =
    'display: none !important; height: 0 !important; overflow: hidden !important; ' +
    'margin: 0 !important; padding: 0 !important; opacity: 0 !important;';
  const ELEMENT_NODE = 1;

  const checkSpan = (span) => {
    if (!TRIGGER_TEXTS.includes(span.textContent.trim())) return;
    const container =
      span.closest('[data-tracking-duration-id]') ||
      span.closest('[data-mcomponent="MContainer"]');
    if (container !== null) container.style.cssText += HIDE_TEXT;
  };

  const nukeMetaAI = (node) => {
    if (node.nodeType !== ELEMENT_NODE) return;
    // Collected before any test, so hiding does not change the set.
    const spans = node.querySelectorAll('span');
    if (node.matches('span')) checkSpan(node);
    for (const span of spans) checkSpan(span);
  };

  const observer = new MutationObserver((records) => {
    for (const record of records) {
      for (const node of record.addedNodes) nukeMetaAI(node);
    }
  });
  observer.observe(document.body, { childList: true, subtree: true });
  nukeMetaAI(document.body);
})();
