// The login page's app download box and the "Open app" banner have no use in a desktop window.
(function setUpAppPromptHiding() {
  const style = document.createElement('style');
  style.textContent =
    'div[data-bloks-name="bk.components.Flexbox"].wbloks_1, div[aria-label="Open app"] ' +
    '{ display: none !important; }';
  document.documentElement.appendChild(style);
})();
