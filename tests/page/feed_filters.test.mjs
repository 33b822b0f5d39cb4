import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { engineStyleText, launchBrowser, openPage, settle } from './harness.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

const ALL_FILTERS = {
  hide_groups: true,
  hide_pymk: true,
  hide_reels: true,
  hide_stories: true,
  hide_suggested: true,
};

// Adds each markup to the feed in its own article (in one batch) and tells, per entry, whether
// its article was hidden.
const hiddenArticles = (page, texts) =>
  page.evaluate((entries) => {
    const feed = document.getElementById('feed');
    const articles = entries.map((text) => {
      const article = document.createElement('article');
      article.innerHTML = `<div><div><span>${text}</span></div></div>`;
      return article;
    });
    feed.append(...articles);
    return new Promise((resolve) =>
      setTimeout(() => resolve(articles.map((a) => a.style.display === 'none'))),
    );
  }, texts);

// Adds markup to the feed and gives the ids of the elements hidden after the next batch.
const hiddenIdsAfterAdding = (page, markup) =>
  page.evaluate((html) => {
    document.getElementById('feed').insertAdjacentHTML('beforeend', html);
    return new Promise((resolve) =>
      setTimeout(() =>
        resolve(
          [...document.querySelectorAll('[id]')]
            .filter((e) => e.style.display === 'none')
            .map((e) => e.id),
        ),
      ),
    );
  }, markup);

