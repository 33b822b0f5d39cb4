import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, settle } from './harness.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Counts the Escape key events that did not come from the user (the back handler's own).
const COUNT_DISPATCHED_ESCAPES = `
  window.__escapes = 0;
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && !event.isTrusted) window.__escapes += 1;
  }, true);
`;

const bridgeCalls = (page) => page.evaluate(() => window.__LUMERA_SHELL__.calls);

// The centre of an element, in viewport coordinates.
const centre = (page, selector) =>
  page.evaluate((s) => {
    const box = document.querySelector(s).getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }, selector);

describe('back handler', () => {
  // Builds the page state of one case and calls backHandlerLM() once.
  const runCase = (page, { dialogs, menu, scrolled }) =>
    page.evaluate(
      ({ dialogs, menu, scrolled }) => {
        document.querySelectorAll('.lm-test-open').forEach((node) => node.remove());
        for (let i = 0; i < dialogs; i += 1) {
          const dialog = document.createElement('div');
          dialog.setAttribute('role', 'dialog');
          dialog.className = 'lm-test-open';
          document.body.append(dialog);
        }
        if (menu) {
          const open = document.createElement('div');
          open.setAttribute('role', 'menu');
          open.className = 'lm-test-open';
          document.body.append(open);
        }
        window.scrollTo(0, scrolled ? 500 : 0);
        window.__escapes = 0;
        const result = window.backHandlerLM();
        return { result, escapes: window.__escapes, overflow: document.body.style.overflow };
      },
      { dialogs, menu, scrolled },
    );

  const TALL = 'document.addEventListener("DOMContentLoaded", () => { const t = document.createElement("div"); t.style.height = "4000px"; document.body.append(t); });';

  const cases = [
    // [site, url, fixture, state, expected result, dispatched escapes]
    ['desktop feed, one dialog, scrolled', 'https://www.facebook.com/', 'desktop_home.html', { dialogs: 1, scrolled: true }, 'scrolling', 0],
    ['desktop feed, one dialog, at the top', 'https://www.facebook.com/', 'desktop_home.html', { dialogs: 1 }, 'exit', 0],
    ['desktop feed, no dialog', 'https://www.facebook.com/', 'desktop_home.html', { dialogs: 0, scrolled: true }, 'false', 0],
    ['desktop off the feed, one dialog', 'https://www.facebook.com/groups/', 'desktop_home.html', { dialogs: 1, scrolled: true }, 'false', 0],
    ['desktop feed, two dialogs', 'https://www.facebook.com/', 'desktop_home.html', { dialogs: 2 }, 'true', 1],
    ['desktop feed, a menu', 'https://www.facebook.com/', 'desktop_home.html', { dialogs: 1, menu: true }, 'true', 1],
    ['mobile feed, nothing open, scrolled', 'https://m.facebook.com/', 'mobile_home.html', { dialogs: 0, scrolled: true }, 'scrolling', 0],
    ['mobile feed, nothing open, at the top', 'https://m.facebook.com/', 'mobile_home.html', { dialogs: 0 }, 'exit', 0],
    ['mobile feed, one dialog', 'https://m.facebook.com/', 'mobile_home.html', { dialogs: 1, scrolled: true }, 'true', 1],
    ['mobile off the feed, a menu', 'https://m.facebook.com/story.php', 'mobile_page.html', { menu: true }, 'true', 1],
    ['mobile off the feed, nothing open', 'https://m.facebook.com/story.php', 'mobile_page.html', { scrolled: true }, 'false', 0],
  ];

  test('decides by site, feed, dialogs, menu and scroll offset', async () => {
    for (const [label, url, fixtureName, state, result, escapes] of cases) {
      const { page, close } = await openPage(browser, {
        url,
        fixture: fixtureName,
        beforeScript: COUNT_DISPATCHED_ESCAPES + TALL,
      });
      const outcome = await runCase(page, { dialogs: 0, menu: false, scrolled: false, ...state });
      assert.equal(outcome.result, result, label);
      assert.equal(outcome.escapes, escapes, `${label}: dispatched Escapes`);
      assert.equal(outcome.overflow, result === 'scrolling' ? 'hidden' : '', `${label}: body overflow`);
      await close();
    }
  });

  test('"scrolling" holds the body for 30 ms, then glides to the top', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_home.html',
      beforeScript: TALL,
    });
    const seen = await page.evaluate(async () => {
      window.scrollTo(0, 800);
      const result = window.backHandlerLM();
      const during = [document.body.style.overflow, window.scrollY];
      await new Promise((resolve) => setTimeout(resolve, 60));
      const afterStep = document.body.style.overflow;
      await new Promise((resolve) => {
        const check = () => (window.scrollY === 0 ? resolve() : setTimeout(check, 20));
        check();
      });
      return { result, during, afterStep, end: window.scrollY, again: window.backHandlerLM() };
    });
    assert.deepEqual(seen, {
      result: 'scrolling',
      during: ['hidden', 800],
      afterStep: '',
      end: 0,
      again: 'exit',
    });
    await close();
  });

  test('the key listener: one Escape per key press, only while something is open', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/story.php',
      fixture: 'mobile_page.html',
      beforeScript: COUNT_DISPATCHED_ESCAPES,
    });
    // A spy around the handler counts the listener's calls.
    await page.evaluate(() => {
      const original = window.backHandlerLM;
      window.__handlerCalls = 0;
      window.backHandlerLM = () => {
        window.__handlerCalls += 1;
        return original();
      };
      window.__notPrevented = [];
      document.addEventListener('keydown', (event) => {
        if (event.isTrusted) window.__notPrevented.push(!event.defaultPrevented);
      });
    });
    const counts = () => page.evaluate(() => [window.__handlerCalls, window.__escapes]);

    await page.keyboard.press('Escape');
    assert.deepEqual(await counts(), [0, 0], 'nothing open: the handler is not run');

    await page.evaluate(() => {
      const menu = document.createElement('div');
      menu.setAttribute('role', 'menu');
      document.body.append(menu);
    });
    await page.keyboard.press('Escape');
    assert.deepEqual(await counts(), [1, 1], 'a menu: exactly one Escape dispatched');

    await page.keyboard.press('Alt+ArrowLeft');
    assert.deepEqual(await counts(), [2, 2], 'Alt+Left runs the handler too');
    await page.keyboard.press('ArrowLeft');
    assert.deepEqual(await counts(), [2, 2], 'Left alone does not');
    // The keys go on to the site and the browser: none was prevented.
    assert.ok((await page.evaluate(() => window.__notPrevented)).every(Boolean));
    await close();
  });
});

