import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, settle } from './harness.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

const HOME = 'https://m.facebook.com/';

const openHome = (options = {}) =>
  openPage(browser, {
    url: HOME,
    fixture: 'mobile_page.html',
    pages: { 'https://m.facebook.com/groups/1': 'mobile_page.html' },
    ...options,
  });

const calls = (page) => page.evaluate(() => window.__LUMERA_SHELL__.calls);

// Puts a link into the page whose own click handler notes the click and keeps it from
// navigating, clicks it (or an element inside it) with the mouse, and tells what happened.
async function clickLink(page, { href, target, inner = false }) {
  await page.evaluate(
    ({ href: address, target: linkTarget, inner: wrapped }) => {
      document.querySelector('#content').innerHTML = '';
      const link = document.createElement('a');
      link.id = 'probe';
      if (address !== null) link.setAttribute('href', address);
      if (linkTarget) link.setAttribute('target', linkTarget);
      link.innerHTML = wrapped ? '<span id="inner">inner text</span>' : 'link text';
      link.style.cssText = 'display:block;width:200px;height:40px';
      window.siteSawClick = false;
      link.addEventListener('click', (event) => {
        window.siteSawClick = true;
        event.preventDefault();
      });
      window.__LUMERA_SHELL__.calls.length = 0;
      document.querySelector('#content').append(link);
    },
    { href, target: target ?? null, inner },
  );
  await page.click(inner ? '#inner' : '#probe');
  await settle(page);
  return page.evaluate(() => ({
    siteSawClick: window.siteSawClick,
    target: document.querySelector('#probe').getAttribute('target'),
    opened: window.__LUMERA_SHELL__.calls
      .filter((call) => call.command === 'open_url')
      .map((call) => call.args.url),
  }));
}

describe('link click capture', () => {
  test('site links stay, foreign links and redirect targets go to the program', async () => {
    const { page, close } = await openHome();
    // [href, the site's handler sees the click, opened outside]
    const cases = [
      ['https://m.facebook.com/groups/1', true, []],
      ['/groups/1', true, []],
      ['https://www.messenger.com/t/1', true, []],
      ['https://facebook.com/x', true, []],
      ['https://notfacebook.com/', false, ['https://notfacebook.com/']],
      ['https://facebook.com.example.org/', false, ['https://facebook.com.example.org/']],
      ['https://example.org/a?b=1', false, ['https://example.org/a?b=1']],
      [
        'https://l.facebook.com/l.php?u=https%3A%2F%2Fexample.org%2F%3Fa%3D1%26fbclid%3Dx&h=AT',
        false,
        ['https://example.org/?a=1&fbclid=x'],
      ],
      ['https://example.org/l.php?u=https%3A%2F%2Fexample.com%2F', false, ['https://example.com/']],
      ['https://m.facebook.com/l.php?h=AT', true, []],
      ['https://m.facebook.com/l.php?u=', true, []],
      ['mailto:someone@example.org', false, ['mailto:someone@example.org']],
      ['blob:https://m.facebook.com/7f1e0c39-0000-4000-8000-000000000000', false, []],
      ['javascript:void(0)', true, []],
      [null, true, []],
    ];
    for (const [href, siteSawClick, opened] of cases) {
      const outcome = await clickLink(page, { href });
      assert.deepEqual(outcome, { siteSawClick, target: null, opened }, String(href));
    }
    await close();
  });

  test('target is removed from every link, also when the click lands inside it', async () => {
    const { page, close } = await openHome();
    for (const target of ['_blank', '_top', 'other']) {
      const outcome = await clickLink(page, { href: '/groups/1', target, inner: true });
      assert.deepEqual(outcome, { siteSawClick: true, target: null, opened: [] }, target);
    }
    await close();
  });

  test('without the bridge foreign and redirect links work as the site made them, blob links do not', async () => {
    const { page, close } = await openHome({ beforeScript: 'delete window.__LUMERA_SHELL__;' });
    const outcome = async (href) =>
      page.evaluate(async (address) => {
        const link = document.createElement('a');
        link.href = address;
        link.textContent = 'x';
        document.body.append(link);
        let sawClick = false;
        link.addEventListener('click', (event) => {
          sawClick = true;
          event.preventDefault();
        });
        link.click();
        link.remove();
        return sawClick;
      }, href);
    assert.equal(await outcome('https://example.org/'), true);
    assert.equal(await outcome('https://m.facebook.com/l.php?u=https%3A%2F%2Fexample.org%2F'), true);
    assert.equal(await outcome('blob:https://m.facebook.com/1'), false);
    await close();
  });
});

