import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, settle } from './harness.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser.close());

// Replaces the recording shell stub by one that answers like the shell: get_settings with the
// stored text (or a refusal), save_settings by storing the text (or a refusal), every other
// command with null (or a refusal). The panel's closed shadow root is kept for the test as it is
// attached. `window.__calls` records every call in order.
const shell = ({ stored = '{}', refuse = [] } = {}) => `
  window.__calls = [];
  window.__stored = ${JSON.stringify(stored)};
  const refused = ${JSON.stringify(refuse)};
  window.__LUMERA_SHELL__.invoke = (command, args) => {
    window.__calls.push({ command, args });
    if (refused.includes(command)) return Promise.reject('refused: ' + command);
    if (command === 'get_settings') return Promise.resolve(window.__stored);
    if (command === 'save_settings') window.__stored = args.settings;
    return Promise.resolve(null);
  };
  const attachShadow = Element.prototype.attachShadow;
  Element.prototype.attachShadow = function (init) {
    const root = attachShadow.call(this, init);
    if (this.id === 'lm-settings-host') {
      window.__shadowMode = init.mode;
      window.__panel = root;
    }
    return root;
  };
`;
const NO_SHELL = `
  delete window.__LUMERA_SHELL__;
  window.__alerts = [];
  window.alert = (text) => window.__alerts.push(String(text));
  const attachShadow = Element.prototype.attachShadow;
  Element.prototype.attachShadow = function (init) {
    const root = attachShadow.call(this, init);
    window.__panel = root;
    return root;
  };
`;

const openFeed = (beforeScript, extra = {}) =>
  openPage(browser, {
    url: 'https://m.facebook.com/',
    fixture: 'mobile_home.html',
    beforeScript,
    ...extra,
  });

const toggle = (page) => page.evaluate(() => window.SettingsBridge.onSettingsToggle());

// The switches as { key: on }, each checked against its thumb's check mark.
const switches = (page) =>
  page.evaluate(() => {
    const states = {};
    for (const toggle of window.__panel.querySelectorAll('.lm-toggle')) {
      const on = toggle.classList.contains('on');
      const checked = toggle.querySelector('.lm-thumb svg') !== null;
      states[toggle.dataset.id] = on === checked ? on : 'thumb disagrees';
    }
    return states;
  });

// A click on an element inside the panel, which may be part of an icon drawing.
const clickIn = (page, selector) =>
  page.evaluate(
    (target) =>
      window.__panel
        .querySelector(target)
        .dispatchEvent(new MouseEvent('click', { bubbles: true, composed: true })),
    selector,
  );

const calls = (page) => page.evaluate(() => window.__calls.map((call) => call.command));

const applyButton = (page) =>
  page.evaluate(() => {
    const button = window.__panel.getElementById('btn-apply');
    return [button.textContent, button.style.background];
  });

const ALL_DEFAULTS = {
  adblock: true,
  enable_download_content: true,
  desktop_layout: false,
  unlock_resize: false,
  amoled_black: false,
  hide_suggested: false,
  hide_reels: false,
  hide_stories: false,
  hide_pymk: false,
  hide_groups: false,
};

