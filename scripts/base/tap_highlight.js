// Tap highlight: a neutral grey instead of the engine's default tint.
(function setUpTapHighlight() {
  const style = document.createElement('style');
  style.textContent = '* { -webkit-tap-highlight-color: rgba(180, 180, 180, 0.35); }';
  (document.head || document.documentElement).appendChild(style);
})();