describe('text selection', () => {
  const open = () =>
    openPage(browser, { url: 'https://m.facebook.com/story.php', fixture: 'mobile_input.html' });

  test('the style element holds the three rules', async () => {
    const { page, close } = await open();
    const style = await page.evaluate(() => {
      const element = document.getElementById('lumera-text-selection-css');
      return {
        parent: element.parentNode === document.documentElement,
        rules: Array.from(element.sheet.cssRules, (rule) => [
          rule.selectorText.split(', ').length,
          rule.style.getPropertyValue('user-select'),
          rule.style.getPropertyPriority('user-select'),
          rule.style.getPropertyValue('cursor'),
        ]),
      };
    });
    assert.deepEqual(style, {
      parent: true,
      rules: [
        [25, 'text', 'important', ''],
        [7, '', '', 'text'],
        [17, 'none', 'important', 'pointer'],
      ],
    });
    await close();
  });

  test('guards stop presses on text at the window and prevent nothing', async () => {
    const { page, close } = await open();
    const seen = await page.evaluate(() => {
      const reached = [];
      for (const type of ['selectstart', 'pointerdown', 'mousedown']) {
        document.addEventListener(type, (event) => reached.push(`${type}:${event.target.id}`), true);
      }
      const outcomes = [];
      const send = (type, id, init = {}) => {
        const target = document.getElementById(id);
        const Kind = type === 'pointerdown' ? PointerEvent : type === 'mousedown' ? MouseEvent : Event;
        const event = new Kind(type, { bubbles: true, cancelable: true, ...init });
        target.dispatchEvent(event);
        outcomes.push(event.defaultPrevented);
      };
      send('mousedown', 'post-text');
      send('mousedown', 'word-line');
      send('mousedown', 'like-button');
      send('mousedown', 'photo');
      send('pointerdown', 'post-text', { pointerType: 'mouse' });
      send('pointerdown', 'post-text', { pointerType: 'touch' });
      send('pointerdown', 'like-button', { pointerType: 'mouse' });
      send('selectstart', 'like-button');
      send('selectstart', 'post-text');
      return { reached, prevented: outcomes.some(Boolean) };
    });
    assert.deepEqual(seen, {
      reached: ['mousedown:like-button', 'mousedown:photo', 'pointerdown:post-text', 'pointerdown:like-button'],
      prevented: false,
    });
    await close();
  });

  test('a mouse drag selects post text even when the site cancels presses', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/story.php',
      fixture: 'mobile_input.html',
      beforeScript: `document.addEventListener('mousedown', (e) => e.preventDefault(), true);
                     document.addEventListener('selectstart', (e) => e.preventDefault(), true);`,
    });
    const box = await page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.getElementById('post-text'));
      const r = range.getBoundingClientRect();
      return { left: r.left, right: r.right, y: r.top + r.height / 2 };
    });
    await page.mouse.move(box.left + 2, box.y);
    await page.mouse.down();
    await page.mouse.move(box.right - 2, box.y, { steps: 8 });
    await page.mouse.up();
    assert.match(await page.evaluate(() => window.getSelection().toString()), /quiet morning/);
    await close();
  });
});

