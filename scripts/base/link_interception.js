// Link interception: the program has one window, so nothing may open a second one. Pop-ups and
// links into new tabs that lead to the site load in the window; those that lead elsewhere, and
// the site's outbound redirect links ("/l.php?u=..."), go to the system's browser through the
// program. Links to blobs do nothing: their files were saved when their object URLs were made.
(function setUpLinkInterception() {
  const SUFFIXES = ['@FIRST_PARTY_DOMAIN_SUFFIX@', '@MESSAGING_DOMAIN_SUFFIX@'];
  // The same test the program's navigation policy makes of a host.
  const isFirstPartyHost = (host) =>
    SUFFIXES.some((suffix) => host === suffix || host.endsWith(`.${suffix}`));

  const openOutside = (url) => {
    const shell = window.__LUMERA_SHELL__;
    if (shell) shell.invoke('open_url', { url }).catch(() => {});
  };

  const resolve = (address) => {
    try {
      return new URL(address, location.href);
    } catch (e) {
      return null;
    }
  };

  window.open = function (address) {
    if (address === undefined || address === null || address === '') return null;
    const resolved = resolve(address);
    if (resolved && !resolved.href.startsWith('blob:') && !isFirstPartyHost(resolved.hostname)) {
      openOutside(resolved.href);
      return null;
    }
    location.href = address;
    return null;
  };

  const cancel = (event) => {
    event.preventDefault();
    event.stopPropagation();
  };

  // In the capture phase at the document, so that stopping the click keeps it from every
  // handler of the site's own elements.
  document.addEventListener('click', (event) => {
    const target = event.target;
    const link = target instanceof Element ? target.closest('a') : null;
    if (!link) return;
    link.removeAttribute('target');
    const href = typeof link.href === 'string' ? link.href : '';
    if (!href) return;
    const url = resolve(href);
    if (!url) return;

    if (url.pathname === '/l.php') {
      const real = url.searchParams.get('u');
      if (real && window.__LUMERA_SHELL__) {
        cancel(event);
        openOutside(real);
      }
      return;
    }
    if (href.startsWith('blob:')) {
      cancel(event);
      return;
    }
    if (!isFirstPartyHost(url.hostname) && !href.startsWith('javascript:') && window.__LUMERA_SHELL__) {
      cancel(event);
      openOutside(href);
    }
  }, true);
})();
