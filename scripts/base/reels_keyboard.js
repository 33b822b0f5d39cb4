// Reels: arrow, page and J/K keys step from one reel of the reels viewer to the next.
(function setUpReelsKeyboard() {
  const DOWN_KEYS = ['ArrowDown', 'PageDown', 'j', 'J'];
  const UP_KEYS = ['ArrowUp', 'PageUp', 'k', 'K'];

  // The reel whose middle lies nearest to the viewport's middle; the earlier one on a tie.
  const currentReel = (reels) => {
    const middle = window.innerHeight / 2;
    let current = 0;
    let nearest = Infinity;
    reels.forEach((reel, index) => {
      const box = reel.getBoundingClientRect();
      const distance = Math.abs(box.top + box.height / 2 - middle);
      if (distance < nearest) {
        nearest = distance;
        current = index;
      }
    });
    return current;
  };

  window.addEventListener(
    'keydown',
    (event) => {
      const target = event.target;
      const typing =
        target !== null &&
        typeof target === 'object' &&
        (target.tagName === 'INPUT' || target.tagName === 'TEXTAREA' || target.isContentEditable === true);
      if (typing || event.ctrlKey || event.altKey || event.metaKey) return;
      const step = DOWN_KEYS.includes(event.key) ? 1 : UP_KEYS.includes(event.key) ? -1 : 0;
      if (step === 0) return;
      const reels = Array.from(document.querySelectorAll('div.vertically-snappable'));
      if (reels.length === 0) return;
      const next = currentReel(reels) + step;
      // At the first or the last reel the key keeps its own effect.
      if (next < 0 || next >= reels.length) return;
      event.preventDefault();
      event.stopPropagation();
      reels[next].scrollIntoView({ behavior: 'smooth', block: 'start' });
    },
    true,
  );
})();
