// Shared set-up for the page tests: one Chromium per test file, pages of the site served from
// saved fixtures by request interception, the shell bridge replaced by a recording stub and
// the composed script installed at document start, as the program installs it.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const fixturesDir = path.join(path.dirname(fileURLToPath(import.meta.url)), 'fixtures');

export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export function launchBrowser() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS });
}

function composeTool() {
  const tool = process.env.LUMERA_COMPOSE_SCRIPT;
  if (!tool) throw new Error('LUMERA_COMPOSE_SCRIPT must name the built lumera-compose-script');
  return tool;
}

const composedBySettings = new Map();

// The script the program would install for this settings text (or object).
export function composedScript(settings = '{}') {
  const text = typeof settings === 'string' ? settings : JSON.stringify(settings);
  if (!composedBySettings.has(text)) {
    composedBySettings.set(text, execFileSync(composeTool(), { input: text, encoding: 'utf8' }));
  }
  return composedBySettings.get(text);
}

export function fixture(name) {
  return readFileSync(path.join(fixturesDir, name), 'utf8');
}

const SHELL_STUB = `
  window.__LUMERA_SHELL__ = {
    calls: [],
    invoke(command, args) {
      this.calls.push({ command, args });
      return Promise.resolve(null);
    },
  };
`;

// Opens `url` with `fixture` as its document. `pages` maps further addresses to fixtures,
// `responses` maps addresses to plain-text answers; every other request is aborted and
// recorded in `requests`, so nothing leaves the machine. `beforeScript` runs at document start
// just before the composed script; `script: false` installs no composed script at all.
export async function openPage(browser, options) {
  const {
    url,
    fixture: fixtureName,
    settings = '{}',
    beforeScript,
    script = true,
    pages = {},
    responses = {},
    viewport = { width: 450, height: 900 },
  } = options;
  // Requests never carry the fragment, so documents are looked up without it.
  const documents = { [url.split('#')[0]]: fixture(fixtureName) };
  for (const [address, name] of Object.entries(pages)) documents[address] = fixture(name);

  const context = await browser.newContext({ viewport });
  const requests = [];
  await context.route('**/*', (route) => {
    const requestUrl = route.request().url();
    if (requestUrl in documents) {
      return route.fulfill({ status: 200, contentType: 'text/html', body: documents[requestUrl] });
    }
    requests.push(requestUrl);
    if (requestUrl in responses) {
      return route.fulfill({ status: 200, contentType: 'text/plain', body: responses[requestUrl] });
    }
    return route.abort();
  });
  await context.addInitScript(SHELL_STUB);
  if (beforeScript) await context.addInitScript(beforeScript);
  if (script) await context.addInitScript(composedScript(settings));

  const page = await context.newPage();
  const consoleMessages = [];
  page.on('console', (message) => consoleMessages.push(message.text()));
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(error));
  await page.goto(url);
  return { page, context, requests, consoleMessages, pageErrors, close: () => context.close() };
}

// Lets the page's observers and promise callbacks run after a change made by the test.
export function settle(page) {
  return page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

// The engine's own rendering of an inline style text, to compare an element's style with the
// exact declarations a piece appends.
export function engineStyleText(page, text) {
  return page.evaluate((styleText) => {
    const probe = document.createElement('div');
    probe.style.cssText = styleText;
    return probe.style.cssText;
  }, text);
}