describe('window.open', () => {
  test('foreign, blank-page and script addresses go to the program without moving the window', async () => {
    const { page, close } = await openHome();
    const answers = await page.evaluate(() =>
      [
        'https://example.org/x',
        '//example.org/y',
        'javascript:alert(1)',
        'about:blank',
        'https://www.facebook.com.example.org/',
        '',
        undefined,
      ].map((address) => window.open(address)),
    );
    assert.deepEqual(answers, [null, null, null, null, null, null, null]);
    assert.deepEqual(
      (await calls(page)).map((call) => [call.command, call.args.url]),
      [
        ['open_url', 'https://example.org/x'],
        ['open_url', 'https://example.org/y'],
        ['open_url', 'javascript:alert(1)'],
        ['open_url', 'about:blank'],
        ['open_url', 'https://www.facebook.com.example.org/'],
      ],
    );
    assert.equal(page.url(), HOME);
    await close();
  });

  test('a path of the site moves the window there and returns null', async () => {
    const { page, close } = await openHome();
    const [answer] = await Promise.all([
      page.evaluate(() => window.open('/groups/1', '_blank')),
      page.waitForURL('https://m.facebook.com/groups/1'),
    ]);
    assert.equal(answer, null);
    assert.deepEqual(await calls(page), []);
    await close();
  });
});

describe('object-URL hook', () => {
  test('a blob is sent once per object URL, after its URL has been returned', async () => {
    const { page, close } = await openHome();
    const outcome = await page.evaluate(async () => {
      const shell = window.__LUMERA_SHELL__;
      const blob = new Blob(['hello'], { type: 'video/mp4' });
      const url = URL.createObjectURL(blob);
      const callsAtReturn = shell.calls.length;
      const second = URL.createObjectURL(blob);
      const untyped = URL.createObjectURL(new Blob([new Uint8Array([1, 2, 3])]));
      const fetched = await (await fetch(url)).text();
      await new Promise((resolve) => setTimeout(resolve, 100));
      return { url, second, untyped, callsAtReturn, fetched, calls: shell.calls };
    });
    assert.match(outcome.url, /^blob:https:\/\/m\.facebook\.com\//);
    assert.notEqual(outcome.url, outcome.second);
    assert.equal(outcome.fetched, 'hello', 'the URL is the browser\'s own and works');
    assert.equal(outcome.callsAtReturn, 0, 'nothing is sent before the URL is returned');
    assert.deepEqual(
      outcome.calls.map((call) => [call.command, call.args.base64Data, call.args.mimeType]).sort(),
      [
        ['download_base64', 'data:application/octet-stream;base64,AQID', ''],
        ['download_base64', 'data:video/mp4;base64,aGVsbG8=', 'video/mp4'],
        ['download_base64', 'data:video/mp4;base64,aGVsbG8=', 'video/mp4'],
      ],
    );
    await close();
  });

  test('a media source gets a working URL and nothing is sent', async () => {
    const { page, close } = await openHome();
    const outcome = await page.evaluate(async () => {
      const source = new MediaSource();
      const url = URL.createObjectURL(source);
      const video = document.createElement('video');
      const opened = new Promise((resolve) => source.addEventListener('sourceopen', () => resolve(true)));
      video.src = url;
      document.body.append(video);
      const result = await Promise.race([opened, new Promise((r) => setTimeout(() => r(false), 3000))]);
      return { url, opened: result, calls: window.__LUMERA_SHELL__.calls.length };
    });
    assert.match(outcome.url, /^blob:/);
    assert.equal(outcome.opened, true);
    assert.equal(outcome.calls, 0);
    await close();
  });

  test('the hook is put in place only once', async () => {
    const { page, close } = await openHome({ beforeScript: 'window._downloadBridgeInitialized = true;' });
    const sent = await page.evaluate(async () => {
      URL.createObjectURL(new Blob(['x']));
      await new Promise((resolve) => setTimeout(resolve, 100));
      return window.__LUMERA_SHELL__.calls.length;
    });
    assert.equal(sent, 0);
    await close();
  });
});
