// Desktop probe: the desktop site marks its root element with the id "facebook" and the
// mobile site does not. Only the root element is looked at, so the probe stays cheap on the
// large mobile pages where it is asked after every batch of changes.
(function setUpDesktopProbe() {
  window.isDesktopMode = () => {
    const root = document.documentElement;
    return root !== null && root.matches('html[id="facebook"]');
  };
})();
