import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { engineStyleText, launchBrowser, openPage, settle } from './harness.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

const GLYPH = '\u{F078B}';

// The 65 sponsored labels in their listed order. The two Malayalam labels hold U+200C after the
// virama, as the language writes them.
const SPONSORED_LABELS = [
  'Sponsored', 'Ad', 'Gesponsert', 'Sponsorlu', 'Sponsorowane', 'Ispoonsara godhameera',
  'Geborg', 'Bersponsor', 'Ditaja', 'Disponsori', 'Giisponsoran', 'Sponzorováno',
  'Sponsoreret', 'Publicidad', 'May Sponsor', 'Sponsorisée', 'Sponsorisé', 'Oipytyvôva',
  'Ɗaukar Nayin', 'Sponzorirano', 'Uterwa inkunga', 'Sponsorizzato', 'Imedhaminiwa',
  'Hirdetés', 'Misy Mpiantoka', 'Gesponsord', 'Sponset', 'Patrocinado', 'Sponsorizat',
  'Sponzorované', 'Sponsoroitu', 'Sponsrat', 'Được tài trợ', 'Χορηγούμενη', 'Спонсорирано',
  'Спонзорирано', 'Ивээн тэтгэсэн', 'Реклама', 'Спонзорисано', 'במימון', 'سپانسرڈ',
  'دارای پشتیبانی مالی', 'ስፖንሰር የተደረገ', 'प्रायोजित', 'ተደረገ', '\u092A', 'স্পনসর্ড',
  'ਪ੍ਰਯੋਜਿਤ', 'પ્રાયોજિત', 'ପ୍ରାୟୋଜିତ', 'செய்யப்பட்ட', 'చేయబడినది', 'ಪ್ರಾಯೋಜಿಸಲಾಗಿದೆ',
  'ചെയ്\u200Cതത്', 'ලද', 'ကြော်ငြာ', 'ឧបត្ថម្ភ', '광고', '贊助', '赞助内容', '広告',
  'സ്\u200Cപോൺസർ ചെയ്\u200Cതത്', 'Anzeige', 'Peye', 'Oglas',
];

const openMobileFeed = (extra = {}) =>
  openPage(browser, { url: 'https://m.facebook.com/', fixture: 'mobile_home.html', ...extra });

// Adds markup to the feed and returns the ids of the elements carrying the hidden mark.
const markedAfterAdding = async (page, markup) => {
  await page.evaluate((html) => {
    document.getElementById('feed').insertAdjacentHTML('beforeend', html);
  }, markup);
  await settle(page);
  return page.evaluate(() =>
    [...document.querySelectorAll('[data-ad-hidden="true"]')].map((e) => e.id),
  );
};

describe('ad removal on the desktop site', () => {
  test('sponsored items are hidden by selector; labels and reels are not read', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://www.facebook.com/',
      fixture: 'desktop_home.html',
      beforeScript: `document.addEventListener('readystatechange', () => {
        if (document.readyState === 'interactive') document.getElementById('feed')
          .insertAdjacentHTML('beforeend', '<div id="early" class="sponsored_ad">Ad</div>');
      });`,
    });
    await page.evaluate((glyph) => {
      document.getElementById('feed').insertAdjacentHTML(
        'beforeend',
        '<article id="late" data-ft="{&quot;type&quot;:&quot;sponsored_ad&quot;}">x</article>' +
          '<div id="wrapper"><div id="nested" class="sponsored_ad"></div></div>' +
          `<article id="labelled"><div class="native-text"><span>Sponsored ${glyph}</span></div></article>` +
          '<div id="reel" class="vertically-snappable"><span>Sponsored</span></div>',
      );
    }, GLYPH);
    await settle(page);
    const state = await page.evaluate(() => {
      const hidden = (id) => document.getElementById(id).style.cssText;
      return {
        early: hidden('early'),
        late: hidden('late'),
        nested: hidden('nested'),
        wrapper: hidden('wrapper'),
        labelled: hidden('labelled'),
        reel: document.getElementById('reel').textContent,
        marked: document.querySelectorAll('[data-ad-hidden]').length,
      };
    });
    const desktopHidden =
      'height: 0.1px !important; margin: 0px !important; padding: 0px !important; ' +
      'opacity: 0 !important; overflow: hidden !important;';
    assert.deepEqual(state, {
      early: desktopHidden,
      late: desktopHidden,
      nested: desktopHidden,
      wrapper: '',
      labelled: '',
      reel: 'Sponsored',
      marked: 0,
    });
    await close();
  });
});

