import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage } from './harness.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

const ALLOWED = 'https://m.facebook.com/api/graphql/';

const openWithBlocking = (settings = '{}') =>
  openPage(browser, {
    url: 'https://m.facebook.com/',
    fixture: 'mobile_home.html',
    settings,
    responses: { [ALLOWED]: 'ok' },
  });

describe('telemetry request blocking', () => {
  test('fetch answers logging addresses locally and passes the rest on', async () => {
    const { page, requests, close } = await openWithBlocking();
    const answers = await page.evaluate(async (allowed) => {
      const outcome = (promise) =>
        promise.then(
          async (response) => `${response.status} ${await response.text()}`,
          (error) => error.name,
        );
      return {
        query: await outcome(fetch('/ajax/bz?q=lite_error_logs')),
        path: await outcome(fetch('https://m.facebook.com/a/weblite_load_logging/x')),
        request: await outcome(
          fetch(new Request('https://m.facebook.com/weblite_app_logging', { method: 'POST' })),
        ),
        url: await outcome(fetch(new URL('https://m.facebook.com/?weblite_resources_timing_logging'))),
        allowed: await outcome(fetch(allowed)),
        upperCase: await outcome(fetch(`${allowed}?LITE_ERROR_LOGS`)),
        noArguments: await outcome(fetch()),
      };
    }, ALLOWED);
    assert.deepEqual(answers, {
      query: '200 {}',
      path: '200 {}',
      request: '200 {}',
      url: '200 {}',
      allowed: '200 ok',
      upperCase: 'TypeError',
      noArguments: 'TypeError',
    });
    assert.deepEqual(requests, [ALLOWED, `${ALLOWED}?LITE_ERROR_LOGS`]);
    await close();
  });

  test('XMLHttpRequest is judged by its last open', async () => {
    const { page, requests, close } = await openWithBlocking();
    const result = await page.evaluate(async (allowed) => {
      const events = [];
      const blocked = new XMLHttpRequest();
      for (const type of ['loadstart', 'load', 'error', 'abort', 'loadend']) {
        blocked.addEventListener(type, () => events.push(type));
      }
      blocked.open('POST', '/ajax/lite_error_logs');
      const sendResult = blocked.send('payload');
      await new Promise((resolve) => setTimeout(resolve, 300));

      const reopened = new XMLHttpRequest();
      reopened.open('GET', '/weblite_load_logging');
      reopened.open('GET', allowed);
      const body = await new Promise((resolve) => {
        reopened.onload = () => resolve(reopened.responseText);
        reopened.send();
      });
      return { sendResult, readyState: blocked.readyState, events, body };
    }, ALLOWED);
    assert.deepEqual(result, { sendResult: undefined, readyState: 1, events: [], body: 'ok' });
    assert.deepEqual(requests, [ALLOWED]);
    await close();
  });

  test('a logging beacon is reported as queued without being sent', async () => {
    const { page, requests, close } = await openWithBlocking();
    const queued = await page.evaluate(() => navigator.sendBeacon('/weblite_app_logging', 'x'));
    assert.equal(queued, true);
    await page.evaluate(() => navigator.sendBeacon('/ajax/other_beacon', 'x'));
    await page.waitForTimeout(300);
    assert.deepEqual(requests, ['https://m.facebook.com/ajax/other_beacon']);
    await close();
  });

  test('with ad removal off the three functions are the browser\'s own', async () => {
    const { page, close } = await openWithBlocking({ adblock: false });
    const native = await page.evaluate(() =>
      [window.fetch, XMLHttpRequest.prototype.open, XMLHttpRequest.prototype.send, navigator.sendBeacon]
        .map((f) => Function.prototype.toString.call(f).includes('[native code]')),
    );
    assert.deepEqual(native, [true, true, true, true]);
    await close();
  });
});
