// Feed probe: the news feed is the root path of either site. On the desktop site that is all;
// the mobile site serves other views at "/" too, and shows its feed glyph in a header button
// only while the feed itself is showing.
(function setUpFeedProbe() {
  const SITE_HOSTS = [
    new URL('@MOBILE_START_ADDRESS@').hostname,
    new URL('@DESKTOP_START_ADDRESS@').hostname,
  ];
  const FEED_GLYPH = '\u{F1946}';
  // A live collection is walked lazily, so the search below stops at the first glyph, which
  // sits in the header near the start of the document.
  const spans = document.getElementsByTagName('span');

  const TEXT_NODE = 3;

  const hasFeedGlyphButton = () => {
    // item() walks only as far as the index asked for; indexing with brackets makes the engine
    // count the whole collection first after every change of the document. A span that begins
    // with a text node which is no start of the glyph cannot hold the glyph alone, which
    // settles most spans without joining their text.
    for (let i = 0, span = spans.item(0); span !== null; i += 1, span = spans.item(i)) {
      const first = span.firstChild;
      if (first !== null && first.nodeType === TEXT_NODE && !FEED_GLYPH.startsWith(first.data)) {
        continue;
      }
      if (span.textContent !== FEED_GLYPH) continue;
      const parent = span.parentElement;
      if (parent !== null && parent.closest('[role="button"]') !== null) return true;
    }
    return false;
  };

  window.isFeed = () => {
    const onHome = location.pathname === '/' && SITE_HOSTS.includes(location.hostname);
    if (!onHome) return false;
    if (window.isDesktopMode()) return true;
    return hasFeedGlyphButton();
  };
})();
