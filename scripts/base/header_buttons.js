// Header buttons: a gear that opens and closes the settings panel and a link button that asks
// for a link to the site and opens it, both put into the site's own header. Their icons take a
// dark or a light colour from the page's theme colour and follow its changes, and they come
// back when the site redraws its header on the news feed.
(function setUpHeaderButtons() {
  const FIRST_PARTY_DOMAIN_SUFFIX = '@FIRST_PARTY_DOMAIN_SUFFIX@';
  const SHORT_LINK_HOST = '@SHORT_LINK_HOST@';
  const SETTINGS_BUTTON_ID = 'custom-settings-btn';
  const LINK_BUTTON_ID = 'custom-link-btn';
  const DESKTOP_TARGET = '.x6s0dn4.x78zum5.x1s65kcs.x1n2onr6.x1ja2u2z';
  // The icon-font glyph of a button in the mobile site's header.
  const HEADER_GLYPH = '\u{F194A}';
  const THEME_COLOR = 'meta[name="theme-color"]';
  const PLACEHOLDER = '%FILL%';
  const SVG_NS = 'http://www.w3.org/2000/svg';

  // Icon templates: the svg element's attributes and its shapes; PLACEHOLDER stands for the
  // icon colour. They are built as elements, so pages that only accept trusted markup take them.
  const GEAR_OUTLINE =
    'M20.21 10.23L22.92 10.71 22.92 13.29 20.21 13.77 19.06 16.56 20.64 18.81 18.81 20.64 ' +
    '16.56 19.06 13.77 20.21 13.29 22.92 10.71 22.92 10.23 20.21 7.44 19.06 5.19 20.64 ' +
    '3.36 18.81 4.94 16.56 3.79 13.77 1.08 13.29 1.08 10.71 3.79 10.23 4.94 7.44 3.36 5.19 ' +
    '5.19 3.36 7.44 4.94 10.23 3.79 10.71 1.08 13.29 1.08 13.77 3.79 16.56 4.94 18.81 3.36 ' +
    '20.64 5.19 19.06 7.44Z';
  const GEAR_HOLE = 'M16 12A4 4 0 1 1 8 12A4 4 0 1 1 16 12Z';
  const ICON_SVG = {
    attributes: {
      width: '28',
      height: '28',
      viewBox: '0 0 24 24',
      fill: PLACEHOLDER,
      'fill-rule': 'evenodd',
      'clip-rule': 'evenodd',
    },
    shapes: [['path', { d: GEAR_OUTLINE + GEAR_HOLE }]],
  };
  const LINK_ICON_SVG = {
    attributes: {
      width: '22',
      height: '22',
      viewBox: '0 0 24 24',
      fill: 'none',
      stroke: PLACEHOLDER,
      'stroke-width': '2',
    },
    shapes: [
      ['path', { d: 'M10 13a5 5 0 0 0 7.54.54l3-3a5 5 0 0 0-7.07-7.07l-1.72 1.71' }],
      ['path', { d: 'M14 11a5 5 0 0 0-7.54-.54l-3 3a5 5 0 0 0 7.07 7.07l1.71-1.71' }],
    ],
  };

  const getFillColor = () => {
    const meta = document.querySelector(THEME_COLOR);
    const themeColor = meta === null ? '' : (meta.getAttribute('content') || '').toLowerCase();
    return themeColor === '#ffffff' ? '#242526' : '#d0d0d0';
  };

  const buildIcon = (template, color) => {
    const svg = document.createElementNS(SVG_NS, 'svg');
    for (const [name, value] of Object.entries(template.attributes)) {
      svg.setAttribute(name, value.replace(PLACEHOLDER, color));
    }
    for (const [name, attributes] of template.shapes) {
      const shape = document.createElementNS(SVG_NS, name);
      for (const [key, value] of Object.entries(attributes)) shape.setAttribute(key, value);
      svg.appendChild(shape);
    }
    return svg;
  };

  const findDesktopTarget = () => document.querySelector(DESKTOP_TARGET);

  // The spans whose whole text is the header glyph, kept up to date from the document's
  // changes instead of reading every span's text after each batch: a span's text changes only
  // by a change inside it, and a new span comes with an added node. They are tracked only
  // while the buttons wait for their place; once the buttons are in, nothing is watched for
  // them until they are missing again. The spans counted are those of
  // document.getElementsByTagName('span'): unprefixed, with the local name "span".
  const glyphSpans = new Set();
  let trackingSpans = false;
  const ELEMENT_NODE = 1;
  const TEXT_NODE = 3;

  const isListedSpan = (element) => element.prefix === null && element.localName === 'span';

  // A span that begins with a text node which is no start of the glyph cannot hold the glyph
  // alone, which settles nearly every span without joining its text.
  const holdsGlyph = (span) => {
    const first = span.firstChild;
    if (first !== null && first.nodeType === TEXT_NODE && !HEADER_GLYPH.startsWith(first.data)) {
      return false;
    }
    return span.textContent === HEADER_GLYPH;
  };

  const noteSpan = (span) => {
    if (!isListedSpan(span)) return;
    if (holdsGlyph(span)) glyphSpans.add(span);
    else glyphSpans.delete(span);
  };

  const noteChange = (record) => {
    const target = record.target;
    const start = target.nodeType === ELEMENT_NODE ? target : target.parentElement;
    for (let span = start && start.closest('span'); span !== null;
      span = span.parentElement && span.parentElement.closest('span')) {
      noteSpan(span);
    }
    for (const node of record.addedNodes) {
      if (node.nodeType !== ELEMENT_NODE) continue;
      noteSpan(node);
      node.querySelectorAll('span').forEach(noteSpan);
    }
  };

  const spanTracker = new MutationObserver((records) => records.forEach(noteChange));

  const stopTrackingSpans = () => {
    spanTracker.disconnect();
    glyphSpans.clear();
    trackingSpans = false;
  };

  // The first glyph span in document order; spans that have left the document are dropped.
  const findMobileContainer = () => {
    if (trackingSpans) {
      spanTracker.takeRecords().forEach(noteChange);
    } else {
      spanTracker.observe(document, { childList: true, subtree: true, characterData: true });
      trackingSpans = true;
      document.querySelectorAll('span').forEach(noteSpan);
    }
    let first = null;
    for (const span of glyphSpans) {
      if (span.getRootNode() !== document) {
        glyphSpans.delete(span);
      } else if (first === null ||
        first.compareDocumentPosition(span) & Node.DOCUMENT_POSITION_PRECEDING) {
        first = span;
      }
    }
    if (first === null) return null;
    const button = first.closest('div[role="button"]');
    return button === null ? null : button.parentNode;
  };

  const toggleSettings = () => {
    const bridge = window.SettingsBridge;
    if (bridge && typeof bridge.onSettingsToggle === 'function') bridge.onSettingsToggle();
  };

  // Where an accepted answer leads. An answer that begins with a host name ("fb.watch/x",
  // "www.facebook.com/x") is taken as a web address rather than as a path on the current page;
  // other answers without a scheme are resolved against the current page. Only web addresses
  // are followed, so an answer can never run script in the page.
  const SCHEME = /^[a-z][a-z0-9+.-]*:/i;
  const LEADING_HOST = /^[^/?#\s]+\.[^/?#\s]+(?:[/?#]|$)/;
  const linkTarget = (answer) => {
    const typed = answer.trim();
    const address = !SCHEME.test(typed) && LEADING_HOST.test(typed) ? 'https://' + typed : typed;
    let url;
    try {
      url = new URL(address, window.location.href);
    } catch (error) {
      return null;
    }
    return url.protocol === 'https:' || url.protocol === 'http:' ? url.href : null;
  };

  const promptForLink = () => {
    const answer = window.prompt('Enter Facebook Link to open:');
    if (!answer) return;
    if (!answer.includes(FIRST_PARTY_DOMAIN_SUFFIX) && !answer.includes(SHORT_LINK_HOST)) return;
    const target = linkTarget(answer);
    if (target !== null) window.location.href = target;
  };

  const createButton = (id, offset, template, onClick, position) => {
    const button = document.createElement('button');
    button.id = id;
    button.setAttribute(
      'style',
      `position: ${position}; top: 8px; right: ${offset}px; background: transparent; ` +
        'border: none; border-radius: 50%; cursor: pointer; display: flex; ' +
        'align-items: center; justify-content: center; z-index: 9999; pointer-events: auto; ' +
        'margin-right: 8px;',
    );
    button.appendChild(buildIcon(template, getFillColor()));
    button.addEventListener('click', onClick);
    return button;
  };

  // The buttons are built only once there is a place for them: nothing changes the document
  // between the look-up and the insertion, so the desktop target found first also decides
  // their position.
  const insertButton = () => {
    if (document.getElementById(SETTINGS_BUTTON_ID) !== null) return;
    const desktopTarget = findDesktopTarget();
    const parent = desktopTarget !== null ? desktopTarget : findMobileContainer();
    if (parent === null) return;
    const position = desktopTarget === null ? 'fixed' : 'relative';
    const settingsButton = createButton(SETTINGS_BUTTON_ID, 100, ICON_SVG, toggleSettings, position);
    const linkButton = createButton(LINK_BUTTON_ID, 140, LINK_ICON_SVG, promptForLink, position);
    parent.insertBefore(settingsButton, parent.firstChild);
    parent.insertBefore(linkButton, parent.firstChild);
    stopTrackingSpans();
  };

  const updateButtonColor = () => {
    const color = getFillColor();
    const gear = document.querySelector(`#${SETTINGS_BUTTON_ID} svg`);
    if (gear !== null) gear.setAttribute('fill', color);
    const link = document.querySelector(`#${LINK_BUTTON_ID} svg`);
    if (link !== null) link.setAttribute('stroke', color);
  };

  const setUp = () => {
    insertButton();
    const observer = new MutationObserver(() => {
      if (document.getElementById(SETTINGS_BUTTON_ID) !== null) return;
      if (typeof window.isFeed === 'function' && window.isFeed()) insertButton();
    });
    observer.observe(document.body, { childList: true, subtree: true });

    const themeMeta = document.querySelector(THEME_COLOR);
    if (themeMeta !== null) {
      new MutationObserver(updateButtonColor).observe(themeMeta, {
        attributes: true,
        attributeFilter: ['content'],
      });
    }
  };

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', setUp);
  } else {
    setUp();
  }
})();
