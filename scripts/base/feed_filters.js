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

  // Which elements of a subtree can read as a keyword. An element's rendered text is made of
  // whole text nodes of its own (those that are drawn), with white space changed, put between
  // them or taken away, and with letters in another case (text-transform); its text content is
  // all its text nodes. So a text node that can be part of a keyword at all, with its letters in
  // either case, must lie in any element that reads as one. White space, marks and invisible
  // characters are left out of both sides of that test, so that no reading of the rest is
  // missed. Only a style that draws every character as a bullet (-webkit-text-security) could
  // make other text read as "\u2022"; the site draws no such text. Reading the rendered text
  // makes the engine lay the page out, so the elements this rules out are not read at all.
  const NOT_IN_PIECES = /[\s\p{Default_Ignorable_Code_Point}\p{M}]/gu;
  const compactKeywords = (keywords) => keywords.map((word) => word.replace(NOT_IN_PIECES, ''));

  const couldBePartOfKeyword = (data, compacts) => {
    const lower = data.toLowerCase().replace(NOT_IN_PIECES, '');
    const upper = data.toUpperCase().toLowerCase().replace(NOT_IN_PIECES, '');
    return [lower, upper].some(
      (piece) => piece !== '' && compacts.some((compact) => compact.includes(piece)),
    );
  };

  const elementsThatCanMatch = (node, compacts) => {
    const found = new Set();
    const walker = document.createTreeWalker(node, NodeFilter.SHOW_TEXT);
    for (let text = walker.nextNode(); text !== null; text = walker.nextNode()) {
      if (!couldBePartOfKeyword(text.data, compacts)) continue;
      // An element already found has its ancestors up to the node found too.
      for (let element = text.parentElement; element !== null && !found.has(element);
        element = element.parentElement) {
        found.add(element);
        if (element === node) break;
      }
    }
    return found;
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
    const canMatch = elementsThatCanMatch(node, compactKeywords(keywords));
    const checkEl = (element) => {
      if (storiesActive && STORY_LABELS.includes(element.getAttribute('aria-label'))) {
        hideNode(element, true);
      } else if (canMatch.has(element) && keywords.includes(getCleanText(element))) {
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
