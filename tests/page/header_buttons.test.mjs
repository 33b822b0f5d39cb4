import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, settle } from './harness.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

const buttonStyle = (position, offset) =>
  `position: ${position}; top: 8px; right: ${offset}px; background: transparent; border: none; ` +
  'border-radius: 50%; cursor: pointer; display: flex; align-items: center; ' +
  'justify-content: center; z-index: 9999; pointer-events: auto; margin-right: 8px;';

// Adds a theme-colour element with `content` (or none when it is null) before the pieces run.
const withThemeColor = (content) =>
  content === null
    ? ''
    : `document.addEventListener('readystatechange', () => {
        if (document.readyState !== 'interactive') return;
        const meta = document.createElement('meta');
        meta.name = 'theme-color';
        meta.setAttribute('content', ${JSON.stringify(content)});
        document.head.appendChild(meta);
      });`;

const openMobileFeed = (extra = {}) =>
  openPage(browser, { url: 'https://m.facebook.com/', fixture: 'mobile_home.html', ...extra });

const buttons = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('#custom-settings-btn, #custom-link-btn')].map((button) => ({
      id: button.id,
      parent: button.parentElement.id,
      style: button.getAttribute('style'),
    })),
  );

const iconColours = (page) =>
  page.evaluate(() => [
    document.querySelector('#custom-settings-btn svg').getAttribute('fill'),
    document.querySelector('#custom-link-btn svg').getAttribute('stroke'),
  ]);

