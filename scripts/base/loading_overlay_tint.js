// Loading-overlay tint: the site's loading overlay becomes a faint black veil.
(function setUpLoadingOverlayTint() {
  const style = document.createElement('style');
  style.textContent = '.loading-overlay { background-color: rgba(0, 0, 0, 0.1) !important; }';
  document.documentElement.appendChild(style);
})();