describe('ad removal in the mobile feed', () => {
  test('label texts hit with the glyph after them, and AI labels on their own', async () => {
    const { page, close } = await openMobileFeed();
    const cases = [
      ['Sponsored', false],
      [`Sponsored${GLYPH}`, true],
      [`sPoNsOrEd  \n ${GLYPH}`, true],
      [`Ann · Sponsorowane ${GLYPH} · Public`, true],
      [`Được tài trợ ${GLYPH}`, true],
      [`Sponsored · ${GLYPH}`, false],
      [' AI Info ', true],
      ['ai content', true],
      ['AI\u200B label\u200D', true],
      ['AI\u200BInfo', false],
      ['AI Info more', false],
    ];
    const markup = cases
      .map(
        ([text], index) =>
          `<article id="case${index}"><div class="native-text"><span>${text}</span></div></article>`,
      )
      .join('');
    const marked = await markedAfterAdding(page, markup);
    const expected = cases.flatMap(([, hit], index) => (hit ? [`case${index}`] : []));
    assert.deepEqual(marked, expected);
    assert.match(
      await page.evaluate(() => document.getElementById('case1').style.cssText),
      /display: none !important;$/,
    );
    await close();
  });

  test('every sponsored label with the glyph hides its post with the feed hide text', async () => {
    assert.equal(SPONSORED_LABELS.length, 65);
    const { page, close } = await openMobileFeed();
    const markup = SPONSORED_LABELS.map(
      (label, index) =>
        `<article id="label${index + 1}" style="color: red">` +
        `<div class="native-text"><span>${label} ${GLYPH}</span></div></article>`,
    ).join('');
    const marked = await markedAfterAdding(page, markup);
    assert.deepEqual(
      marked,
      SPONSORED_LABELS.map((_, index) => `label${index + 1}`),
    );
    const expected = await engineStyleText(
      page,
      'color: red; height:0.1px!important;margin:0!important;padding:0!important;' +
        'opacity:0!important;overflow:hidden!important;display:none!important;',
    );
    assert.equal(
      await page.evaluate(() => document.getElementById('label1').style.cssText),
      expected,
    );
    await close();
  });

  test('a label outside a label span is not read', async () => {
    const { page, close } = await openMobileFeed();
    const marked = await markedAfterAdding(
      page,
      `<article id="bare"><div class="native-text">Sponsored ${GLYPH}</div></article>` +
        `<article id="plain"><span>Sponsored ${GLYPH}</span></article>` +
        `<article id="read"><div class="native-text"><b><span>Sponsored ${GLYPH}</span></b></div></article>`,
    );
    assert.deepEqual(marked, ['read']);
    await close();
  });

  test('the post is the enclosing post element, else found by walking up', async () => {
    const { page, close } = await openMobileFeed();
    const label = `<div class="native-text"><span>Sponsored ${GLYPH}</span></div>`;
    const marked = await markedAfterAdding(
      page,
      // Inside an element of the post selector.
      `<div id="posinset" aria-posinset="3"><div>${label}</div></div>` +
        // The walk stops at the first element that encloses reaction buttons.
        `<div id="card"><div id="inner">${label}</div>` +
        '<div role="button" aria-label="like this post"></div></div>',
    );
    assert.deepEqual(marked, ['posinset', 'card']);
    await close();
  });

  test('without reactions on the way up the outermost MContainer is the post', async () => {
    const { page, close } = await openMobileFeed();
    const marked = await markedAfterAdding(
      page,
      `<div id="outer" data-mcomponent="MContainer"><div><div id="middle" data-mcomponent="MContainer">` +
        `<div class="native-text"><span>Sponsored ${GLYPH}</span></div></div></div></div>`,
    );
    // The fixture's header is an MContainer too, but it is not on the label's way up.
    assert.deepEqual(marked, ['outer']);
    await close();
  });

  test('each batch that adds an element judges every label as it then stands', async () => {
    // Each case adds its markup (marked: `first`), then changes the page without adding an
    // element, which is judged by no one yet (`before`), then adds an unrelated element, after
    // which every label is judged as it then stands (`after`).
    const label = (text, id = '') => `<div class="native-text"><span${id}>${text}</span></div>`;
    const hit = label(`Sponsored ${GLYPH}`);
    const cases = [
      {
        name: 'a label that gets its glyph later',
        markup: `<article id="a">${label('Sponsored', ' id="s"')}</article>`,
        change: `document.getElementById('s').firstChild.appendData(' ${GLYPH}')`,
        first: [], before: [], after: ['a'],
      },
      {
        name: 'a label that loses what kept it from being an AI label',
        markup: '<article id="a"><div class="native-text"><span>AI info<b id="b">!</b></span></div></article>',
        change: "document.getElementById('b').remove()",
        first: [], before: [], after: ['a'],
      },
      {
        name: 'a span that comes to lie in a label element',
        markup: `<article id="a"><div id="d"><span>Sponsored ${GLYPH}</span></div></article>`,
        change: "document.getElementById('d').className = 'native-text'",
        first: [], before: [], after: ['a'],
      },
      {
        name: 'a post whose mark the site removed',
        markup: `<article id="a">${hit}</article>`,
        change: "delete document.getElementById('a').dataset.adHidden",
        first: ['a'], before: [], after: ['a'],
      },
      {
        name: 'a nearer post element that appears around a label',
        markup: `<article id="a"><div id="inner">${hit}</div></article>`,
        change: "document.getElementById('inner').setAttribute('data-ft', '{}')",
        first: ['a'], before: ['a'], after: ['a', 'inner'],
      },
      {
        name: 'reactions that appear around a label without a post',
        markup: `<div id="card"><div>${hit}</div><b id="r">x</b></div>`,
        change: "document.getElementById('r').setAttribute('aria-label', 'Like')",
        first: [], before: [], after: ['card'],
      },
    ];
    const marked = (page) =>
      page.evaluate(() => [...document.querySelectorAll('[data-ad-hidden="true"]')].map((e) => e.id));
    for (const { name, markup, change, first, before, after } of cases) {
      const { page, close } = await openMobileFeed();
      assert.deepEqual(await markedAfterAdding(page, markup), first, `${name}: at first`);
      await page.evaluate(change);
      await settle(page);
      assert.deepEqual(await marked(page), before, `${name}: before the next batch`);
      assert.deepEqual(await markedAfterAdding(page, '<p>next</p>'), after, `${name}: after it`);
      await close();
    }
  });

  test('a label with neither post nor container hides nothing', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_page.html',
    });
    // The walk up stops before the body, so reaction buttons elsewhere in the body do not
    // make the body the post.
    const hidden = await page.evaluate((glyph) => {
      document.body.insertAdjacentHTML(
        'beforeend',
        '<div role="button" aria-label="Like"></div>' +
          `<div><div class="native-text"><span>Sponsored ${glyph}</span></div></div>`,
      );
      return new Promise((resolve) =>
        setTimeout(() =>
          resolve(
            [...document.querySelectorAll('*')].filter((e) => e.style.display === 'none').length,
          ),
        ),
      );
    }, GLYPH);
    assert.equal(hidden, 0);
    await close();
  });
});

