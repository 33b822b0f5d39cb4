// Ctrl+C (or Cmd+C) also puts the selected text on the system clipboard through the program,
// since the page itself may not write there. The browser's own copy still happens.
(function setUpCopyShortcut() {
  window.addEventListener(
    'keydown',
    (event) => {
      if (!(event.ctrlKey || event.metaKey) || (event.key !== 'c' && event.key !== 'C')) return;
      const selection = window.getSelection();
      const text = selection ? selection.toString() : '';
      const shell = window.__LUMERA_SHELL__;
      if (text.trim() === '' || !shell || typeof shell.invoke !== 'function') return;
      Promise.resolve()
        .then(() => shell.invoke('copy_to_clipboard', { text }))
        .catch(() => {});
    },
    true,
  );
})();
