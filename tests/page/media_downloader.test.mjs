import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, settle } from './harness.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

const STORY = 'https://m.facebook.com/stories/1/';
const VIDEO = 'https://video.xx.fbcdn.net/v/t42/story.mp4';

// Opens a page and answers every request to the media hosts with `media` (bytes and type per
// address), recording what the page's scripts fetched (not what its images and videos load).
async function openMediaPage(address, { fixture = 'mobile_story.html', media = {}, settings } = {}) {
  const opened = await openPage(browser, { url: address, fixture, settings });
  const fetched = [];
  await opened.page.route(/fbcdn\.net|fbsbx\.com/, (route) => {
    const url = route.request().url();
    if (route.request().resourceType() === 'fetch') fetched.push(url);
    const answer = media[url];
    if (!answer) return route.abort();
    const headers = answer.type === undefined ? {} : { 'content-type': answer.type };
    return route.fulfill({ status: 200, headers, body: Buffer.from(answer.body) });
  });
  return { ...opened, fetched };
}

const buttonState = (page) =>
  page.evaluate(() => {
    const button = document.getElementById('lumera-global-downloader');
    if (!button) return 'missing';
    return button.classList.contains('visible') && getComputedStyle(button).display === 'flex'
      ? 'shown'
      : 'hidden';
  });

// Replaces the page's media with `markup` and lets the downloader look again.
async function showMarkup(page, markup) {
  await page.evaluate((html) => {
    document.querySelector('#screen-root').innerHTML = html;
  }, markup);
  await settle(page);
}

const downloads = (page) =>
  page.evaluate(async () => {
    await new Promise((resolve) => setTimeout(resolve, 200));
    return window.__LUMERA_SHELL__.calls
      .filter((call) => call.command === 'download_base64')
      .map((call) => call.args);
  });

const clickButton = (page) =>
  page.evaluate(() => document.getElementById('lumera-global-downloader').click());

