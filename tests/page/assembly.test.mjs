import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { composedScript, launchBrowser, openPage, settle } from './harness.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

const countTapStyles = (page) =>
  page.evaluate(
    () =>
      [...document.querySelectorAll('style')].filter((s) =>
        s.textContent.includes('-webkit-tap-highlight-color'),
      ).length,
  );

describe('the composed script in a page', () => {
  test('the early part runs before the site and the rest waits for parsing', async () => {
    for (const [settings, fetchWrapped] of [
      ['{}', true],
      ['{"adblock": false}', false],
    ]) {
      const { page, close } = await openPage(browser, {
        url: 'https://m.facebook.com/',
        fixture: 'mobile_inline_probe.html',
        settings,
      });
      assert.deepEqual(await page.evaluate(() => window.seenBySite), {
        version: '0.2.3',
        fetchWrapped,
        feedProbe: 'undefined',
      });
      assert.equal(await page.evaluate(() => typeof window.isFeed), 'function');
      await close();
    }
  });

  test('a piece that throws leaves the later pieces and the filter statement running', async () => {
    const { page, consoleMessages, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_home.html',
      settings: { hide_reels: true },
      // The first base piece fails to define its global; ad removal still finds a probe.
      beforeScript: `Object.defineProperty(window, 'isDesktopMode', {
        configurable: true,
        get: () => () => false,
        set: () => { throw new Error('the site changed its markup'); },
      });`,
    });
    await page.evaluate(() =>
      document
        .getElementById('feed')
        .insertAdjacentHTML(
          'beforeend',
          '<article id="ad"><div class="native-text"><span>Sponsored \u{F078B}</span></div></article>',
        ),
    );
    await settle(page);
    const state = await page.evaluate(() => ({
      filters: window._LUMERA_FILTERS,
      laterBasePiece: typeof window.isFeed,
      adHidden: document.getElementById('ad').dataset.adHidden,
    }));
    assert.deepEqual(state, { filters: ['reels'], laterBasePiece: 'undefined', adHidden: 'true' });
    assert.equal(await countTapStyles(page), 0);
    assert.ok(
      consoleMessages.some((m) => m.startsWith('Lumera Injection Error:') && m.includes('markup')),
      consoleMessages.join('\n'),
    );
    await close();
  });

  test('the deferred part runs at most once per document', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_home.html',
    });
    assert.equal(await countTapStyles(page), 1);
    // The listener that ran the deferred part hears the event again and does nothing.
    await page.evaluate(() => document.dispatchEvent(new Event('DOMContentLoaded')));
    await settle(page);
    assert.equal(await countTapStyles(page), 1);
    await close();
  });

  test('a document already parsed runs the deferred part at once', async () => {
    const { page, close } = await openPage(browser, {
      url: 'https://m.facebook.com/',
      fixture: 'mobile_home.html',
      script: false,
    });
    await page.addScriptTag({ content: composedScript({ hide_groups: true }) });
    assert.deepEqual(
      await page.evaluate(() => [document.readyState, window._lumera_injected, window._LUMERA_FILTERS]),
      ['complete', true, ['groups']],
    );
    assert.equal(await countTapStyles(page), 1);
    await page.evaluate(() => injectLumera());
    assert.equal(await countTapStyles(page), 1);
    await close();
  });
});