describe('settings panel', () => {
  test('nothing is drawn until the first toggle; toggles open, close and open again', async () => {
    const { page, close } = await openFeed(shell());
    assert.deepEqual(
      await page.evaluate(() => [
        typeof window.SettingsBridge.onSettingsToggle,
        document.getElementById('lm-settings-host'),
        window.__calls.length,
      ]),
      ['function', null, 0],
    );

    await toggle(page);
    assert.deepEqual(
      await page.evaluate(() => {
        const host = document.getElementById('lm-settings-host');
        return [
          host.parentNode === document.documentElement,
          host.shadowRoot,
          window.__shadowMode,
          window.__panel.getElementById('lm-modal').open,
        ];
      }),
      [true, null, 'closed', true],
    );
    await toggle(page);
    assert.equal(await page.evaluate(() => window.__panel.getElementById('lm-modal').open), false);
    await toggle(page);
    assert.equal(await page.evaluate(() => window.__panel.getElementById('lm-modal').open), true);
    assert.deepEqual(await calls(page), ['get_settings']);

    // A host that the site removed is drawn anew, with the settings loaded again.
    await page.evaluate(() => document.getElementById('lm-settings-host').remove());
    await toggle(page);
    assert.deepEqual(await calls(page), ['get_settings', 'get_settings']);
    assert.equal(await page.evaluate(() => document.querySelectorAll('#lm-settings-host').length), 1);
    await close();
  });

  test('two toggles while the settings load draw one panel and leave it closed', async () => {
    const { page, close } = await openFeed(shell());
    await page.evaluate(() =>
      Promise.all([window.SettingsBridge.onSettingsToggle(), window.SettingsBridge.onSettingsToggle()]),
    );
    assert.deepEqual(
      await page.evaluate(() => [
        document.querySelectorAll('#lm-settings-host').length,
        window.__panel.getElementById('lm-modal').open,
      ]),
      [1, false],
    );
    await close();
  });

  test('an existing SettingsBridge is left alone', async () => {
    const { page, close } = await openFeed(`${shell()} window.SettingsBridge = { mine: true };`);
    assert.deepEqual(await page.evaluate(() => window.SettingsBridge), { mine: true });
    await close();
  });

  test('the panel shows every row, the filter dialog and the footer', async () => {
    const { page, close } = await openFeed(shell());
    await toggle(page);
    const panel = await page.evaluate(() => {
      const root = window.__panel;
      const text = (element) => element.textContent;
      return {
        order: [...root.children].map((e) => e.localName + (e.id ? '#' + e.id : '')),
        header: [root.querySelector('.lm-header #lm-close.lm-back svg') !== null, text(root.querySelector('.lm-title'))],
        rows: [...root.querySelectorAll('.lm-list > .lm-item')].map((row) => [
          row.id || row.querySelector('.lm-toggle')?.dataset.id,
          text(row.querySelector('.lm-text-title') ?? row),
          row.querySelector('.lm-text-sub')?.textContent ?? null,
          row.querySelector('.lm-arrow svg') !== null,
        ]),
        filters: [...root.querySelectorAll('#lm-sub-overlay > #lm-sub-card > .lm-sub-item')].map(
          (row) => [row.querySelector('.lm-text-title').textContent, row.querySelector('.lm-toggle').dataset.id],
        ),
        footer: text(root.querySelector('.lm-list').lastElementChild),
        credit: text(root.getElementById('btn-orlen')),
        modalColour: getComputedStyle(root.getElementById('lm-modal')).backgroundColor,
      };
    });
    assert.deepEqual(panel, {
      order: ['style', 'dialog#lm-modal', 'dialog#lm-sub-overlay'],
      header: [true, 'Lumera settings'],
      rows: [
        ['adblock', 'Remove ads', 'Hide sponsored ads from feed', false],
        ['enable_download_content', 'Download content', 'Download buttons for stories & reels', false],
        ['desktop_layout', 'Desktop layout mode', 'Load desktop Facebook layout', false],
        ['open-sub', 'Filter feed', 'Block specific items from feed', true],
        ['unlock_resize', 'Unlock window resize', 'Allow resizing the desktop window', false],
        ['amoled_black', 'AMOLED Black', "Enable pure black theme. Needs 'Dark mode' to work", false],
        ['btn-devtools', 'Developer Tools', 'Open web inspector', true],
        ['btn-website', 'Official website', 'lumera.tavrik.com', true],
        ['btn-whatsapp', 'Share with friends', 'on WhatsApp', true],
        ['btn-apply', 'Apply & Reload', null, false],
      ],
      filters: [
        ['Block suggested posts', 'hide_suggested'],
        ['Block reels', 'hide_reels'],
        ['Block stories', 'hide_stories'],
        ['Block people you may know', 'hide_pymk'],
        ['Block groups', 'hide_groups'],
      ],
      footer: 'Made by orlen \u2022 v0.2.3',
      credit: 'orlen',
      modalColour: 'rgb(0, 0, 0)',
    });
    await close();
  });

  test('without a version the footer ends in "vunknown"', async () => {
    const { page, close } = await openFeed(shell());
    await page.evaluate(() => {
      delete window._LUMERA_VERSION;
    });
    await toggle(page);
    assert.equal(
      await page.evaluate(() => window.__panel.querySelector('.lm-list').lastElementChild.textContent),
      'Made by orlen \u2022 vunknown',
    );
    await close();
  });

  test('switches show truthy and falsy stored values, and the shown default when missing', async () => {
    const stored = JSON.stringify({
      adblock: false,
      desktop_layout: 1,
      amoled_black: '',
      hide_reels: 'yes',
      hide_groups: null,
      unlock_resize: true,
    });
    const { page, close } = await openFeed(shell({ stored }));
    await toggle(page);
    assert.deepEqual(await switches(page), {
      ...ALL_DEFAULTS,
      adblock: false,
      desktop_layout: true,
      hide_reels: true,
      unlock_resize: true,
    });
    await close();
  });

  test('a switch saves the whole object, unknown keys unchanged, and asks for a restart', async () => {
    const stored = '{"adblock": true, "zoom": 1.5, "extra": {"list": [1, "two"]}}';
    const { page, close } = await openFeed(shell({ stored }));
    await toggle(page);
    assert.deepEqual(await applyButton(page), ['Apply & Reload', 'rgb(10, 132, 255)']);
    await clickIn(page, '[data-id="amoled_black"]');
    await settle(page);
    assert.deepEqual(await calls(page), ['get_settings', 'save_settings']);
    assert.deepEqual(JSON.parse(await page.evaluate(() => window.__stored)), {
      adblock: true,
      zoom: 1.5,
      extra: { list: [1, 'two'] },
      amoled_black: true,
    });
    assert.deepEqual(await applyButton(page), ['Restart App to Apply', 'rgb(255, 59, 48)']);
    assert.equal((await switches(page)).amoled_black, true);

    // Flipping back writes false, never drops the key.
    await clickIn(page, '[data-id="amoled_black"] .lm-thumb');
    await settle(page);
    assert.equal(JSON.parse(await page.evaluate(() => window.__stored)).amoled_black, false);
    await close();
  });

  test('unlock_resize saves, then switches resizing, and never asks for a restart', async () => {
    const { page, close } = await openFeed(shell());
    await toggle(page);
    await clickIn(page, '[data-id="unlock_resize"]');
    await settle(page);
    assert.deepEqual(
      await page.evaluate(() => window.__calls.slice(1)),
      [
        { command: 'save_settings', args: { settings: '{"unlock_resize":true}' } },
        { command: 'set_resizable', args: { resizable: true } },
      ],
    );
    assert.deepEqual(await applyButton(page), ['Apply & Reload', 'rgb(10, 132, 255)']);
    await close();
  });

  test('a filter row flips its switch from its title or icon', async () => {
    const { page, close } = await openFeed(shell());
    await toggle(page);
    await clickIn(page, '#open-sub .lm-text-sub');
    assert.equal(await page.evaluate(() => window.__panel.getElementById('lm-sub-overlay').open), true);
    const filterRow = (key) =>
      `#lm-sub-card .lm-sub-item:has([data-id="${key}"])`;
    await clickIn(page, `${filterRow('hide_reels')} .lm-text-title`);
    await clickIn(page, `${filterRow('hide_pymk')} .lm-icon svg`);
    await settle(page);
    assert.deepEqual(await switches(page), { ...ALL_DEFAULTS, hide_reels: true, hide_pymk: true });
    assert.deepEqual(JSON.parse(await page.evaluate(() => window.__stored)), {
      hide_reels: true,
      hide_pymk: true,
    });
    assert.deepEqual(await applyButton(page), ['Restart App to Apply', 'rgb(255, 59, 48)']);
    await close();
  });

  test('settings that could not be loaded are shown as defaults and never overwritten', async () => {
    for (const options of [{ refuse: ['get_settings'] }, { stored: 'not json' }, { stored: '[1]' }]) {
      const { page, close } = await openFeed(shell(options));
      await toggle(page);
      assert.deepEqual(await switches(page), ALL_DEFAULTS, JSON.stringify(options));
      await clickIn(page, '[data-id="hide_stories"]');
      await clickIn(page, '[data-id="unlock_resize"]');
      await settle(page);
      assert.deepEqual(await calls(page), ['get_settings'], JSON.stringify(options));
      assert.equal((await switches(page)).hide_stories, true);
      assert.deepEqual(await applyButton(page), ['Apply & Reload', 'rgb(10, 132, 255)']);
      await close();
    }
  });

  test('a refused save changes neither resizing nor the apply button', async () => {
    const { page, close } = await openFeed(shell({ refuse: ['save_settings'] }));
    await toggle(page);
    await clickIn(page, '[data-id="unlock_resize"]');
    await clickIn(page, '[data-id="adblock"]');
    await settle(page);
    assert.deepEqual(await calls(page), ['get_settings', 'save_settings', 'save_settings']);
    assert.deepEqual(await applyButton(page), ['Apply & Reload', 'rgb(10, 132, 255)']);
    assert.deepEqual(await switches(page), { ...ALL_DEFAULTS, unlock_resize: true, adblock: false });
    await close();
  });

  test('without the bridge changes stay in memory and the developer row says why', async () => {
    const { page, close } = await openFeed(NO_SHELL);
    await toggle(page);
    assert.deepEqual(await switches(page), ALL_DEFAULTS);
    await clickIn(page, '[data-id="unlock_resize"]');
    await settle(page);
    assert.deepEqual(await applyButton(page), ['Apply & Reload', 'rgb(10, 132, 255)']);
    await clickIn(page, '[data-id="desktop_layout"]');
    await settle(page);
    assert.deepEqual(await applyButton(page), ['Restart App to Apply', 'rgb(255, 59, 48)']);
    await clickIn(page, '#btn-devtools .lm-text-title');
    assert.deepEqual(await page.evaluate(() => window.__alerts), [
      "Developer tools are not available: the shell's script bridge was not found.",
    ]);
    await close();
  });

  test('the developer row opens the inspector and shows a failure', async () => {
    for (const [refuse, alerts] of [
      [[], []],
      [['open_devtools'], ['DevTools error: refused: open_devtools']],
    ]) {
      const { page, close } = await openFeed(
        `${shell({ refuse })} window.__alerts = []; window.alert = (t) => window.__alerts.push(String(t));`,
      );
      await toggle(page);
      await clickIn(page, '#btn-devtools');
      await settle(page);
      assert.deepEqual(await calls(page), ['get_settings', 'open_devtools']);
      assert.deepEqual(await page.evaluate(() => window.__alerts), alerts);
      await close();
    }
  });

  test('the back arrow closes; the filter dialog closes only from outside its card', async () => {
    const { page, close } = await openFeed(shell());
    await toggle(page);
    await clickIn(page, '#open-sub');
    const subOpen = () => page.evaluate(() => window.__panel.getElementById('lm-sub-overlay').open);
    const box = await page.evaluate(() => {
      const rect = window.__panel.getElementById('lm-sub-card').getBoundingClientRect();
      return { x: rect.x, y: rect.y, width: rect.width, height: rect.height };
    });
    // Inside the card, between rows: stays open.
    await page.mouse.click(box.x + box.width / 2, box.y + 3);
    assert.equal(await subOpen(), true);
    // On the backdrop, outside the card: closes.
    await page.mouse.click(5, 5);
    assert.equal(await subOpen(), false);
    // The main dialog does not close from its backdrop, only from the back arrow.
    await page.mouse.click(5, 5);
    assert.equal(await page.evaluate(() => window.__panel.getElementById('lm-modal').open), true);
    await clickIn(page, '#lm-close svg');
    assert.equal(await page.evaluate(() => window.__panel.getElementById('lm-modal').open), false);
    await close();
  });

  test('clicks and key presses inside the panel do not reach the site', async () => {
    const { page, close } = await openFeed(shell());
    await page.evaluate(() => {
      window.__siteEvents = [];
      for (const type of ['click', 'mousedown', 'mouseup', 'keydown', 'keyup', 'focusin']) {
        document.addEventListener(type, () => window.__siteEvents.push(type));
      }
    });
    await toggle(page);
    await page.evaluate(() => window.__panel.getElementById('lm-modal').focus());
    await page.keyboard.press('a');
    const title = await page.evaluate(() => {
      const rect = window.__panel.querySelector('.lm-title').getBoundingClientRect();
      return { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 };
    });
    await page.mouse.click(title.x, title.y);
    assert.deepEqual(await page.evaluate(() => window.__siteEvents), []);
    // Once the panel is closed and the focus is back on the page, the site hears keys again.
    await toggle(page);
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press('b');
    assert.deepEqual(await page.evaluate(() => window.__siteEvents), ['keydown', 'keyup']);
    await close();
  });

  test('the outside rows and the author credit send the window to their addresses', async () => {
    for (const [selector, address] of [
      ['#btn-website', 'https://lumera.tavrik.com/'],
      [
        '#btn-whatsapp',
        'https://api.whatsapp.com/send?text=Check%20out%20Lumera%2C%20an%20ad-free%20desktop%20app!%20https%3A%2F%2Flumera.tavrik.com',
      ],
      ['#btn-orlen', 'https://github.com/orlen'],
    ]) {
      const { page, close } = await openFeed(shell());
      await toggle(page);
      const navigation = page.waitForRequest(address);
      await clickIn(page, selector);
      assert.ok((await navigation).isNavigationRequest(), selector);
      await close();
    }
  });

  test('the apply button reloads the page', async () => {
    const { page, close } = await openFeed(shell());
    await toggle(page);
    await page.evaluate(() => {
      window.__beforeReload = true;
    });
    await Promise.all([page.waitForEvent('load'), clickIn(page, '#btn-apply')]);
    assert.equal(await page.evaluate(() => window.__beforeReload), undefined);
    await close();
  });
});