describe('feed filters', () => {
  test('the filter statement carries the settings to the page in table order', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_home.html',
      settings: { hide_suggested: true, hide_groups: true },
    });
    assert.deepEqual(await page.evaluate(() => window._LUMERA_FILTERS), ['groups', 'suggested']);
    await close();
  });

  test('cleaned texts are compared with the keywords of the active filters', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_home.html',
      settings: ALL_FILTERS,
    });
    const cases = [
      ['Reels', true],
      ['  rEeLs \n', true],
      ['Reels and   short VIDEOS', true],
      ['Reels · 12', false],
      ['\u{F08DD}', true],
      ['Groups', true],
      ['Suggested groups', true],
      ['People you may know', true],
      ['Stories', true],
      ['Create a story', true],
      ['Suggested for you', true],
      ['Suggested posts', true],
      ['\u2022', true],
      ['\u00A0Suggested\u00A0for\u00A0you\u00A0', true],
      ['\u200BReels\uFEFF', true],
      ['People\u200Byou may know', false],
      ['Suggested for you by Ann', false],
      ['Friends', false],
    ];
    const hidden = await hiddenArticles(page, cases.map(([text]) => text));
    cases.forEach(([text, expected], index) => {
      assert.equal(hidden[index], expected, JSON.stringify(text));
    });
    await close();
  });

  test('the text compared is the text as drawn, whatever its markup', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_home.html',
      settings: ALL_FILTERS,
    });
    const cases = [
      // Blocks put a line break between their texts; inline elements put nothing.
      ['<div>Suggested</div><div>for you</div>', true],
      ['<i>Suggested</i><i>for you</i>', false],
      ['<b>Sugg</b><b>ested for you</b>', true],
      // Hidden parts are not drawn, so they do not count.
      ['Reels<span style="display: none"> and more</span>', true],
      ['Reels<span style="visibility: hidden"> and more</span>', true],
      ['Reels<span> and more</span>', false],
      // Nothing drawn at all: the whole text content counts, also in a story marker, which is
      // hidden before any text is read.
      ['<span style="visibility: hidden">Reels</span>', true],
      ['<div class="x193iq5w xgmub6v x1ceravr">Create a story</div>', true],
      ['<div class="x193iq5w xgmub6v x1ceravr">Create a story<b style="display: none">!</b></div>', false],
      // Letters drawn in capitals: a dotless i becomes an I.
      ['<span style="text-transform: uppercase">Stor\u0131es</span>', true],
      ['Stor\u0131es', false],
      // A soft hyphen stays in the text.
      ['Re\u00ADels', false],
    ];
    const hidden = await hiddenArticles(page, cases.map(([markup]) => markup));
    cases.forEach(([markup, expected], index) => {
      assert.equal(hidden[index], expected, markup);
    });
    await close();
  });

  test('nothing is hidden without active filters, story markers included', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_home.html',
    });
    assert.deepEqual(await page.evaluate(() => window._LUMERA_FILTERS), []);
    assert.deepEqual(await hiddenArticles(page, ['Reels', 'Stories', '\u2022']), [
      false,
      false,
      false,
    ]);
    const markerShown = await page.evaluate(() => {
      const marker = document.createElement('div');
      marker.className = 'x193iq5w xgmub6v x1ceravr';
      document.getElementById('feed').appendChild(marker);
      return new Promise((resolve) => setTimeout(() => resolve(marker.style.cssText === '')));
    });
    assert.equal(markerShown, true);
    await close();
  });

  test('keys outside the table change nothing; a key listed twice still works', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_home.html',
    });
    await page.evaluate(() => {
      window._LUMERA_FILTERS = ['constructor', 'Reels', 'toString'];
    });
    assert.deepEqual(await hiddenArticles(page, ['Reels', 'reels']), [false, false]);
    await page.evaluate(() => {
      window._LUMERA_FILTERS = ['pymk', 'pymk'];
    });
    assert.deepEqual(await hiddenArticles(page, ['People you may know']), [true]);
    await close();
  });

  test('the container is the nearest listed kind, then the third ancestor', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_home.html',
      settings: { hide_stories: true, hide_reels: true },
    });
    const hiddenIds = await hiddenIdsAfterAdding(
      page,
      // A story label tries MContainer before the third ancestor. The wrappers hold other
      // text too, so that only the labelled element and the heading match.
      '<div id="m1" data-mcomponent="MContainer"><div id="a1"><i>1</i><div id="b1"><i>2</i>' +
        '<div id="c1"><i>3</i><div aria-label="Stories"><i>x</i></div></div></div></div></div>' +
        // The same words as text skip the MContainer step.
        '<div id="m2" data-mcomponent="MContainer"><div id="a2"><i>1</i><div id="b2"><i>2</i>' +
        '<div id="c2"><i>3</i><h4>Stories</h4></div></div></div></div>' +
        '<div id="ft" data-ft="{}"><section><p><a href="#">Reels</a></p></section></div>' +
        '<div id="td" data-tracking-duration-id="7"><div><h3>Reels</h3></div></div>' +
        // Story markers are hidden themselves.
        '<div id="marker" class="x193iq5w xgmub6v x1ceravr"><p>today</p></div>' +
        '<div id="m3" data-mcomponent="MContainer" data-srat="43"><p>story</p></div>',
    );
    assert.deepEqual(hiddenIds, ['m1', 'a2', 'ft', 'td', 'marker', 'm3']);
    await close();
  });

  test('a match without container or third ancestor is left alone', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_home.html',
      settings: { hide_reels: true },
    });
    const styles = await page.evaluate(() => {
      const span = document.createElement('span');
      span.textContent = 'Reels';
      document.body.appendChild(span);
      return new Promise((resolve) =>
        setTimeout(() =>
          resolve([span, document.body, document.documentElement].map((e) => e.style.display)),
        ),
      );
    });
    assert.deepEqual(styles, ['', '', '']);
    await close();
  });

  test('content that arrives away from the feed is never examined', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_home.html',
      settings: { hide_reels: true },
    });
    await page.evaluate(() => history.pushState({}, '', '/watch/'));
    assert.deepEqual(await hiddenArticles(page, ['Reels']), [false]);
    await page.evaluate(() => history.pushState({}, '', '/'));
    assert.deepEqual(await hiddenArticles(page, ['Reels']), [true]);
    assert.equal(
      await page.evaluate(() => document.querySelector('article').style.display),
      '',
      'the article added away from the feed stays shown',
    );
    await close();
  });

  test('the desktop feed is filtered without the mobile glyph', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://www.facebook.com/',
      fixture: 'desktop_home.html',
      settings: { hide_groups: true },
    });
    assert.deepEqual(await hiddenArticles(page, ['Groups', 'Group']), [true, false]);
    await close();
  });
  test('a feed already in the document when the script runs is filtered', async () => {
    const hiddenAtLoad = async (settings) => {
      const { page, close } = await openPage(browser, {
        url: 'https://m.facebook.com/',
        fixture: 'mobile_feed.html',
        settings,
      });
      await settle(page);
      const hidden = await page.evaluate(() =>
        [...document.querySelectorAll('article')]
          .filter((article) => article.style.display === 'none')
          .map((article) => article.id),
      );
      await close();
      return hidden;
    };
    assert.deepEqual(await hiddenAtLoad({ hide_reels: true, hide_pymk: true }), [
      'reels-section',
      'pymk-section',
    ]);
    assert.deepEqual(await hiddenAtLoad({ hide_groups: true }), []);
    assert.deepEqual(await hiddenAtLoad({}), []);
  });

  test('the hide text is appended whole, after the inline style already there', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_home.html',
      settings: { hide_reels: true },
    });
    const HIDE_TEXT =
      'height: 0.1px !important; min-height: 0.1px !important; overflow: hidden !important; ' +
      'margin: 0 !important; padding: 0 !important; opacity: 0 !important; ' +
      'border: none !important; pointer-events: none !important; ' +
      'visibility: hidden !important; display: none !important;';
    const actual = await page.evaluate(() => {
      document
        .getElementById('feed')
        .insertAdjacentHTML(
          'beforeend',
          '<article id="styled" style="color: red"><div><div><span>Reels</span></div></div></article>',
        );
      return new Promise((resolve) =>
        setTimeout(() => resolve(document.getElementById('styled').style.cssText)),
      );
    });
    const expected = await engineStyleText(page, 'color: red; ' + HIDE_TEXT);
    assert.equal(actual, expected);
    await close();
  });

  test('a farther article wins over a nearer data-ft container', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_home.html',
      settings: { hide_pymk: true },
    });
    const hiddenIds = await hiddenIdsAfterAdding(
      page,
      '<article id="outer"><div id="tracked" data-tracking-duration-id="1"><i>x</i>' +
        '<div id="ft" data-ft="{}"><i>y</i><h3>People you may know</h3></div></div></article>',
    );
    assert.deepEqual(hiddenIds, ['outer']);
    await close();
  });
});
