// Settings panel: a modal dialog of switches and links inside the site's page, with a second
// small dialog for the feed filters. Only the page global SettingsBridge exists until its
// onSettingsToggle is first called; then the panel is drawn into a closed shadow root on a host
// element of its own, so the site's styles do not reach it and its events stop at the host.
// Every switch is saved at once through the shell; a change of window resizing applies at once,
// every other change at the next start.
(function setUpSettingsPanel() {
  if (typeof window.SettingsBridge !== 'undefined') return;

  const PRODUCT_WEBSITE = '@PRODUCT_WEBSITE@';
  const PRODUCT_WEBSITE_HOST = '@PRODUCT_WEBSITE_HOST@';
  const SHARE_ADDRESS =
    'https://@MESSAGING_SHARE_HOST@/send?text=' +
    'Check%20out%20Lumera%2C%20an%20ad-free%20desktop%20app!%20' +
    encodeURIComponent(PRODUCT_WEBSITE);
  const AUTHOR_PAGE = '@AUTHOR_PAGE@';
  const SVG_NS = 'http://www.w3.org/2000/svg';
  const FONT_FAMILY =
    '-apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, Helvetica, Arial, sans-serif';
  const SHIELDED_EVENTS = [
    'click',
    'mousedown',
    'mouseup',
    'keydown',
    'keyup',
    'focusin',
    'focusout',
    'touchstart',
    'touchend',
  ];

  // Drawings as lists of shapes, each an element name and its attributes. An entry may carry
  // its own stroke colour; the others draw in the current text colour.
  const square = (x, y, size) => ['rect', { x, y, width: size, height: size }];
  const SVG_ICONS = {
    back: { shapes: [['path', { d: 'M15 18l-6-6 6-6' }]] },
    shield: { shapes: [['path', { d: 'M12 22s8-4 8-10V5l-8-3-8 3v7c0 6 8 10 8 10z' }]] },
    download: {
      shapes: [['path', { d: 'M21 15v4a2 2 0 01-2 2H5a2 2 0 01-2-2v-4M7 10l5 5 5-5M12 15V3' }]],
    },
    grid: { shapes: [square(3, 3, 7), square(14, 3, 7), square(14, 14, 7), square(3, 14, 7)] },
    layout: {
      shapes: [
        ['rect', { x: 3, y: 3, width: 18, height: 18, rx: 2 }],
        ['line', { x1: 3, y1: 9, x2: 21, y2: 9 }],
        ['line', { x1: 9, y1: 21, x2: 9, y2: 9 }],
      ],
    },
    moon: { shapes: [['path', { d: 'M21 12.79A9 9 0 1111.21 3 7 7 0 0021 12.79z' }]] },
    chevronRight: { stroke: '#0a84ff', shapes: [['path', { d: 'M9 18l6-6-6-6' }]] },
    post: { shapes: [['path', { d: 'M21 15a2 2 0 01-2 2H7l-4 4V5a2 2 0 012-2h14a2 2 0 012 2z' }]] },
    reel: {
      shapes: [
        ['circle', { cx: 12, cy: 12, r: 10 }],
        ['path', { d: 'M12 6v6l4 2' }],
      ],
    },
    story: {
      shapes: [
        ['rect', { x: 3, y: 3, width: 18, height: 18, rx: 2 }],
        ['circle', { cx: 8.5, cy: 8.5, r: 1.5 }],
        ['polyline', { points: '21 15 16 10 5 21' }],
      ],
    },
    people: {
      shapes: [
        ['path', { d: 'M20 21v-2a4 4 0 00-4-4H8a4 4 0 00-4 4v2' }],
        ['circle', { cx: 12, cy: 7, r: 4 }],
      ],
    },
    groups: {
      shapes: [
        ['path', { d: 'M17 21v-2a4 4 0 00-4-4H5a4 4 0 00-4 4v2' }],
        ['circle', { cx: 9, cy: 7, r: 4 }],
        ['path', { d: 'M23 21v-2a4 4 0 00-3-3.87' }],
        ['path', { d: 'M16 3.13a4 4 0 010 7.75' }],
      ],
    },
  };
  const CODE_ICON = {
    shapes: [
      ['polyline', { points: '16 18 22 12 16 6' }],
      ['polyline', { points: '8 6 2 12 8 18' }],
    ],
  };
  const GLOBE_ICON = {
    shapes: [
      ['circle', { cx: 12, cy: 12, r: 10 }],
      ['line', { x1: 2, y1: 12, x2: 22, y2: 12 }],
      [
        'path',
        {
          d:
            'M12 2a15.3 15.3 0 0 1 4 10 15.3 15.3 0 0 1-4 10 15.3 15.3 0 0 1-4-10 ' +
            '15.3 15.3 0 0 1 4-10z',
        },
      ],
    ],
  };
  const CHAT_ICON = {
    stroke: '#25D366',
    shapes: [
      [
        'path',
        {
          d:
            'M21 11.5a8.38 8.38 0 0 1-.9 3.8 8.5 8.5 0 0 1-7.6 4.7 8.38 8.38 0 0 1-3.8-.9L3 ' +
            '21l1.9-5.7a8.38 8.38 0 0 1-.9-3.8 8.5 8.5 0 0 1 4.7-7.6 8.38 8.38 0 0 1 3.8-.9h.5a8.48 ' +
            '8.48 0 0 1 8 8v.5z',
        },
      ],
    ],
  };
  const CHECK_MARK = {
    stroke: '#0a84ff',
    strokeWidth: 3,
    shapes: [['path', { d: 'M20 6L9 17l-5-5' }]],
  };

  // The main list: a row with `key` has a switch for that setting, one with `id` an arrow.
  const MAIN_ROWS = [
    { icon: SVG_ICONS.shield, title: 'Remove ads', sub: 'Hide sponsored ads from feed', key: 'adblock' },
    {
      icon: SVG_ICONS.download,
      title: 'Download content',
      sub: 'Download buttons for stories & reels',
      key: 'enable_download_content',
    },
    {
      icon: SVG_ICONS.layout,
      title: 'Desktop layout mode',
      sub: 'Load desktop Facebook layout',
      key: 'desktop_layout',
    },
    { icon: SVG_ICONS.grid, title: 'Filter feed', sub: 'Block specific items from feed', id: 'open-sub' },
    {
      icon: SVG_ICONS.layout,
      title: 'Unlock window resize',
      sub: 'Allow resizing the desktop window',
      key: 'unlock_resize',
    },
    {
      icon: SVG_ICONS.moon,
      title: 'AMOLED Black',
      sub: "Enable pure black theme. Needs 'Dark mode' to work",
      key: 'amoled_black',
    },
    { icon: CODE_ICON, title: 'Developer Tools', sub: 'Open web inspector', id: 'btn-devtools' },
    { icon: GLOBE_ICON, title: 'Official website', sub: PRODUCT_WEBSITE_HOST, id: 'btn-website' },
    { icon: CHAT_ICON, title: 'Share with friends', sub: 'on WhatsApp', id: 'btn-whatsapp' },
  ];
  const FILTER_ROWS = [
    { icon: SVG_ICONS.post, title: 'Block suggested posts', key: 'hide_suggested' },
    { icon: SVG_ICONS.reel, title: 'Block reels', key: 'hide_reels' },
    { icon: SVG_ICONS.story, title: 'Block stories', key: 'hide_stories' },
    { icon: SVG_ICONS.people, title: 'Block people you may know', key: 'hide_pymk' },
    { icon: SVG_ICONS.groups, title: 'Block groups', key: 'hide_groups' },
  ];
  // What a switch shows when the loaded settings lack its key.
  const SHOWN_DEFAULTS = { adblock: true, enable_download_content: true };

  const STYLESHEET = `
dialog { box-sizing: border-box; }
.lm-header { display: flex; align-items: center; padding: 16px; border-bottom: 1px solid #1c1c1e;
  position: sticky; top: 0; background: #000; z-index: 2; }
.lm-back { width: 32px; height: 32px; display: flex; align-items: center; justify-content: center;
  cursor: pointer; color: #fff; }
.lm-back svg { width: 24px; height: 24px; }
.lm-title { flex: 1; text-align: center; font-size: 18px; font-weight: 600; margin-right: 32px; }
.lm-list { padding: 16px; display: flex; flex-direction: column; gap: 16px; }
.lm-item { display: flex; align-items: center; background: #121212; padding: 16px;
  border-radius: 12px; cursor: pointer; border: 1px solid #1c1c1e; }
.lm-icon { width: 24px; height: 24px; color: #8e8e93; margin-right: 16px; flex-shrink: 0; }
.lm-icon svg { width: 100%; height: 100%; }
.lm-text { flex: 1; }
.lm-text-title { font-size: 16px; font-weight: 500; color: #fff; margin-bottom: 4px; }
.lm-text-sub { font-size: 13px; color: #8e8e93; line-height: 1.3; }
.lm-toggle { width: 50px; height: 30px; background: #3a3a3c; border-radius: 15px;
  position: relative; cursor: pointer; transition: all 0.3s; flex-shrink: 0; }
.lm-toggle.on { background: #0a84ff; }
.lm-thumb { width: 26px; height: 26px; background: #fff; border-radius: 50%; position: absolute;
  top: 2px; left: 2px; transition: all 0.3s; display: flex; align-items: center;
  justify-content: center; }
.lm-thumb svg { width: 16px; height: 16px; }
.lm-toggle.on .lm-thumb { transform: translateX(20px); }
.lm-arrow svg { width: 20px; height: 20px; }
#lm-modal { background: #000; color: #fff; width: 90vw; max-width: 400px; max-height: 85vh;
  border: 1px solid #333; border-radius: 12px; padding: 0; margin: auto; overflow-y: auto;
  font-family: ${FONT_FAMILY}; }
#lm-modal:not([open]) { display: none; }
#lm-modal[open] { display: flex; flex-direction: column; }
#lm-modal::backdrop { background: rgba(0, 0, 0, 0.7); }
#lm-sub-overlay { background: transparent; border: none; padding: 0; margin: auto;
  overflow: visible; }
#lm-sub-overlay:not([open]) { display: none; }
#lm-sub-overlay[open] { display: flex; align-items: center; justify-content: center; }
#lm-sub-overlay::backdrop { background: rgba(0,0,0,0.6); }
#lm-sub-card { background: #1c1c1e; width: 85vw; max-width: 340px; border-radius: 16px;
  padding: 8px 0; box-shadow: 0 10px 30px rgba(0,0,0,0.5); font-family: ${FONT_FAMILY};
  color: #fff; }
.lm-sub-item { display: flex; align-items: center; padding: 12px 20px; cursor: pointer; }
.lm-sub-item .lm-text-title { font-size: 15px; margin: 0; flex: 1; }
.lm-sub-item .lm-icon { color: #fff; width: 24px; height: 24px; margin-right: 16px; }
`;

  // Built from elements rather than markup, so pages that only accept trusted markup take it.
  const element = (name, attributes = {}, ...children) => {
    const node = document.createElement(name);
    for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
    node.append(...children);
    return node;
  };

  const drawing = (icon) => {
    const svg = document.createElementNS(SVG_NS, 'svg');
    svg.setAttribute('viewBox', '0 0 24 24');
    svg.setAttribute('fill', 'none');
    svg.setAttribute('stroke', icon.stroke || 'currentColor');
    svg.setAttribute('stroke-width', String(icon.strokeWidth || 2));
    for (const [name, attributes] of icon.shapes) {
      const shape = document.createElementNS(SVG_NS, name);
      for (const [key, value] of Object.entries(attributes)) shape.setAttribute(key, String(value));
      svg.appendChild(shape);
    }
    return svg;
  };

  const shellBridge = () => {
    const shell = window.__LUMERA_SHELL__;
    return shell && typeof shell.invoke === 'function' ? shell : null;
  };

  // Invokes a command; a call that throws at once counts as a failed call.
  const invoke = (bridge, command, args) => {
    try {
      return Promise.resolve(bridge.invoke(command, args));
    } catch (error) {
      return Promise.reject(error);
    }
  };

  let currentSettings = {};
  // Whether what the shell holds is known. When the bridge is there but the settings could not
  // be loaded, saving the panel's few known keys would replace the whole stored file and drop
  // every other value in it, so switch changes then stay in memory only.
  let settingsKnown = true;
  let host = null;
  let mainDialog = null;
  let subDialog = null;
  let applyButton = null;
  let pendingDrawing = null;

  const isPlainObject = (value) =>
    value !== null && typeof value === 'object' && !Array.isArray(value);

  const loadSettings = async () => {
    const bridge = shellBridge();
    if (bridge === null) return { settings: {}, known: true };
    try {
      const parsed = JSON.parse(await invoke(bridge, 'get_settings', {}));
      if (isPlainObject(parsed)) return { settings: parsed, known: true };
    } catch (error) {
      // A refused call or text that is not JSON: shown as defaults, below.
    }
    return { settings: {}, known: false };
  };

  // True when the change may go on to its effects: saved, or nothing to save to.
  const saveSettings = async () => {
    const bridge = shellBridge();
    if (bridge === null) return true;
    if (!settingsKnown) return false;
    try {
      await invoke(bridge, 'save_settings', { settings: JSON.stringify(currentSettings) });
      return true;
    } catch (error) {
      return false;
    }
  };

  const isOn = (key) =>
    Object.prototype.hasOwnProperty.call(currentSettings, key)
      ? Boolean(currentSettings[key])
      : SHOWN_DEFAULTS[key] === true;

  const setSwitch = (toggle, on) => {
    toggle.classList.toggle('on', on);
    toggle.firstElementChild.replaceChildren(...(on ? [drawing(CHECK_MARK)] : []));
  };

  const buildSwitch = (key) => {
    const toggle = element('div', { class: 'lm-toggle', 'data-id': key }, element('div', { class: 'lm-thumb' }));
    setSwitch(toggle, isOn(key));
    return toggle;
  };

  const buildIcon = (icon) => element('div', { class: 'lm-icon' }, drawing(icon));

  const buildMainRow = (row) => {
    const text = element('div', { class: 'lm-text' }, element('div', { class: 'lm-text-title' }, row.title));
    if (row.sub) text.appendChild(element('div', { class: 'lm-text-sub' }, row.sub));
    const right =
      row.key !== undefined
        ? buildSwitch(row.key)
        : element('div', { class: 'lm-arrow' }, drawing(SVG_ICONS.chevronRight));
    const attributes = row.id !== undefined ? { class: 'lm-item', id: row.id } : { class: 'lm-item' };
    return element('div', attributes, buildIcon(row.icon), text, right);
  };

  const buildFilterRow = (row) =>
    element(
      'div',
      { class: 'lm-sub-item' },
      buildIcon(row.icon),
      element('div', { class: 'lm-text-title' }, row.title),
      buildSwitch(row.key),
    );

  const versionText = () => {
    const version = window._LUMERA_VERSION;
    return version ? String(version) : 'unknown';
  };

  const buildMainDialog = () => {
    applyButton = element(
      'div',
      {
        class: 'lm-item',
        id: 'btn-apply',
        style:
          'justify-content: center; margin-top: 16px; background: #0a84ff; color: #fff; ' +
          'font-weight: 600;',
      },
      'Apply & Reload',
    );
    const footer = element(
      'div',
      { style: 'text-align: center; margin-top: 20px; font-size: 13px; color: #8e8e93;' },
      'Made by ',
      element(
        'a',
        { id: 'btn-orlen', style: 'color: #0a84ff; text-decoration: none; cursor: pointer;' },
        'orlen',
      ),
      ` \u2022 v${versionText()}`,
    );
    const header = element(
      'div',
      { class: 'lm-header' },
      element('div', { class: 'lm-back', id: 'lm-close' }, drawing(SVG_ICONS.back)),
      element('div', { class: 'lm-title' }, 'Lumera settings'),
    );
    const list = element('div', { class: 'lm-list' }, ...MAIN_ROWS.map(buildMainRow), applyButton, footer);
    return element('dialog', { id: 'lm-modal' }, header, list);
  };

  const buildFilterDialog = () =>
    element(
      'dialog',
      { id: 'lm-sub-overlay' },
      element('div', { id: 'lm-sub-card' }, ...FILTER_ROWS.map(buildFilterRow)),
    );

  const markRestartNeeded = () => {
    applyButton.style.background = '#ff3b30';
    applyButton.textContent = 'Restart App to Apply';
  };

  const flipSwitch = async (toggle) => {
    const on = !toggle.classList.contains('on');
    setSwitch(toggle, on);
    const key = toggle.dataset.id;
    currentSettings[key] = on;
    if (!(await saveSettings())) return;
    if (key !== 'unlock_resize') {
      markRestartNeeded();
      return;
    }
    const bridge = shellBridge();
    if (bridge !== null) invoke(bridge, 'set_resizable', { resizable: on }).catch(() => {});
  };

  const openDevtools = () => {
    const bridge = shellBridge();
    if (bridge === null) {
      alert('Developer tools are not available: the shell\'s script bridge was not found.');
      return;
    }
    invoke(bridge, 'open_devtools', {}).catch((error) => alert('DevTools error: ' + error));
  };

  const handleClick = (event) => {
    const target = event.target;
    if (!(target instanceof Element)) return;
    const toggle = target.closest('.lm-toggle');
    if (toggle !== null) {
      event.stopPropagation();
      flipSwitch(toggle);
      return;
    }
    const filterRow = target.closest('.lm-sub-item');
    if (filterRow !== null) {
      filterRow.querySelector('.lm-toggle').click();
      return;
    }
    if (target.closest('#lm-close') !== null) mainDialog.close();
    if (target.closest('#open-sub') !== null) subDialog.showModal();
    if (target.closest('#btn-website') !== null) window.location.href = PRODUCT_WEBSITE;
    if (target.closest('#btn-whatsapp') !== null) window.location.href = SHARE_ADDRESS;
    if (target.closest('#btn-orlen') !== null) window.location.href = AUTHOR_PAGE;
    if (target.closest('#btn-devtools') !== null) openDevtools();
    if (target.closest('#btn-apply') !== null) window.location.reload();
    if (target === subDialog) subDialog.close();
  };

  const renderUI = async () => {
    const loaded = await loadSettings();
    currentSettings = loaded.settings;
    settingsKnown = loaded.known;

    const newHost = element('div', { id: 'lm-settings-host' });
    for (const type of SHIELDED_EVENTS) {
      newHost.addEventListener(type, (event) => event.stopPropagation());
    }
    document.documentElement.appendChild(newHost);
    const shadow = newHost.attachShadow({ mode: 'closed' });
    mainDialog = buildMainDialog();
    subDialog = buildFilterDialog();
    shadow.append(element('style', {}, STYLESHEET), mainDialog, subDialog);
    shadow.addEventListener('click', handleClick);
    host = newHost;
  };

  // Calls that arrive while the panel is being drawn wait for the same drawing.
  const ensureDrawn = () => {
    if (host !== null && host.isConnected) return Promise.resolve();
    if (pendingDrawing === null) {
      pendingDrawing = renderUI().finally(() => {
        pendingDrawing = null;
      });
    }
    return pendingDrawing;
  };

  const onSettingsToggle = async () => {
    await ensureDrawn();
    if (mainDialog.open) {
      mainDialog.close();
    } else {
      mainDialog.showModal();
    }
  };

  window.SettingsBridge = { onSettingsToggle };
})();
