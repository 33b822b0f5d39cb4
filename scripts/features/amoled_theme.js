// AMOLED black theme: while the site shows its dark theme, its dark surface colour becomes pure
// black and its middle greys a near-black grey. The site's theme colour tells whether the dark
// theme is on; once repainted it reads black, so later passes stop at once until the site sets
// the dark colour again.
(function setUpAmoledTheme() {
  const DARK_SURFACE = '#242526';
  const BLACK_DECLARATION = 'background-color:#000000;';
  const GREY_DECLARATION = 'background-color:#121212;';
  // Forms tried in order: the dark surface as hex, the dark surface as opaque rgba, any opaque
  // rgba, any six-digit hex colour. The declaration must end with its semicolon.
  const colorRegex = new RegExp(
    'background-color\\s*:\\s*(?:' +
      '(#242526)' +
      '|(rgba\\s*\\(\\s*36\\s*,\\s*37\\s*,\\s*38\\s*,\\s*1\\.?0*\\s*\\))' +
      '|rgba\\s*\\(\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*1\\.?0*\\s*\\)' +
      '|#([0-9a-f]{6})' +
      ')\\s*;',
    'gi',
  );
  const RULE_RGBA = /rgba\((\d+),(\d+),(\d+),1\.?0*\)/;
  // Engines report an opaque colour of a rule as rgb(r, g, b), whichever form the sheet used.
  const RULE_RGB = /^rgb\((\d+),(\d+),(\d+)\)$/;
  const HEX_COLOR = /^#[0-9a-f]{6}$/;
  const WHITE_SPACE = /\s/g;

  const isLightGray = (r, g, b) =>
    r >= 50 && r <= 150 && g >= 50 && g <= 150 && b >= 50 && b <= 150 &&
    Math.abs(r - g) <= 20 && Math.abs(g - b) <= 20 && Math.abs(r - b) <= 20;

  const hexIsLightGray = (hex) =>
    isLightGray(
      parseInt(hex.slice(0, 2), 16),
      parseInt(hex.slice(2, 4), 16),
      parseInt(hex.slice(4, 6), 16),
    );

  const replaceDeclaration = (match, darkHex, darkRgba, r, g, b, hex) => {
    if (darkHex !== undefined || darkRgba !== undefined) return BLACK_DECLARATION;
    if (r !== undefined) return isLightGray(Number(r), Number(g), Number(b)) ? GREY_DECLARATION : match;
    if (hex !== undefined) return hexIsLightGray(hex) ? GREY_DECLARATION : match;
    return match;
  };

  const repaintRule = (rule) => {
    const value = rule.style.backgroundColor.replace(WHITE_SPACE, '').toLowerCase();
    if (
      value === DARK_SURFACE ||
      value === 'rgb(36,37,38)' ||
      value === 'rgba(36,37,38,1)' ||
      value === 'rgba(36,37,38,1.0)'
    ) {
      rule.style.backgroundColor = '#000000';
      return;
    }
    const components = value.startsWith('rgba(') ? RULE_RGBA.exec(value) : RULE_RGB.exec(value);
    if (components !== null) {
      if (isLightGray(Number(components[1]), Number(components[2]), Number(components[3]))) {
        rule.style.backgroundColor = '#121212';
      }
      return;
    }
    if (HEX_COLOR.test(value) && hexIsLightGray(value.slice(1))) {
      rule.style.backgroundColor = '#121212';
    }
  };

  const processStyles = () => {
    const themeMeta = document.querySelector('meta[name="theme-color"]');
    if (themeMeta === null) return;
    const themeColor = (themeMeta.getAttribute('content') || '').toLowerCase().trim();
    if (themeColor !== DARK_SURFACE) return;
    themeMeta.setAttribute('content', '#000000');

    const styleElements = document.querySelectorAll('style');
    for (const styleElement of styleElements) {
      try {
        const rules = styleElement.sheet ? styleElement.sheet.cssRules : null;
        if (!rules) continue;
        for (const rule of rules) {
          if (rule.style) repaintRule(rule);
        }
      } catch (error) {
        // A sheet whose rules cannot be read or written keeps them; its text is still rewritten.
      }
    }

    // Read and written as text content: for an HTML style element it is the same text as its
    // inner HTML, but an SVG style element serialises its inner HTML with "&gt;" for ">", which
    // written back as text would break its selectors. Text content also works on pages that
    // only accept trusted markup.
    for (const styleElement of styleElements) {
      const text = styleElement.textContent;
      if (text !== '') styleElement.textContent = text.replace(colorRegex, replaceDeclaration);
    }

    for (const element of document.querySelectorAll('[style*="background-color"]')) {
      const text = element.getAttribute('style');
      const repainted = text.replace(colorRegex, replaceDeclaration);
      if (repainted !== text) element.setAttribute('style', repainted);
    }
  };

  const ELEMENT_NODE = 1;
  const bringsColours = (node) =>
    node.nodeType === ELEMENT_NODE &&
    (node.localName === 'style' ||
      node.hasAttribute('style') ||
      (node.localName === 'meta' && node.getAttribute('name') === 'theme-color'));

  const recordBringsColours = (record) => {
    switch (record.type) {
      case 'childList':
        for (const node of record.addedNodes) if (bringsColours(node)) return true;
        return false;
      case 'characterData':
        return record.target.parentNode !== null && record.target.parentNode.localName === 'style';
      case 'attributes':
        return record.attributeName === 'style' || record.target.localName === 'meta';
      default:
        return false;
    }
  };

  processStyles();
  const observer = new MutationObserver((records) => {
    if (records.some(recordBringsColours)) processStyles();
  });
  observer.observe(document.documentElement, {
    childList: true,
    subtree: true,
    characterData: true,
    attributes: true,
    attributeFilter: ['style', 'content'],
  });
})();