// A stand-in for IntersectionObserver that the test drives by hand, and recorders for the
// scrolling calls, installed before the page's scripts.
const CONTROLLED_INTERSECTIONS = `
  window.__observers = [];
  window.IntersectionObserver = class {
    constructor(callback, options) {
      this.callback = callback;
      this.options = options;
      this.targets = new Set();
      window.__observers.push(this);
    }
    observe(target) { this.targets.add(target); }
    unobserve(target) { this.targets.delete(target); }
    disconnect() { this.targets.clear(); }
  };
  window.__report = (id, isIntersecting, intersectionRatio) => {
    const target = document.getElementById(id);
    for (const observer of window.__observers) {
      if (observer.targets.has(target)) {
        observer.callback([{ target, isIntersecting, intersectionRatio }], observer);
      }
    }
  };
  window.__watched = (id) => window.__observers.some((o) => o.targets.has(document.getElementById(id)));
  window.__scrolls = [];
  Element.prototype.scrollIntoView = function (options) {
    window.__scrolls.push(['intoView', this.id, options]);
  };
  window.scrollBy = (options) => window.__scrolls.push(['by', options]);
`;

const reel = (id, inner) => `<div id="${id}" class="vertically-snappable">${inner}</div>`;

describe('ad removal in reels', () => {
  test('the reel word test and the AI test pick the kind of card', async () => {
    const { page, close } = await openMobileFeed({ beforeScript: CONTROLLED_INTERSECTIONS });
    const cases = [
      ['aria-ad', '<div aria-label="aD"></div>', 'Ad Blocked'],
      ['sentence', '<span>This reel is an ad, sorry</span>', 'Ad Blocked'],
      ['prefix', '<span>Adventure time</span>', null],
      ['button', '<div role="button">  SPONSORED\u200B </div>', 'Ad Blocked'],
      ['korean-alone', '<span>광고</span>', 'Ad Blocked'],
      ['korean-spaced', '<span>오늘의 광고 영상</span>', null],
      ['korean-ascii', '<span>x광고_</span>', 'Ad Blocked'],
      ['accented', '<span>Sponsorisée</span>', 'Ad Blocked'],
      ['ai', '<span> AI info </span>', 'AI Slop Blocked'],
      ['ad-first', '<span aria-label="Ad">AI label</span>', 'Ad Blocked'],
      ['first-wins', '<span>AI label</span><span>Sponsored</span>', 'AI Slop Blocked'],
      ['plain', '<span>Funny cats</span><p>Ad</p>', null],
    ];
    await page.evaluate(
      (markup) => document.getElementById('feed').insertAdjacentHTML('beforeend', markup),
      cases.map(([id, inner]) => reel(id, `<div class="clip">${inner}</div>`)).join(''),
    );
    await settle(page);
    const titles = await page.evaluate((ids) =>
      ids.map((id) => {
        const container = document.getElementById(id);
        return container.dataset.adHidden === 'true'
          ? container.firstElementChild.children[1].textContent
          : null;
      }),
    cases.map(([id]) => id));
    cases.forEach(([id, , expected], index) => assert.equal(titles[index], expected, id));
    await close();
  });

  test('every sponsored label alone in a reel blocks it as an ad', async () => {
    const { page, close } = await openMobileFeed({ beforeScript: CONTROLLED_INTERSECTIONS });
    await page.evaluate(
      (markup) => document.getElementById('feed').insertAdjacentHTML('beforeend', markup),
      SPONSORED_LABELS.map((label, index) => reel(`reel${index + 1}`, `<span>${label}</span>`)).join(
        '',
      ),
    );
    await settle(page);
    const titles = await page.evaluate((count) => {
      const titles = [];
      for (let index = 1; index <= count; index += 1) {
        const container = document.getElementById(`reel${index}`);
        titles.push(
          container.dataset.adHidden === 'true'
            ? container.firstElementChild.children[1].textContent
            : container.textContent,
        );
      }
      return titles;
    }, SPONSORED_LABELS.length);
    SPONSORED_LABELS.forEach((label, index) =>
      assert.equal(titles[index], 'Ad Blocked', `label ${index + 1}: ${label}`),
    );
    await close();
  });

  test('a blocked reel gets the card, silenced videos and no pointer or selection', async () => {
    const { page, close } = await openMobileFeed({ beforeScript: CONTROLLED_INTERSECTIONS });
    await page.evaluate(() => {
      HTMLMediaElement.prototype.pause = function () {
        this.dataset.paused = 'yes';
      };
      HTMLMediaElement.prototype.load = function () {
        throw new Error('this video cannot load');
      };
      document
        .getElementById('feed')
        .insertAdjacentHTML(
          'beforeend',
          '<div id="list"><div id="r1" class="vertically-snappable"><video id="v1" src="https://video.example/a.mp4"></video>' +
            '<video id="v2" src="https://video.example/b.mp4"></video><span>Sponsored</span></div></div>',
        );
      // The card replaces the videos in the document, so the test keeps hold of them.
      window.__videos = [...document.querySelectorAll('#r1 video')];
    });
    await settle(page);
    const state = await page.evaluate(() => {
      const container = document.getElementById('r1');
      const videos = window.__videos;
      const card = container.firstElementChild;
      const [sign, title, subtitle] = card.children;
      return {
        children: container.children.length,
        videos: videos.map((v) => [v.dataset.paused, v.muted, v.hasAttribute('src')]),
        pointer: container.style.pointerEvents,
        select: getComputedStyle(container).userSelect,
        card: getComputedStyle(card).flexDirection + ' ' + getComputedStyle(card).backgroundColor,
        sign: [sign.getAttribute('viewBox'), sign.getAttribute('stroke'), sign.children.length],
        title: [title.textContent, getComputedStyle(title).color, getComputedStyle(title).fontSize],
        subtitle: [subtitle.textContent, getComputedStyle(subtitle).fontSize],
        watched: window.__watched('r1'),
        threshold: window.__observers.at(-1).options.threshold,
      };
    });
    assert.deepEqual(state, {
      children: 1,
      videos: [
        ['yes', true, false],
        ['yes', true, false],
      ],
      pointer: 'none',
      select: 'none',
      card: 'column rgb(0, 0, 0)',
      sign: ['0 0 24 24', '#d32f2f', 2],
      title: ['Ad Blocked', 'rgb(211, 47, 47)', '18px'],
      subtitle: ['Sponsored content was removed', '14px'],
      watched: true,
      threshold: 0.5,
    });
    await close();
  });

  test('a blocked reel more than half in view moves the player on once', async () => {
    const { page, close } = await openMobileFeed({ beforeScript: CONTROLLED_INTERSECTIONS });
    await page.evaluate(
      (markup) => document.getElementById('feed').insertAdjacentHTML('beforeend', markup),
      '<div id="player">' +
        reel('first', '<span>Sponsored</span>') +
        reel('second', '<div aria-label="AI content"></div>') +
        reel('third', '<span>Cats</span>') +
        reel('last', '<span>Sponsored</span>') +
        '</div>',
    );
    await settle(page);
    const report = async (id, intersecting, ratio) => {
      await page.evaluate(([i, s, r]) => window.__report(i, s, r), [id, intersecting, ratio]);
      await page.waitForTimeout(450);
      return page.evaluate(() => window.__scrolls.splice(0));
    };

    assert.deepEqual(await report('first', true, 0.5), []);
    assert.deepEqual(await report('first', false, 0.9), []);
    assert.equal(await page.evaluate(() => window.__watched('first')), true);

    assert.deepEqual(await report('first', true, 0.51), [
      ['intoView', 'third', { behavior: 'smooth', block: 'center', inline: 'nearest' }],
      ['by', { top: 100, behavior: 'smooth' }],
    ]);
    assert.equal(await page.evaluate(() => window.__watched('first')), false);
    assert.deepEqual(await report('first', true, 1), []);

    // The last reel has no next one: nothing scrolls, and it is no longer watched either.
    assert.deepEqual(await report('last', true, 1), []);
    assert.equal(await page.evaluate(() => window.__watched('last')), false);
    await close();
  });

  test('the master observer handles reels added alone or inside a larger subtree', async () => {
    const { page, close } = await openMobileFeed({ beforeScript: CONTROLLED_INTERSECTIONS });
    const marked = await markedAfterAdding(
      page,
      reel('alone', '<span>Reklama</span><div aria-label="Sponsored"></div>') +
        `<section id="page">${reel('inside', '<span>AI Label</span>')}</section>`,
    );
    assert.deepEqual(marked, ['alone', 'inside']);
    // A marked reel is never examined again, whatever it later holds.
    await page.evaluate(() => {
      document.getElementById('inside').remove();
      document.getElementById('feed').append(document.getElementById('alone'));
    });
    await settle(page);
    assert.equal(
      await page.evaluate(() => document.getElementById('alone').textContent),
      'Ad BlockedSponsored content was removed',
    );
    await close();
  });
});
