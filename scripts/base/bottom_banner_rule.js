// Bottom-banner rule: a short fixed container at the bottom of a mobile page is a banner
// (such as an app prompt) and is hidden. Containers that move with the on-screen keyboard
// hold input and stay. On the root path the rule applies only while the page holds a button
// labelled with the site's name. The checks are ordered cheapest first; each is a plain read.
(function setUpBottomBannerRule() {
  const MAX_BANNER_HEIGHT = 80;

  const applyRule = () => {
    const container = document.querySelector('.bottom.fixed-container');
    if (container === null || container.hasAttribute('data-shift-on-keyboard-shown')) return;
    const heightText = container.getAttribute('data-actual-height');
    if (!heightText || !(parseInt(heightText, 10) < MAX_BANNER_HEIGHT)) return;
    if (
      location.pathname === '/' &&
      document.querySelector('div[role="button"][aria-label*="Facebook"]') === null
    ) {
      return;
    }
    if (container.style.display !== 'none') container.style.display = 'none';
  };

  new MutationObserver(applyRule).observe(document.body, { childList: true, subtree: true });
})();
