import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, settle } from './harness.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

const probes = (page) =>
  page.evaluate(() => ({ desktop: window.isDesktopMode(), feed: window.isFeed() }));

describe('page probes', () => {
  const cases = [
    { name: 'mobile feed', url: 'https://m.facebook.com/', fixture: 'mobile_home.html', desktop: false, feed: true },
    { name: 'mobile feed with query and fragment', url: 'https://m.facebook.com/?ref=bookmarks#top', fixture: 'mobile_home.html', desktop: false, feed: true },
    { name: 'mobile glyph on another path', url: 'https://m.facebook.com/notifications.php', fixture: 'mobile_home.html', desktop: false, feed: false },
    { name: 'mobile root path without the glyph', url: 'https://m.facebook.com/', fixture: 'mobile_page.html', desktop: false, feed: false },
    { name: 'another host at its root path', url: 'https://web.facebook.com/', fixture: 'mobile_home.html', desktop: false, feed: false },
    { name: 'desktop feed without any glyph', url: 'https://www.facebook.com/', fixture: 'desktop_home.html', desktop: true, feed: true },
    { name: 'desktop on another path', url: 'https://www.facebook.com/groups/feed/', fixture: 'desktop_home.html', desktop: true, feed: false },
    { name: 'desktop markup on the mobile host', url: 'https://m.facebook.com/', fixture: 'desktop_home.html', desktop: true, feed: true },
  ];
  for (const { name, url, fixture, desktop, feed } of cases) {
    test(name, async () => {
      const { page, close } = await openPage(browser, { url, fixture });
      assert.deepEqual(await probes(page), { desktop, feed });
      await close();
    });
  }

  test('the mobile feed glyph counts only as the whole text of a span inside a button', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_page.html',
    });
    const steps = [
      ['<div role="button"><span>\u{F1946} </span></div>', false],
      ['<div><span>\u{F1946}</span></div>', false],
      ['<span role="button">\u{F1946}</span>', false],
      ['<div role="button"><div><span><i>\u{F1946}</i></span></div></div>', true],
    ];
    for (const [markup, expected] of steps) {
      await page.evaluate((html) => document.body.insertAdjacentHTML('beforeend', html), markup);
      assert.equal(await page.evaluate(() => window.isFeed()), expected, markup);
    }
    await close();
  });
  test('the mobile feed glyph counts however the span splits its text', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_page.html',
    });
    // Each case builds the glyph span's children, inside a button: text pieces, where
    // { half: 0 } and { half: 1 } are the two halves of the glyph (made in the page, since a
    // lone half does not survive the way to it), and empty comments or elements.
    const cases = [
      ['the glyph split into its two halves', [{ half: 0 }, { half: 1 }], true],
      ['an empty text before the glyph', ['', '\u{F1946}'], true],
      ['a comment before the glyph', [{ comment: 'x' }, '\u{F1946}'], true],
      ['an empty element before the glyph', [{ element: 'b' }, '\u{F1946}'], true],
      ['the first half followed by another character', [{ half: 0 }, 'x'], false],
      ['the glyph after an empty text and a space', ['', ' \u{F1946}'], false],
    ];
    for (const [name, pieces, expected] of cases) {
      const isFeed = await page.evaluate((parts) => {
        const button = document.createElement('div');
        button.setAttribute('role', 'button');
        const span = document.createElement('span');
        for (const part of parts) {
          if (typeof part === 'string') span.appendChild(document.createTextNode(part));
          else if ('half' in part) span.appendChild(document.createTextNode('\u{F1946}'[part.half]));
          else if (part.comment) span.appendChild(document.createComment(part.comment));
          else span.appendChild(document.createElement(part.element));
        }
        button.appendChild(span);
        document.body.appendChild(button);
        const result = window.isFeed();
        button.remove();
        return result;
      }, pieces);
      assert.equal(isFeed, expected, name);
    }
    await close();
  });
});