describe('Ctrl+C copy', () => {
  const select = (page, id, start, end) =>
    page.evaluate(
      ({ id, start, end }) => {
        const node = document.getElementById(id).firstChild;
        const range = document.createRange();
        range.setStart(node, start);
        range.setEnd(node, end);
        window.getSelection().removeAllRanges();
        window.getSelection().addRange(range);
      },
      { id, start, end },
    );

  test('copies the selection untrimmed; spaces alone copy nothing; Ctrl+Shift+C copies too', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/story.php',
      fixture: 'mobile_input.html',
    });
    // "before  word  after": characters 6 to 14 are "  word  ".
    await select(page, 'word-line', 6, 14);
    await page.keyboard.press('Control+c');
    await select(page, 'word-line', 6, 8);
    await page.keyboard.press('Control+c');
    await select(page, 'word-line', 0, 6);
    await page.keyboard.press('Control+Shift+C');
    await page.keyboard.press('c');
    await settle(page);
    assert.deepEqual(await bridgeCalls(page), [
      { command: 'copy_to_clipboard', args: { text: '  word  ' } },
      { command: 'copy_to_clipboard', args: { text: 'before' } },
    ]);
    await close();
  });

  test('without the bridge the key is left to the browser', async () => {
    const { page, close, pageErrors } = await openPage(browser, {
      url: 'https://m.facebook.com/story.php',
      fixture: 'mobile_input.html',
      beforeScript: 'delete window.__LUMERA_SHELL__;',
    });
    await select(page, 'word-line', 0, 6);
    await page.keyboard.press('Control+c');
    await settle(page);
    assert.deepEqual(pageErrors, []);
    await close();
  });
});

describe('right-click bridge', () => {
  test('sends the text a Copy should take and the input flag', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/story.php',
      fixture: 'mobile_input.html',
    });
    await page.evaluate(() => {
      window.__seenByPage = 0;
      document.addEventListener('contextmenu', () => (window.__seenByPage += 1));
      window.addEventListener('contextmenu', () => (window.__seenByPage += 1), true);
    });
    const rightClick = async (selector) => {
      const { x, y } = await centre(page, selector);
      await page.mouse.click(x, y, { button: 'right' });
      await settle(page);
    };

    await rightClick('#post-text');
    await rightClick('#photo');
    await rightClick('#comment');
    await rightClick('#editor');
    // A selection of one word with spaces around it, right-clicked where it lies.
    const word = await page.evaluate(() => {
      const node = document.getElementById('word-line').firstChild;
      const range = document.createRange();
      range.setStart(node, 6);
      range.setEnd(node, 14);
      window.getSelection().removeAllRanges();
      window.getSelection().addRange(range);
      const box = range.getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    });
    await page.mouse.click(word.x, word.y, { button: 'right' });
    await settle(page);

    assert.deepEqual(await bridgeCalls(page), [
      { command: 'show_context_menu', args: { text: 'A quiet morning by the lake', isInput: false } },
      { command: 'show_context_menu', args: { text: null, isInput: false } },
      { command: 'show_context_menu', args: { text: null, isInput: true } },
      { command: 'show_context_menu', args: { text: null, isInput: true } },
      { command: 'show_context_menu', args: { text: 'word', isInput: false } },
    ]);
    assert.equal(await page.evaluate(() => window.__seenByPage), 0, 'no other listener sees it');
    await close();
  });

  test('the browser menu is cancelled, also without the bridge', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/story.php',
      fixture: 'mobile_input.html',
      beforeScript: 'delete window.__LUMERA_SHELL__;',
    });
    const prevented = await page.evaluate(() => {
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      document.getElementById('post-text').dispatchEvent(event);
      return event.defaultPrevented;
    });
    assert.equal(prevented, true);
    await close();
  });
});

