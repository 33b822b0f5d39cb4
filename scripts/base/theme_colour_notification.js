// Theme-colour notification: a host that embeds the page may define the page global ThemeBridge
// to learn the page's theme colour. It is told once at set-up and after every change, and
// looked up afresh each time, so a bridge that arrives later is still told.
(function setUpThemeColourNotification() {
  const themeMeta = document.querySelector('meta[name="theme-color"]');
  if (themeMeta === null) return;

  const notify = () => {
    const bridge = window.ThemeBridge;
    if (bridge && typeof bridge.onThemeColorChanged === 'function') {
      bridge.onThemeColorChanged(themeMeta.getAttribute('content') || '');
    }
  };

  new MutationObserver(notify).observe(themeMeta, {
    attributes: true,
    attributeFilter: ['content'],
  });
  notify();
})();