describe('media downloader', () => {
  test('a story video shows the button, and a click sends the fetched video', async () => {
    const { page, fetched, close } = await openMediaPage(STORY, {
      media: { [VIDEO]: { body: 'video bytes', type: 'video/mp4' } },
    });
    assert.equal(await buttonState(page), 'shown');
    const look = await page.evaluate(() => {
      const button = document.getElementById('lumera-global-downloader');
      const style = getComputedStyle(button);
      return {
        label: button.getAttribute('aria-label'),
        position: style.position,
        top: style.top,
        right: style.right,
        size: [style.width, style.height],
        radius: style.borderRadius,
        zIndex: style.zIndex,
        background: style.backgroundColor,
        icon: style.backgroundImage.startsWith('url("data:image/svg+xml;utf8,'),
      };
    });
    assert.deepEqual(look, {
      label: 'Download media',
      position: 'fixed',
      top: '70px',
      right: '15px',
      size: ['40px', '40px'],
      radius: '50%',
      zIndex: '999999',
      background: 'rgba(0, 0, 0, 0.75)',
      icon: true,
    });

    await page.click('#lumera-global-downloader');
    assert.deepEqual(await downloads(page), [
      { base64Data: `data:video/mp4;base64,${Buffer.from('video bytes').toString('base64')}`, mimeType: 'video/mp4' },
    ]);
    await page.click('#lumera-global-downloader');
    assert.equal((await downloads(page)).length, 2, 'every click downloads again');
    assert.deepEqual(fetched, [VIDEO, VIDEO]);
    await close();
  });

  test('while the feed is showing the button never shows', async () => {
    const { page, close } = await openMediaPage(STORY);
    await page.evaluate(() => {
      window.isFeed = () => true;
      document.body.append(document.createElement('div'));
    });
    await settle(page);
    assert.equal(await buttonState(page), 'hidden');
    await close();
  });

  test('media must lie inside the viewport from its top and left edge to its bottom', async () => {
    const { page, close } = await openMediaPage(STORY);
    const video = (style) =>
      `<div data-pagelet="Story"><video src="${VIDEO}" style="position:absolute;${style}"></video></div>`;
    const cases = [
      ['top:0;left:0;width:300px;height:500px', 'shown'],
      ['top:-1px;left:0;width:300px;height:500px', 'hidden'],
      ['top:0;left:-1px;width:300px;height:500px', 'hidden'],
      ['top:400px;left:0;width:300px;height:500px', 'shown'], // its bottom on the viewport's edge
      ['top:401px;left:0;width:300px;height:500px', 'hidden'], // its bottom is below the viewport
      ['top:0;left:300px;width:300px;height:500px', 'shown'], // the right edge is not tested
    ];
    for (const [style, state] of cases) {
      await showMarkup(page, video(style));
      assert.equal(await buttonState(page), state, style);
    }
    await close();
  });

  test('the presentation overlay is the fallback when no media element qualifies', async () => {
    const { page, close } = await openMediaPage('https://m.facebook.com/');
    const overlay = 'div.x1ey2m1c.x9f619.xds687c.x17qophe.x10l6tqk.x13vifvy[role="presentation"]';
    await showMarkup(
      page,
      `<div class="x1ey2m1c x9f619 xds687c x17qophe x10l6tqk x13vifvy" role="presentation">
         <video style="width:200px;height:200px"></video></div>`,
    );
    assert.equal(await buttonState(page), 'shown', 'the overlay is a media view and its video is visible');
    assert.equal(await page.evaluate((s) => document.querySelector(s) !== null, overlay), true);
    await close();
  });

  test('the fallback needs more than 150 pixels a side; the click rule takes 100 by 100', async () => {
    const photo = 'https://m.facebook.com/photo.php?fbid=1';
    const big = 'https://scontent.xx.fbcdn.net/v/big.jpg';
    const { page, fetched, close } = await openMediaPage(photo, {
      media: { [big]: { body: 'jpeg bytes', type: 'image/jpeg' } },
    });
    const image = (size) => `<div><img src="${big}" style="width:${size[0]}px;height:${size[1]}px"></div>`;
    for (const [size, state] of [
      [[151, 151], 'shown'],
      [[150, 151], 'hidden'],
      [[151, 150], 'hidden'],
    ]) {
      await showMarkup(page, image(size));
      assert.equal(await buttonState(page), state, String(size));
    }
    // No media on show and no container: the click searches the whole body.
    await showMarkup(page, image([100, 100]));
    await clickButton(page);
    assert.deepEqual(await downloads(page), [
      { base64Data: `data:image/jpeg;base64,${Buffer.from('jpeg bytes').toString('base64')}`, mimeType: 'image/jpeg' },
    ]);
    assert.deepEqual(fetched, [big]);
    await close();
  });

  test('the largest image wins, equal areas keep document order, data images never count', async () => {
    const first = 'https://scontent.xx.fbcdn.net/v/first.jpg';
    const second = 'https://scontent.xx.fbcdn.net/v/second.jpg';
    const { page, fetched, close } = await openMediaPage('https://m.facebook.com/photo.php?fbid=2', {
      media: { [first]: { body: '1', type: 'image/jpeg' }, [second]: { body: '2', type: 'image/jpeg' } },
    });
    const pixel = 'data:image/gif;base64,R0lGODlhAQABAAAAACw=';
    await showMarkup(
      page,
      `<img src="${pixel}" style="width:140px;height:140px">
       <img src="${first}" style="width:120px;height:120px">
       <img src="${second}" style="width:120px;height:120px">
       <img src="https://scontent.xx.fbcdn.net/v/small.jpg" style="width:99px;height:140px">`,
    );
    await clickButton(page);
    await downloads(page);
    assert.deepEqual(fetched, [first]);
    await close();
  });

  test('a background image on the media hosts is downloaded without its url() wrapper', async () => {
    const background = 'https://scontent.fbsbx.com/v/background.jpg';
    const { page, fetched, close } = await openMediaPage('https://m.facebook.com/photo.php?fbid=3', {
      media: { [background]: { body: 'bg', type: 'image/png' } },
    });
    await showMarkup(
      page,
      `<div style="width:50px;height:50px;background-image:url('${background}')"></div>`,
    );
    await clickButton(page);
    assert.deepEqual(await downloads(page), [
      { base64Data: `data:image/png;base64,${Buffer.from('bg').toString('base64')}`, mimeType: 'image/png' },
    ]);
    assert.deepEqual(fetched, [background]);
    await close();
  });

  test('a blob without a type is sent as image/jpeg, and a failed fetch is only logged', async () => {
    const untyped = 'https://scontent.xx.fbcdn.net/v/untyped';
    const { page, consoleMessages, close } = await openMediaPage(STORY, {
      media: { [untyped]: { body: 'raw' } },
    });
    await showMarkup(page, `<div data-pagelet="Story"><video src="${untyped}" style="width:300px;height:400px"></video></div>`);
    await clickButton(page);
    const [sent] = await downloads(page);
    assert.equal(sent.mimeType, 'image/jpeg');

    await showMarkup(page, `<div data-pagelet="Story"><video src="https://video.xx.fbcdn.net/missing.mp4" style="width:300px;height:400px"></video></div>`);
    await clickButton(page);
    // The failed fetch is logged once the fetch has failed, which may be after the click returns.
    const logged = () => consoleMessages.some((text) => text.startsWith('Error downloading media:'));
    for (const deadline = Date.now() + 5000; !logged() && Date.now() < deadline;) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.ok(logged(), consoleMessages.join('\n'));
    assert.equal((await downloads(page)).length, 1);
    await close();
  });

  test('is left out when enable_download_content is false', async () => {
    const { page, close } = await openMediaPage(STORY, { settings: '{"enable_download_content":false}' });
    assert.equal(await buttonState(page), 'missing');
    await close();
  });
});
