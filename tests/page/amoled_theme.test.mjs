import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, settle } from './harness.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

const AMOLED_ON = { amoled_black: true };

const siteCss = (page) => page.evaluate(() => document.getElementById('site-css').textContent);

describe('AMOLED black theme', () => {
  test('the dark theme is repainted in style text and inline styles', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_dark.html',
      settings: AMOLED_ON,
    });
    assert.equal(
      await page.evaluate(() => document.querySelector('meta[name="theme-color"]').content),
      '#000000',
    );
    assert.equal(
      await siteCss(page),
      `
.a{background-color:#121212;}
.b{background-color:#3a3b3c}
.c{background-color:#3a3b3c !important;}
.d{background-color:#000000;}
.e{background-color:#000000;}
.f{background-color:rgba(36,37,38,0.5);}
.g{background-color:#333;}
.h{background-color:rgb(60,60,60);}
.i{--card-background-color:#121212;}
.j{background-color:#121212;}
.k{background-color:#121212;}
.l{background-color:rgba(151,151,151,1);}
.m{background-color:rgba(49,49,49,1);}
.n{background-color:rgba(50,71,60,1);}
.o{background-color:#000000;}
.p{background-color:#FFFFFF;}
`,
    );
    assert.deepEqual(
      await page.evaluate(() =>
        ['grey', 'white'].map((id) => document.getElementById(id).getAttribute('style')),
      ),
      ['color: red; background-color:#121212;', 'background-color:  #ffffff;'],
    );
    await close();
  });

  test('without the setting, or with a light theme, nothing changes', async () => {
    for (const [settings, beforeScript] of [
      [{ amoled_black: 'true' }, undefined],
      [
        AMOLED_ON,
        `document.addEventListener('readystatechange', () => {
          if (document.readyState === 'interactive')
            document.querySelector('meta[name="theme-color"]').content = '#FFFFFF';
        });`,
      ],
    ]) {
      const { page, close } = await openPage(browser, {
        url: 'https://m.facebook.com/',
        fixture: 'mobile_dark.html',
        settings,
        beforeScript,
      });
      assert.match(await siteCss(page), /\.a\{background-color: #3A3B3C;\}/);
      assert.equal(
        await page.evaluate(() => document.getElementById('grey').getAttribute('style')),
        'color: red; background-color: #3a3b3c;',
      );
      await close();
    }
  });

  test('later passes start only from batches that can bring colours', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_dark.html',
      settings: AMOLED_ON,
    });
    const addedStyleText = () =>
      page.evaluate(() => document.getElementById('late-css').textContent);

    // Added while the theme colour reads black: the new style keeps its colours.
    await page.evaluate(() => {
      const style = document.createElement('style');
      style.id = 'late-css';
      style.textContent = '.late{background-color:#3a3b3c;}';
      document.head.appendChild(style);
    });
    await settle(page);
    assert.equal(await addedStyleText(), '.late{background-color:#3a3b3c;}');

    // The dark colour comes back through an attribute the observer does not watch ...
    await page.evaluate(() => {
      const meta = document.createElement('meta');
      meta.setAttribute('content', '#242526');
      document.head.prepend(meta);
    });
    await settle(page);
    await page.evaluate(() => document.head.firstElementChild.setAttribute('name', 'theme-color'));
    await settle(page);
    // ... so a batch that brings no colours runs no pass ...
    await page.evaluate(() =>
      document.getElementById('content').appendChild(document.createElement('p')),
    );
    await settle(page);
    assert.equal(await addedStyleText(), '.late{background-color:#3a3b3c;}');

    // ... while a change to style text does.
    await page.evaluate(() => {
      document.getElementById('late-css').firstChild.appendData('\n.more{color:red;}');
    });
    await settle(page);
    assert.equal(await addedStyleText(), '.late{background-color:#121212;}\n.more{color:red;}');
    await close();
  });

  test('the site setting the dark colour again starts a full pass', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_dark.html',
      settings: AMOLED_ON,
    });
    await page.evaluate(() => {
      document.getElementById('content').innerHTML =
        '<div id="later" style="background-color: rgba(90, 95, 100, 1);"></div>';
    });
    await settle(page);
    assert.equal(
      await page.evaluate(() => document.getElementById('later').getAttribute('style')),
      'background-color: rgba(90, 95, 100, 1);',
    );
    await page.evaluate(() =>
      document.querySelector('meta[name="theme-color"]').setAttribute('content', '#242526'),
    );
    await settle(page);
    assert.deepEqual(
      await page.evaluate(() => [
        document.getElementById('later').getAttribute('style'),
        document.querySelector('meta[name="theme-color"]').content,
      ]),
      ['background-color:#121212;', '#000000'],
    );
    await close();
  });
  test('rules added through the style-sheet API are repainted as the engine reports them', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_dark_sheets.html',
      settings: AMOLED_ON,
    });
    const colours = await page.evaluate(() =>
      [...document.getElementById('api-css').sheet.cssRules].map((rule) => [
        rule.selectorText,
        rule.style.backgroundColor,
      ]),
    );
    assert.deepEqual(colours, [
      ['.surface', 'rgb(0, 0, 0)'],
      ['.surface-rgba', 'rgb(0, 0, 0)'],
      ['.grey', 'rgb(18, 18, 18)'],
      ['.grey-rgb', 'rgb(18, 18, 18)'],
      ['.blue', 'rgb(24, 119, 242)'],
    ]);
    await close();
  });

  test('the style text of an SVG style element keeps its selectors', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_dark_sheets.html',
      settings: AMOLED_ON,
    });
    const [text, fill] = await page.evaluate(() => [
      document.getElementById('svg-css').textContent,
      getComputedStyle(document.getElementById('rect')).fill,
    ]);
    assert.equal(text, '.icon > rect{fill:blue;} .plate{background-color:#121212;}');
    assert.equal(fill, 'rgb(0, 0, 255)');
    await close();
  });
});
