// Feed filters: hide whole feed sections (groups, people you may know, reels, stories,
// suggested posts) that the user filters out. One observer serves every filter and acts only
// while the news feed is showing. The active filters come from the page global
// _LUMERA_FILTERS, which is read afresh each time the filters act.
(function setUpFeedFilters() {
  const filterMap = new Map([
    ['groups', ['groups', 'suggested groups']],
    ['pymk', ['people you may know']],
    ['reels', ['reels and short videos', 'reels', '\u{F08DD}']],
    ['stories', ['stories', 'create a story']],
    ['suggested', ['suggested for you', 'suggested posts', '\u2022']],
  ]);
  const hideCSS =
    'height: 0.1px !important; min-height: 0.1px !important; overflow: hidden !important; ' +
    'margin: 0 !important; padding: 0 !important; opacity: 0 !important; ' +
    'border: none !important; pointer-events: none !important; ' +
    'visibility: hidden !important; display: none !important;';
  const STORY_MARKERS = '.x193iq5w.xgmub6v.x1ceravr, [data-mcomponent="MContainer"][data-srat="43"]';
  const STORY_LABELS = ['Stories', 'Create a story'];
  const CANDIDATES = 'span, div, h2, h3, h4, a, [aria-label]';
  const ZERO_WIDTH = /[\u200B\u200C\u200D\uFEFF]/g;
  const WHITE_SPACE_RUN = /\s+/g;

  const readActiveFilters = () =>
    Array.isArray(window._LUMERA_FILTERS) ? window._LUMERA_FILTERS : [];

  // The keywords of the active keys; keys the table does not hold add nothing.
  const activeKeywords = (filters) => {
    const keywords = [];
    for (const key of filters) {
      const words = typeof key === 'string' ? filterMap.get(key) : undefined;
      if (words !== undefined) keywords.push(...words);
    }
    return keywords;
  };

  const getCleanText = (element) => {
    const text = element.innerText || element.textContent || '';
    return text.replace(ZERO_WIDTH, '').replace(WHITE_SPACE_RUN, ' ').trim().toLowerCase();
  };

  const hideNode = (element, byStoryLabel) => {
    const container =
      element.closest('article') ||
      element.closest('[data-ft]') ||
      element.closest('[data-tracking-duration-id]') ||
      (byStoryLabel ? element.closest('[data-mcomponent="MContainer"]') : null) ||
      element.parentElement?.parentElement?.parentElement;
    if (container) container.style.cssText += hideCSS;
  };

  const processNode = (node, filters, keywords) => {
    if (!(node instanceof HTMLElement) || keywords.length === 0) return;
    const storiesActive = filters.includes('stories');
    if (storiesActive) {
      if (node.matches(STORY_MARKERS)) node.style.cssText += hideCSS;
      for (const marker of node.querySelectorAll(STORY_MARKERS)) marker.style.cssText += hideCSS;
    }
    const checkEl = (element) => {
      if (storiesActive && STORY_LABELS.includes(element.getAttribute('aria-label'))) {
        hideNode(element, true);
      } else if (keywords.includes(getCleanText(element))) {
        hideNode(element, false);
      }
    };
    // Collected before any test, so hiding one candidate does not change the set.
    const candidates = node.querySelectorAll(CANDIDATES);
    checkEl(node);
    for (const candidate of candidates) checkEl(candidate);
  };

  const observer = new MutationObserver((records) => {
    const filters = readActiveFilters();
    const keywords = activeKeywords(filters);
    // Without keywords no pass does anything, so the feed probe need not be asked.
    if (keywords.length === 0) return;
    if (typeof window.isFeed !== 'function' || !window.isFeed()) return;
    for (const record of records) {
      for (const node of record.addedNodes) processNode(node, filters, keywords);
    }
  });
  observer.observe(document.body, { childList: true, subtree: true });

  // The filter statement runs after every piece has been set up, so the initial sweep waits
  // for a microtask: by then the whole deferred part has run and the active filters are known,
  // and a feed that was already in the document when the script ran is filtered too.
  queueMicrotask(() => {
    if (typeof window.isFeed !== 'function' || !window.isFeed()) return;
    const filters = readActiveFilters();
    processNode(document.body, filters, activeKeywords(filters));
  });
})();