describe('header buttons', () => {
  test('on the mobile site both go first into the header glyph button\'s parent, fixed', async () => {
    const { page, close } = await openMobileFeed();
    assert.deepEqual(await buttons(page), [
      { id: 'custom-link-btn', parent: 'header', style: buttonStyle('fixed', 140) },
      { id: 'custom-settings-btn', parent: 'header', style: buttonStyle('fixed', 100) },
    ]);
    assert.deepEqual(
      await page.evaluate(() => [...document.getElementById('header').children].map((e) => e.id || e.getAttribute('aria-label'))),
      ['custom-link-btn', 'custom-settings-btn', 'Facebook', 'Search'],
    );
    const icons = await page.evaluate(() =>
      ['custom-settings-btn', 'custom-link-btn'].map((id) => {
        const svg = document.querySelector(`#${id} svg`);
        return [svg.getAttribute('width'), svg.getAttribute('viewBox'), svg.querySelectorAll('path').length];
      }),
    );
    assert.deepEqual(icons, [
      ['28', '0 0 24 24', 1],
      ['22', '0 0 24 24', 2],
    ]);
    await close();
  });

  test('the desktop target wins over the header glyph, and the buttons sit relatively in it', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://www.facebook.com/',
      fixture: 'desktop_header.html',
    });
    assert.deepEqual(await buttons(page), [
      { id: 'custom-link-btn', parent: 'target', style: buttonStyle('relative', 140) },
      { id: 'custom-settings-btn', parent: 'target', style: buttonStyle('relative', 100) },
    ]);
    assert.equal(
      await page.evaluate(() => document.getElementById('target').lastElementChild.id),
      'profile',
    );
    assert.deepEqual(await iconColours(page), ['#242526', '#242526']);
    await close();
  });

  test('without an insertion point no button is shown', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://www.facebook.com/',
      fixture: 'desktop_home.html',
    });
    assert.deepEqual(await buttons(page), []);
    await close();
  });

  test('the icon colour follows the theme colour', async () => {
    const cases = [
      ['#FFFFFF', '#242526'],
      ['#ffffff', '#242526'],
      [' #ffffff ', '#d0d0d0'],
      ['#000000', '#d0d0d0'],
      ['#242526', '#d0d0d0'],
      [null, '#d0d0d0'],
    ];
    for (const [content, colour] of cases) {
      const { page, close } = await openMobileFeed({ beforeScript: withThemeColor(content) });
      assert.deepEqual(await iconColours(page), [colour, colour], String(content));
      await close();
    }
  });

  test('a change of the theme colour recolours both icons', async () => {
    const { page, close } = await openMobileFeed({ beforeScript: withThemeColor('#242526') });
    assert.deepEqual(await iconColours(page), ['#d0d0d0', '#d0d0d0']);
    await page.evaluate(() =>
      document.querySelector('meta[name="theme-color"]').setAttribute('content', '#FFFFFF'),
    );
    await settle(page);
    assert.deepEqual(await iconColours(page), ['#242526', '#242526']);
    await close();
  });

  test('on the feed a lost settings button comes back, with a second link button', async () => {
    const { page, close } = await openMobileFeed();
    await page.evaluate(() => document.getElementById('custom-settings-btn').remove());
    await settle(page);
    assert.deepEqual(
      await page.evaluate(() => [...document.getElementById('header').children].map((e) => e.id || '-')),
      ['custom-link-btn', 'custom-settings-btn', 'custom-link-btn', '-', '-'],
    );
    await close();
  });

  test('the header glyph is found however its span splits the text', async () => {
    // The header glyph span gets these children, and the buttons must come back into the
    // header: the two halves of the glyph, an empty text first, a comment first.
    const cases = [
      ['halves', [0, 1]],
      ['empty text', ['', 'glyph']],
      ['comment', [null, 'glyph']],
    ];
    for (const [name, parts] of cases) {
      const { page, close } = await openMobileFeed();
      await page.evaluate((pieces) => {
        const glyph = '\u{F194A}';
        document.getElementById('custom-settings-btn').remove();
        document.getElementById('custom-link-btn').remove();
        const span = document.querySelector('[aria-label="Search"] span');
        span.replaceChildren(
          ...pieces.map((piece) =>
            piece === null
              ? document.createComment('x')
              : document.createTextNode(typeof piece === 'number' ? glyph[piece] : piece && glyph),
          ),
        );
      }, parts);
      await settle(page);
      assert.deepEqual(
        (await buttons(page)).map((button) => [button.id, button.parent]),
        [
          ['custom-link-btn', 'header'],
          ['custom-settings-btn', 'header'],
        ],
        name,
      );
      await close();
    }
  });

  test('the first span that reads as the header glyph decides, as the page then stands', async () => {
    // Each case removes both buttons and makes the first change in the same task, then the
    // second change; `after` tells which buttons the header holds after each change.
    const cases = [
      {
        name: 'the glyph taken away and written back in place',
        first: "glyphSpan.firstChild.data = 'x'",
        second: "glyphSpan.firstChild.data = glyph; document.getElementById('feed').append(document.createElement('p'))",
        after: [0, 2],
      },
      {
        name: 'an earlier glyph span outside any button, then removed',
        first: "document.body.prepend(Object.assign(document.createElement('span'), { id: 'stray', textContent: glyph }))",
        second: "document.getElementById('stray').remove()",
        after: [0, 2],
      },
      {
        name: 'a later glyph span outside any button',
        first: "document.body.append(Object.assign(document.createElement('span'), { textContent: glyph }))",
        second: "document.getElementById('feed').append(document.createElement('p'))",
        after: [2, 2],
      },
    ];
    for (const { name, first, second, after } of cases) {
      const { page, close } = await openMobileFeed();
      const counts = [];
      for (const change of [first, second]) {
        await page.evaluate((code) => {
          const glyph = '\u{F194A}';
          const glyphSpan = document.querySelector('[aria-label="Search"] span');
          for (const id of ['custom-settings-btn', 'custom-link-btn']) document.getElementById(id)?.remove();
          new Function('glyph', 'glyphSpan', code)(glyph, glyphSpan);
        }, change);
        await settle(page);
        counts.push((await buttons(page)).length);
      }
      assert.deepEqual(counts, after, name);
      await close();
    }
  });

  test('away from the feed a redrawn header stays without buttons until the feed shows', async () => {
    const { page, close } = await openMobileFeed();
    await page.evaluate(() => {
      history.pushState({}, '', '/watch/');
      document.getElementById('custom-settings-btn').remove();
      document.getElementById('custom-link-btn').remove();
    });
    await settle(page);
    await page.evaluate(() => document.getElementById('feed').appendChild(document.createElement('p')));
    await settle(page);
    assert.deepEqual(await buttons(page), []);
    await page.evaluate(() => {
      history.pushState({}, '', '/');
      document.getElementById('feed').appendChild(document.createElement('p'));
    });
    await settle(page);
    assert.equal((await buttons(page)).length, 2);
    await close();
  });

  test('the gear toggles the settings panel, and does nothing without it', async () => {
    const { page, close } = await openMobileFeed({
      beforeScript: `window.SettingsBridge = { onSettingsToggle() { window.__toggles = (window.__toggles || 0) + 1; } };`,
    });
    await page.click('#custom-settings-btn');
    assert.equal(await page.evaluate(() => window.__toggles), 1);
    await page.evaluate(() => {
      window.SettingsBridge = {};
    });
    await page.click('#custom-settings-btn');
    assert.equal(await page.evaluate(() => window.__toggles), 1);
    await close();
  });

  test('the link prompt opens accepted answers and ignores the rest', async () => {
    const cases = [
      ['https://www.facebook.com/groups/1', 'https://www.facebook.com/groups/1'],
      ['https://fb.watch/abc/', 'https://fb.watch/abc/'],
      ['fb.watch/abc', 'https://fb.watch/abc'],
      ['www.facebook.com/events/2', 'https://www.facebook.com/events/2'],
      ['/groups/3?from=facebook.com', 'https://m.facebook.com/groups/3?from=facebook.com'],
      // The suffix only in the query is accepted; the navigation policy decides the rest.
      ['https://example.com/?u=facebook.com', 'https://example.com/?u=facebook.com'],
      ['https://example.com/', null],
      ['', null],
      [null, null],
      ['javascript:alert(1)//facebook.com', null],
    ];
    for (const [answer, address] of cases) {
      const { page, close, requests } = await openMobileFeed();
      const messages = [];
      page.on('dialog', (dialog) => {
        messages.push([dialog.type(), dialog.message()]);
        if (answer === null) dialog.dismiss();
        else dialog.accept(answer);
      });
      const before = requests.length;
      const navigation = address === null ? null : page.waitForRequest(address);
      await page.click('#custom-link-btn');
      if (navigation !== null) await navigation;
      await settle(page).catch(() => {});
      assert.deepEqual(messages, [['prompt', 'Enter Facebook Link to open:']]);
      // An aborted navigation may be asked for more than once; what matters is where it went.
      assert.deepEqual(
        [...new Set(requests.slice(before))],
        address === null ? [] : [address],
        String(answer),
      );
      await close();
    }
  });
});

