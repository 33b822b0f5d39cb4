import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { engineStyleText, launchBrowser, openPage } from './harness.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

// Each entry is the inner markup of a banner block; the answer tells which blocks were hidden.
const hiddenBlocks = (page, entries, attribute = 'data-tracking-duration-id') =>
  page.evaluate(
    ({ markups, attr }) => {
      const blocks = markups.map((markup) => {
        const block = document.createElement('div');
        block.setAttribute(attr, '1');
        block.innerHTML = `<div>${markup}</div>`;
        return block;
      });
      document.body.append(...blocks);
      return new Promise((resolve) =>
        setTimeout(() => resolve(blocks.map((b) => b.style.display === 'none'))),
      );
    },
    { markups: entries, attr: attribute },
  );

describe('AI banner removal', () => {
  test('a span whose trimmed text is a trigger hides its block', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/story.php?id=1',
      fixture: 'mobile_page.html',
    });
    const cases = [
      ['<span>Meta AI</span>', true],
      ['<span>What people are saying</span>', true],
      ['<span>\u00A0 Meta AI\n</span>', true],
      ['<span>meta ai</span>', false],
      ['<span>Meta\u200BAI</span>', false],
      ['<span>\u200BMeta AI</span>', false],
      ['<span>Meta AI is here</span>', false],
      ['<div>Meta AI</div>', false],
      ['<span><span>What people</span> <b>are saying</b></span>', true],
    ];
    const hidden = await hiddenBlocks(page, cases.map(([markup]) => markup));
    cases.forEach(([markup, expected], index) => assert.equal(hidden[index], expected, markup));
    await close();
  });

  test('MContainer is the fallback, and without either nothing is hidden', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_home.html',
    });
    assert.deepEqual(await hiddenBlocks(page, ['<span>Meta AI</span>'], 'data-mcomponent'), [
      false,
    ]);
    assert.deepEqual(
      await page.evaluate(() => {
        const block = document.createElement('div');
        block.setAttribute('data-mcomponent', 'MContainer');
        block.innerHTML = '<p><span>Meta AI</span></p>';
        const loose = document.createElement('section');
        loose.innerHTML = '<span>Meta AI</span>';
        document.getElementById('feed').append(block, loose);
        return new Promise((resolve) =>
          setTimeout(() =>
            resolve([
              block.style.display,
              [...document.querySelectorAll('*')].filter((e) => e.style.display === 'none')
                .length,
            ]),
          ),
        );
      }),
      ['none', 1],
    );
    await close();
  });

  test('the nearest tracked block is hidden whole, at load and on the desktop site', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://www.facebook.com/groups/1/',
      fixture: 'desktop_home.html',
      beforeScript: `document.addEventListener('readystatechange', () => {
        if (document.readyState !== 'interactive') return;
        document.getElementById('feed').insertAdjacentHTML('beforeend',
          '<div id="outer" data-tracking-duration-id="1"><div id="post" data-tracking-duration-id="2">' +
          '<p>A whole post</p><div><span>What people are saying</span></div></div></div>');
      });`,
    });
    const state = await page.evaluate(() =>
      ['outer', 'post'].map((id) => document.getElementById(id).style.display),
    );
    assert.deepEqual(state, ['', 'none']);
    await close();
  });
  test('the hide text is appended whole, after the inline style already there', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_home.html',
    });
    const actual = await page.evaluate(() => {
      document.body.insertAdjacentHTML(
        'beforeend',
        '<div id="banner" data-tracking-duration-id="1" style="color: red"><span>Meta AI</span></div>',
      );
      return new Promise((resolve) =>
        setTimeout(() => resolve(document.getElementById('banner').style.cssText)),
      );
    });
    const expected = await engineStyleText(
      page,
      'color: red; display: none !important; height: 0 !important; overflow: hidden !important; ' +
        'margin: 0 !important; padding: 0 !important; opacity: 0 !important;',
    );
    assert.equal(actual, expected);
    await close();
  });
});