describe('style elements', () => {
  test('each piece adds its rules where the page keeps them', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_home.html',
    });
    const placed = await page.evaluate(() => {
      const where = (fragment) => {
        const style = [...document.querySelectorAll('style')].find((s) =>
          s.textContent.includes(fragment),
        );
        return style ? style.parentNode.nodeName : null;
      };
      return {
        scrollbars: where('::-webkit-scrollbar'),
        overlay: where('.loading-overlay'),
        prompts: where('div[aria-label="Open app"]'),
        tap: where('-webkit-tap-highlight-color'),
        rootEndsWithStyles: document.documentElement.lastElementChild.nodeName,
      };
    });
    assert.deepEqual(placed, {
      scrollbars: 'HEAD',
      overlay: 'HTML',
      prompts: 'HTML',
      tap: 'HEAD',
      rootEndsWithStyles: 'STYLE',
    });
    await close();
  });

  test('app prompts are hidden and the overlay is tinted', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/login/',
      fixture: 'mobile_page.html',
    });
    const styles = await page.evaluate(() => {
      document.body.insertAdjacentHTML(
        'beforeend',
        '<div id="open-app" aria-label="Open app">Open app</div>' +
          '<div id="box" class="wbloks_1" data-bloks-name="bk.components.Flexbox">Get the app</div>' +
          '<div id="other" class="wbloks_1">Log in</div>' +
          '<div id="overlay" class="loading-overlay" style="background-color: red"></div>',
      );
      const display = (id) => getComputedStyle(document.getElementById(id)).display;
      return {
        openApp: display('open-app'),
        box: display('box'),
        other: display('other'),
        overlay: getComputedStyle(document.getElementById('overlay')).backgroundColor,
      };
    });
    assert.deepEqual(styles, {
      openApp: 'none',
      box: 'none',
      other: 'block',
      overlay: 'rgba(0, 0, 0, 0.1)',
    });
    await close();
  });
});

describe('desktop adjustments', () => {
  test('the mobile site keeps its font, top bar and interaction bars', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_home.html',
    });
    const state = await page.evaluate(() => {
      document.body.insertAdjacentHTML(
        'beforeend',
        '<div role="banner"><div id="sticky" class="xixxii4"></div></div>' +
          '<div class="xbmvrgn x1diwwjn">' +
          '<div class="x10b6aqq x1yrsyyn xs83m0k"></div>'.repeat(4) +
          '</div>',
      );
      return new Promise((resolve) =>
        setTimeout(() =>
          resolve({
            font: document.documentElement.style.fontSize,
            sticky: document.getElementById('sticky').style.position,
            hidden: document.querySelectorAll('.x10b6aqq[style]').length,
          }),
        ),
      );
    });
    assert.deepEqual(state, { font: '', sticky: '', hidden: 0 });
    await close();
  });

  test('the desktop root font is larger and the present top bar scrolls away', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://www.facebook.com/',
      fixture: 'desktop_home.html',
    });
    await settle(page);
    const position = (id) =>
      page.evaluate((elementId) => {
        const style = document.getElementById(elementId).style;
        return `${style.position} ${style.getPropertyPriority('position')}`.trim();
      }, id);
    assert.equal(await page.evaluate(() => document.documentElement.style.fontSize), '18px');
    assert.equal(await position('sticky-row'), 'absolute important');
    assert.equal(await position('plain-row'), '');
    assert.equal(
      await page.evaluate(() =>
        [...document.head.querySelectorAll('style')].some((s) =>
          s.textContent.includes('div[role="banner"] .xixxii4'),
        ),
      ),
      true,
    );

    // Later rows, and rows that gain the class, are handled by the banner's observer.
    await page.evaluate(() => {
      document
        .getElementById('banner')
        .insertAdjacentHTML(
          'beforeend',
          '<div id="added-wrapper"><div id="added-row" class="xixxii4"></div></div>',
        );
      document.getElementById('plain-row').classList.add('xixxii4');
    });
    await settle(page);
    assert.equal(await position('added-row'), 'absolute important');
    assert.equal(await position('plain-row'), 'absolute important');
    assert.equal(await position('added-wrapper'), '');
    await close();
  });

  test('the banner wait takes only an added node that is itself the banner', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://www.facebook.com/',
      fixture: 'desktop_no_banner.html',
    });
    const topBarStyled = () =>
      page.evaluate(() => ({
        rule: [...document.querySelectorAll('style')].some((s) =>
          s.textContent.includes('div[role="banner"].xixxii4'),
        ),
        rows: [...document.querySelectorAll('.xixxii4')].map((e) => e.style.position),
      }));
    await page.evaluate(() =>
      document
        .getElementById('mount')
        .insertAdjacentHTML(
          'afterbegin',
          '<div id="shell"><div role="banner"><div class="xixxii4"></div></div></div>',
        ),
    );
    await settle(page);
    assert.deepEqual(await topBarStyled(), { rule: false, rows: [''] });

    await page.evaluate(() =>
      document
        .getElementById('mount')
        .insertAdjacentHTML(
          'afterbegin',
          '<div role="banner" id="late"><div class="xixxii4"></div></div>',
        ),
    );
    await settle(page);
    assert.deepEqual(await topBarStyled(), { rule: true, rows: ['absolute', ''] });
    await close();
  });

  test('only a bar of exactly four items loses its third item', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://www.facebook.com/',
      fixture: 'desktop_home.html',
    });
    const hiddenItems = await page.evaluate(() => {
      const bar = (id, count) =>
        `<div id="${id}" class="xbmvrgn x1diwwjn">` +
        '<div><div class="x10b6aqq x1yrsyyn xs83m0k"></div></div>'.repeat(count) +
        '</div>';
      const feed = document.getElementById('feed');
      feed.insertAdjacentHTML('beforeend', bar('three', 3) + bar('five', 5));
      feed.insertAdjacentHTML('beforeend', `<article>${bar('four', 4)}</article>`);
      feed.insertAdjacentHTML('beforeend', bar('grown', 3));
      return new Promise((resolve) =>
        setTimeout(() => {
          // An item added to a bar already in place does not cause a new count.
          document
            .getElementById('grown')
            .insertAdjacentHTML('beforeend', '<div class="x10b6aqq x1yrsyyn xs83m0k"></div>');
          setTimeout(() => {
            const result = {};
            for (const id of ['three', 'five', 'four', 'grown']) {
              const items = [...document.querySelectorAll(`#${id} .x10b6aqq`)];
              result[id] = items
                .map((item, index) => (item.style.display === 'none' ? index : -1))
                .filter((index) => index >= 0);
            }
            resolve(result);
          });
        }),
      );
    });
    assert.deepEqual(hiddenItems, { three: [], five: [], four: [2], grown: [] });
    await close();
  });
});