describe('theme-colour notification', () => {
  const THEME_BRIDGE = `window.__themes = [];
    window.ThemeBridge = { onThemeColorChanged: (colour) => window.__themes.push(colour) };`;

  test('the theme bridge hears the colour at set-up and after every change', async () => {
    const { page, close } = await openMobileFeed({
      beforeScript: THEME_BRIDGE + withThemeColor('#242526'),
    });
    await page.evaluate(() => {
      const meta = document.querySelector('meta[name="theme-color"]');
      meta.setAttribute('content', '#FFFFFF');
    });
    await settle(page);
    await page.evaluate(() => document.querySelector('meta[name="theme-color"]').removeAttribute('content'));
    await settle(page);
    assert.deepEqual(await page.evaluate(() => window.__themes), ['#242526', '#FFFFFF', '']);
    await close();
  });

  test('without a theme colour at set-up nothing is ever sent', async () => {
    const { page, close } = await openMobileFeed({ beforeScript: THEME_BRIDGE });
    await page.evaluate(() => {
      const meta = document.createElement('meta');
      meta.name = 'theme-color';
      meta.content = '#000000';
      document.head.appendChild(meta);
      meta.content = '#FFFFFF';
    });
    await settle(page);
    assert.deepEqual(await page.evaluate(() => window.__themes), []);
    await close();
  });
});
