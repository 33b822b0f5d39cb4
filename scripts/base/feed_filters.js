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

  // Reading an element's drawn text (innerText) makes the engine lay the page out, so it is
  // read only where it can equal a keyword. The drawn text is made of whole text nodes of the
  // element, those that are drawn, with white space changed, put between them or taken away,
  // and with letters in another case (text-transform); an element that is not drawn reads as
  // its text content, all its text nodes. So an element can read as a keyword only when
  // - it holds a drawn text node that can be part of a keyword, with its letters in either
  //   case (white space, marks and invisible characters are left out of that test, so that no
  //   reading of the rest is missed), or
  // - every text node it holds is such a part or empty, for when nothing of it is drawn.
  // Only a style that draws every character as a bullet (-webkit-text-security) could make
  // other text read as "\u2022"; the site draws no such text.
  const NOT_IN_PIECES = /[\s\p{Default_Ignorable_Code_Point}\p{M}]/gu;

  // The keywords without white space, joined by a line break, which no piece holds.
  const joinedKeywords = (keywords) =>
    keywords.map((word) => word.replace(NOT_IN_PIECES, '')).join('\n');

  // ASCII text has no marks or invisible characters, and its letters come back the same from
  // capitals, so it is left out of the slower Unicode handling. The keywords hold no ASCII
  // character but letters and spaces, so any other one rules an ASCII text out at once.
  const ASCII_ONLY = /^[\x00-\x7F]*$/;
  const ASCII_NEITHER_LETTER_NOR_SPACE = /[^A-Za-z\s]/;
  const ASCII_WHITE_SPACE = /\s+/g;

  // 'part' when the text can be part of a keyword, 'empty' when it holds nothing that could
  // stand in one, else 'other'.
  const kindOfText = (data, joined) => {
    let pieces;
    if (ASCII_ONLY.test(data)) {
      if (ASCII_NEITHER_LETTER_NOR_SPACE.test(data)) return 'other';
      pieces = [data.replace(ASCII_WHITE_SPACE, '').toLowerCase()];
    } else {
      pieces = [data.toLowerCase(), data.toUpperCase().toLowerCase()].map((text) =>
        text.replace(NOT_IN_PIECES, ''),
      );
    }
    pieces = pieces.filter((piece) => piece !== '');
    if (pieces.length === 0) return 'empty';
    return pieces.some((piece) => joined.includes(piece)) ? 'part' : 'other';
  };

  const cleanText = (text) =>
    text.replace(ZERO_WIDTH, '').replace(WHITE_SPACE_RUN, ' ').trim().toLowerCase();

  // hiddenHere holds the elements this pass has hidden so far. Such an element is not drawn
  // once its display has become none (a running transition could still keep it drawn), which
  // costs a style update to ask, not a layout.
  const textMatcher = (node, joined, hiddenHere) => {
    const undrawn = new Map();
    const isUndrawn = (element) => {
      if (!undrawn.has(element)) undrawn.set(element, getComputedStyle(element).display === 'none');
      return undrawn.get(element);
    };
    const drawnPartWithin = new Set();
    const partWithin = new Set();
    const otherWithin = new Set();
    const walker = document.createTreeWalker(node, NodeFilter.SHOW_TEXT);
    for (let text = walker.nextNode(); text !== null; text = walker.nextNode()) {
      const kind = kindOfText(text.data, joined);
      if (kind === 'empty') continue;
      let drawn = true;
      for (let element = text.parentElement; element !== null; element = element.parentElement) {
        if (kind === 'other') {
          otherWithin.add(element);
        } else {
          partWithin.add(element);
          if (drawn) drawnPartWithin.add(element);
          if (drawn && hiddenHere.includes(element) && isUndrawn(element)) drawn = false;
        }
        if (element === node) break;
      }
    }
    return {
      canMatch: (element) =>
        drawnPartWithin.has(element) || (partWithin.has(element) && !otherWithin.has(element)),
      // An element that is not drawn reads as its text content, without a layout.
      textOf: (element) => {
        const drawnText = hiddenHere.some((hidden) => hidden.contains(element) && isUndrawn(hidden))
          ? element.textContent
          : element.innerText;
        return cleanText(drawnText || element.textContent || '');
      },
    };
  };

  const hideNode = (element, byStoryLabel) => {
    const container =
      element.closest('article') ||
      element.closest('[data-ft]') ||
      element.closest('[data-tracking-duration-id]') ||
      (byStoryLabel ? element.closest('[data-mcomponent="MContainer"]') : null) ||
      element.parentElement?.parentElement?.parentElement;
    if (container) container.style.cssText += hideCSS;
    return container;
  };

  const processNode = (node, filters, keywords, joined) => {
    if (!(node instanceof HTMLElement) || keywords.length === 0) return;
    const storiesActive = filters.includes('stories');
    const hiddenHere = [];
    if (storiesActive) {
      const markers = [...node.querySelectorAll(STORY_MARKERS)];
      if (node.matches(STORY_MARKERS)) markers.unshift(node);
      for (const marker of markers) {
        marker.style.cssText += hideCSS;
        hiddenHere.push(marker);
      }
    }
    const { canMatch, textOf } = textMatcher(node, joined, hiddenHere);
    const checkEl = (element) => {
      let container = null;
      if (storiesActive && STORY_LABELS.includes(element.getAttribute('aria-label'))) {
        container = hideNode(element, true);
      } else if (canMatch(element) && keywords.includes(textOf(element))) {
        container = hideNode(element, false);
      }
      if (container) hiddenHere.push(container);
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
    const joined = joinedKeywords(keywords);
    for (const record of records) {
      for (const node of record.addedNodes) processNode(node, filters, keywords, joined);
    }
  });
  observer.observe(document.body, { childList: true, subtree: true });

  // The filter statement runs after every piece has been set up, so the initial sweep waits
  // for a microtask: by then the whole deferred part has run and the active filters are known,
  // and a feed that was already in the document when the script ran is filtered too.
  queueMicrotask(() => {
    if (typeof window.isFeed !== 'function' || !window.isFeed()) return;
    const filters = readActiveFilters();
    const keywords = activeKeywords(filters);
    processNode(document.body, filters, keywords, joinedKeywords(keywords));
  });
})();
