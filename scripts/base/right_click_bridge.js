// Right-click: the browser's menu gives way to the program's native one, which is told the text
// a Copy should take and whether the pointer is over an editable field.
(function setUpRightClickBridge() {
  const TEXT_CONTAINERS =
    '.native-text, div[dir="auto"], span[dir="auto"], p, article, [data-lexical-text="true"]';

  window.addEventListener(
    'contextmenu',
    (event) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      const target = event.target;
      const isElement = target !== null && typeof target === 'object' && target.nodeType === 1;
      const isInput =
        isElement &&
        (target.tagName === 'INPUT' || target.tagName === 'TEXTAREA' || target.isContentEditable);
      const selection = window.getSelection();
      let text = (selection ? selection.toString() : '').trim();
      if (text === '') {
        const container = isElement ? target.closest(TEXT_CONTAINERS) : null;
        text = container ? (container.innerText || '').trim() : '';
      }
      const shell = window.__LUMERA_SHELL__;
      if (!shell || typeof shell.invoke !== 'function') return;
      Promise.resolve()
        .then(() =>
          shell.invoke('show_context_menu', { text: text === '' ? null : text, isInput: isInput === true }),
        )
        .catch(() => {});
    },
    true,
  );
})();
