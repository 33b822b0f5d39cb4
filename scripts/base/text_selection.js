// Text selection: the touch site switches selection off almost everywhere; mouse users get it
// back wherever text is shown, while controls stay controls.
(function setUpTextSelection() {
  const selectable = [
    'body', '#root', '[data-mcomponent]', '[data-tracking-duration-id]', 'article',
    '[role="article"]', '.native-text', '.native-text *', 'div[dir="auto"]', 'div[dir="auto"] *',
    'span[dir="auto"]', 'span[dir="auto"] *', 'p', 'p *', 'span', 'h1', 'h2', 'h3', 'h4', 'h5',
    'h6', '[role="article"] p', '[role="article"] span', 'div[data-lexical-text="true"]',
    'span[data-lexical-text="true"]',
  ];
  const textCursor = [
    '.native-text', 'div[dir="auto"]', 'span[dir="auto"]', 'p', 'article',
    'div[data-lexical-text="true"]', 'span[data-lexical-text="true"]',
  ];
  const controls = [
    'button', 'button *', '[role="button"]', '[role="button"] *', '[role="tab"]',
    '[role="tab"] *', '[role="tablist"]', '[role="tablist"] *', 'nav', 'nav *', 'header',
    'header *', 'a', 'a *', 'svg', 'svg *', 'img',
  ];
  const style = document.createElement('style');
  style.id = 'lumera-text-selection-css';
  style.textContent =
    `${selectable.join(', ')} { -webkit-user-select: text !important; ` +
    'user-select: text !important; -webkit-touch-callout: default !important; }\n' +
    `${textCursor.join(', ')} { cursor: text !important; }\n` +
    `${controls.join(', ')} { -webkit-user-select: none !important; ` +
    'user-select: none !important; cursor: pointer !important; }';
  document.documentElement.appendChild(style);

  const TEXT_CONTAINERS =
    '.native-text, div[dir="auto"], span[dir="auto"], p, article, [data-lexical-text="true"], ' +
    'h1, h2, h3';
  // A press on a video's seek bar belongs to the seek-bar mapping, wherever the bar lies.
  const SEEK_BAR = '.seekbar-container, [data-type="VideoSeekBar"]';
  const isElement = (node) => node !== null && typeof node === 'object' && node.nodeType === 1;
  const isTextTarget = (node) =>
    isElement(node) && node.closest(TEXT_CONTAINERS) !== null && node.closest(SEEK_BAR) === null;

  // Stopped at the window before the capture phase goes on, these presses never reach the
  // site's gesture handlers, which would cancel the selection. Their default actions stay, so
  // the browser still places the caret and starts the selection.
  window.addEventListener('selectstart', (event) => event.stopPropagation(), true);
  window.addEventListener(
    'pointerdown',
    (event) => {
      if (event.pointerType === 'mouse' && isTextTarget(event.target)) event.stopPropagation();
    },
    true,
  );
  window.addEventListener(
    'mousedown',
    (event) => {
      if (isTextTarget(event.target)) event.stopPropagation();
    },
    true,
  );
})();