describe('seek-bar mapping', () => {
  const RECORD_TOUCHES = `
    window.__touches = [];
    document.addEventListener('DOMContentLoaded', () => {
      for (const id of ['post-seekbar', 'plain-seekbar']) {
        for (const type of ['touchstart', 'touchmove', 'touchend']) {
          document.getElementById(id).addEventListener(type, (event) => {
            const lists = [event.touches, event.targetTouches, event.changedTouches];
            window.__touches.push({
              type,
              on: id,
              target: event.target.id,
              bubbles: event.bubbles,
              cancelable: event.cancelable,
              lengths: lists.map((list) => list.length),
              identifiers: lists.map((list) => list[0].identifier),
              touchTarget: event.changedTouches[0].target.id,
              clientX: event.changedTouches[0].clientX,
            });
          });
        }
      }
    });
  `;

  const drag = async (page, selector) => {
    const { x, y } = await centre(page, selector);
    await page.mouse.move(x - 40, y);
    await page.mouse.down();
    await page.mouse.move(x, y);
    await page.mouse.move(x + 40, y);
    await page.mouse.up();
    await page.mouse.move(x + 60, y);
    return Math.round(x);
  };

  test('a drag on a seek bar becomes one finger\'s touch drag, also inside a post', async () => {
    for (const id of ['plain-seekbar', 'post-seekbar']) {
      const { page, close } = await openPage(browser, {
        url: 'https://m.facebook.com/story.php',
        fixture: 'mobile_input.html',
        beforeScript: RECORD_TOUCHES,
      });
      const x = await drag(page, `#${id}`);
      const touches = await page.evaluate(() => window.__touches);
      assert.deepEqual(
        touches.map((t) => t.type),
        ['touchstart', 'touchmove', 'touchmove', 'touchend'],
        id,
      );
      const identifier = touches[0].identifiers[0];
      for (const touch of touches) {
        assert.equal(touch.on, id);
        assert.equal(touch.target, id);
        assert.equal(touch.touchTarget, id);
        assert.deepEqual(touch.lengths, [1, 1, 1]);
        assert.deepEqual(touch.identifiers, [identifier, identifier, identifier]);
        assert.equal(touch.bubbles && touch.cancelable, true);
      }
      assert.deepEqual(
        touches.map((t) => Math.round(t.clientX)),
        [x - 40, x, x + 40, x + 40],
      );
      await close();
    }
  });

  test('presses elsewhere send no touches', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/story.php',
      fixture: 'mobile_input.html',
      beforeScript: RECORD_TOUCHES,
    });
    await drag(page, '#like-button');
    await drag(page, '#post-text');
    assert.deepEqual(await page.evaluate(() => window.__touches), []);
    await close();
  });
});

describe('reels keyboard navigation', () => {
  const open = () =>
    openPage(browser, {
      url: 'https://m.facebook.com/reel/1',
      fixture: 'mobile_reels.html',
      beforeScript: `window.__unhandled = [];
        document.addEventListener('keydown', (e) => window.__unhandled.push(e.key + ':' + e.defaultPrevented));`,
    });
  const reelAtTop = (page) =>
    page.evaluate(async () => {
      let last = -1;
      while (last !== window.scrollY) {
        last = window.scrollY;
        await new Promise((resolve) => setTimeout(resolve, 80));
      }
      return Math.round(window.scrollY / window.innerHeight) + 1;
    });

  test('steps down and up between reels and stops at both ends', async () => {
    const { page, close } = await open();
    const steps = [
      ['j', 2],
      ['ArrowDown', 3],
      ['J', 3],
      ['k', 2],
      ['PageUp', 1],
      ['ArrowUp', 1],
    ];
    for (const [key, reel] of steps) {
      await page.keyboard.press(key);
      assert.equal(await reelAtTop(page), reel, `after ${key}`);
    }
    // Keys that stepped were stopped; at the ends the keys went on unprevented.
    assert.deepEqual(await page.evaluate(() => window.__unhandled), ['J:false', 'ArrowUp:false']);
    await close();
  });

  test('keys typed in a field or held with Ctrl, Alt or Meta are left alone', async () => {
    const { page, close } = await open();
    await page.focus('#reply');
    const before = await reelAtTop(page);
    await page.keyboard.type('jk');
    assert.equal(await page.evaluate(() => document.getElementById('reply').value), 'jk');
    assert.equal(await reelAtTop(page), before);
    await page.evaluate(() => {
      document.activeElement.blur();
      window.scrollTo(0, 0);
    });
    await page.keyboard.press('Control+j');
    await page.keyboard.press('Alt+j');
    await page.keyboard.press('Meta+j');
    assert.equal(await reelAtTop(page), 1);
    await close();
  });
});