describe('bottom-banner rule', () => {
  test('a short first bottom container is hidden by its leading height', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/notifications.php',
      fixture: 'mobile_page.html',
    });
    const cases = [
      { height: '79', hidden: true },
      { height: '80', hidden: false },
      { height: '79.5', hidden: true },
      { height: '12px', hidden: true },
      { height: 'tall', hidden: false },
      { height: '', hidden: false },
      { height: null, hidden: false },
      { height: '40', shift: true, hidden: false },
    ];
    for (const { height, shift, hidden } of cases) {
      const display = await page.evaluate(
        ({ height: h, shift: s }) => {
          document.querySelector('.bottom.fixed-container')?.remove();
          const container = document.createElement('div');
          container.className = 'bottom fixed-container';
          if (h !== null) container.setAttribute('data-actual-height', h);
          if (s) container.setAttribute('data-shift-on-keyboard-shown', 'true');
          document.body.appendChild(container);
          return new Promise((resolve) => setTimeout(() => resolve(container.style.display)));
        },
        { height, shift },
      );
      assert.equal(display === 'none', hidden, `height ${height}, shift ${Boolean(shift)}`);
    }
    await close();
  });

  test('only the first bottom container counts', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/messages/',
      fixture: 'mobile_page.html',
    });
    const displays = await page.evaluate(() => {
      document.body.insertAdjacentHTML(
        'beforeend',
        '<div id="first" class="bottom fixed-container" data-actual-height="120"></div>' +
          '<div id="second" class="bottom fixed-container" data-actual-height="50"></div>',
      );
      return new Promise((resolve) =>
        setTimeout(() =>
          resolve(['first', 'second'].map((id) => document.getElementById(id).style.display)),
        ),
      );
    });
    assert.deepEqual(displays, ['', '']);
    await close();
  });

  test('on the root path the rule waits for a button labelled with the site name', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_page.html',
    });
    const addContainerAndRead = (extra) =>
      page.evaluate((markup) => {
        document.body.insertAdjacentHTML('beforeend', markup);
        return new Promise((resolve) =>
          setTimeout(() => resolve(document.getElementById('banner').style.display)),
        );
      }, extra);
    assert.equal(
      await addContainerAndRead(
        '<div id="banner" class="bottom fixed-container" data-actual-height="50"></div>' +
          '<span role="button" aria-label="Facebook home"></span>',
      ),
      '',
    );
    assert.equal(
      await addContainerAndRead('<div role="button" aria-label="Open Facebook app"></div>'),
      'none',
    );
    await close();
  });
});
