// Scrollbar hiding: the bars go away, scrolling by wheel, keys and touch stays as it is.
(function setUpScrollbarHiding() {
  const addStyle = () => {
    const style = document.createElement('style');
    style.textContent =
      '::-webkit-scrollbar { width: 0px; background: transparent; display: none; }\n' +
      '* { scrollbar-width: none; -ms-overflow-style: none; }';
    (document.head || document.documentElement).appendChild(style);
  };
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', addStyle);
  } else {
    addStyle();
  }
})();
