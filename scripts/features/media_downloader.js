// Media downloader: a round floating button while a story, highlight, reel, video or photo is on
// show. A click fetches the media on show with the page's own fetch and sends it to the program
// as a data URL; the program saves it in the Downloads folder.
(function setUpMediaDownloader() {
  const CONFIG = { buttonZIndex: 999999 };
  const BUTTON_ID = 'lumera-global-downloader';
  const MEDIA_MARKER = '@MEDIA_CDN_MARKER@';
  const MEDIA_DOMAINS = ['@MEDIA_CDN_DOMAIN@', '@ATTACHMENT_CDN_DOMAIN@'];
  const OVERLAY = 'div.x1ey2m1c.x9f619.xds687c.x17qophe.x10l6tqk.x13vifvy[role="presentation"]';
  const MARKED_IMAGE = `img[src*="${MEDIA_MARKER}"]`;
  const SELECTORS = {
    mediaElements: [
      'div[role="dialog"] video:not([hidden])',
      `div[role="dialog"] ${MARKED_IMAGE}:not([width="16"]):not([hidden])`,
      `${OVERLAY} video`,
      `${OVERLAY} ${MARKED_IMAGE}`,
      'div[data-pagelet="Story"] video',
      'div[aria-label*="reel"] video',
      `div[data-pagelet="ProfilePhoto"] ${MARKED_IMAGE}`,
    ],
    containers: [
      'div[role="dialog"]',
      'div[data-pagelet="Story"]',
      'div[aria-label*="story"]',
      '.story-viewer',
      '.story_viewer',
      OVERLAY,
      'div[data-pagelet="ProfilePhoto"]',
      'div[aria-label*="photo"]',
      'div[data-pagelet*="ProfileAppSection"]',
    ],
    storyIndicators: [
      'div[data-sigil="story-viewer"]',
      'div[data-sigil="story-popup-header"]',
      'div[data-sigil="story-tray-item"]',
      '.story_body_container',
      '.story_viewer',
      '.story-container',
      'div[aria-label*="highlight"]',
      'div[aria-label*="Highlight"]',
      OVERLAY,
      'div[data-pagelet="ProfilePhoto"]',
    ],
  };
  const MEDIA_VIEW_ADDRESSES = ['/stories/', '/reel/', '/videos/', '/watch/?', '/photo', '/highlights/'];
  const FALLBACK_MEDIA = `video:not([hidden]), ${MARKED_IMAGE}:not([width="16"]):not([hidden])`;
  const ICON =
    'data:image/svg+xml;utf8,' +
    "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24' fill='none' " +
    "stroke='white' stroke-width='2' stroke-linecap='round' stroke-linejoin='round'>" +
    "<path d='M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4'/><polyline points='7 10 12 15 17 10'/>" +
    "<line x1='12' y1='15' x2='12' y2='3'/></svg>";

  let currentContentContainer = null;
  let updating = false;
  let lastAddress = location.href;

  const isElementVisible = (element) => {
    if (!element) return false;
    const box = element.getBoundingClientRect();
    const viewportHeight = window.innerHeight || document.documentElement.clientHeight;
    return box.top >= 0 && box.left >= 0 && box.bottom <= viewportHeight;
  };

  const hasSource = (element) => Boolean(element.src);

  const getCurrentMediaElement = () => {
    for (const selector of SELECTORS.mediaElements) {
      for (const element of document.querySelectorAll(selector)) {
        if (isElementVisible(element) && hasSource(element)) return element;
      }
    }
    for (const element of document.querySelectorAll(FALLBACK_MEDIA)) {
      const box = element.getBoundingClientRect();
      if (box.width > 150 && box.height > 150 && isElementVisible(element) && hasSource(element)) {
        return element;
      }
    }
    return null;
  };

  const findContentContainer = (element) => {
    for (const selector of SELECTORS.containers) {
      const container = element.closest(selector);
      if (container) return container;
    }
    return element.parentElement;
  };

  const isInStoryOrReelView = () =>
    MEDIA_VIEW_ADDRESSES.some((fragment) => location.href.includes(fragment)) ||
    SELECTORS.storyIndicators.some((selector) => document.querySelector(selector) !== null);

  const isFeedShowing = () => typeof window.isFeed === 'function' && Boolean(window.isFeed());

  const sendToProgram = (blob) => {
    const reader = new FileReader();
    reader.onloadend = () => {
      const shell = window.__LUMERA_SHELL__;
      if (!reader.result || !shell) return;
      shell.invoke('download_base64', {
        base64Data: reader.result,
        mimeType: blob.type || 'image/jpeg',
      }).catch(() => {});
    };
    reader.readAsDataURL(blob);
  };

  const downloadMedia = async (address) => {
    if (!address) return;
    try {
      const response = await fetch(address);
      sendToProgram(await response.blob());
    } catch (error) {
      console.error('Error downloading media:', error);
    }
  };

  // The address of a computed background image: the value inside a url() wrapper, without its
  // quotes, or the value itself when it is not one whole wrapper.
  const backgroundAddress = (value) => {
    const wrapped = /^url\((.*)\)$/.exec(value);
    return wrapped ? wrapped[1].replace(/^(["'])(.*)\1$/, '$2') : value;
  };

  const extractAndDownloadMedia = () => {
    const media = getCurrentMediaElement();
    if (media && media.src) return downloadMedia(media.src);
    const container = currentContentContainer || document.body;

    const video = Array.from(container.querySelectorAll('video:not([hidden])')).find(hasSource);
    if (video) return downloadMedia(video.src);

    let largest = null;
    let largestArea = 0;
    for (const image of container.querySelectorAll('img')) {
      if (!image.src || image.src.includes('data:image')) continue;
      const box = image.getBoundingClientRect();
      if (box.width < 100 || box.height < 100 || !isElementVisible(image)) continue;
      const area = box.width * box.height;
      if (largest === null || area > largestArea) {
        largest = image;
        largestArea = area;
      }
    }
    if (largest) return downloadMedia(largest.src);

    for (const element of container.querySelectorAll('*')) {
      const background = getComputedStyle(element).backgroundImage;
      if (background === 'none' || !MEDIA_DOMAINS.some((domain) => background.includes(domain))) continue;
      return downloadMedia(backgroundAddress(background));
    }
    return undefined;
  };

  const createDownloadButton = () => {
    const style = document.createElement('style');
    style.textContent = `
      #${BUTTON_ID} {
        position: fixed; top: 70px; right: 15px; width: 40px; height: 40px; border-radius: 50%;
        background-color: rgba(0, 0, 0, 0.75); color: white; z-index: ${CONFIG.buttonZIndex};
        border: 1px solid rgba(255, 255, 255, 0.2); display: none; align-items: center;
        justify-content: center; font-size: 20px; box-shadow: 0 4px 12px rgba(0,0,0,0.5);
        cursor: pointer; background-image: url("${ICON}"); background-repeat: no-repeat;
        background-position: center; background-size: 20px;
        transition: transform 0.2s, background-color 0.2s;
      }
      #${BUTTON_ID}.visible { display: flex !important; }
      #${BUTTON_ID}:hover { transform: scale(1.08); background-color: rgba(10, 132, 255, 0.85); }`;
    (document.head || document.documentElement).appendChild(style);

    const button = document.createElement('button');
    button.id = BUTTON_ID;
    button.setAttribute('aria-label', 'Download media');
    button.addEventListener('click', (event) => {
      event.stopPropagation();
      currentContentContainer = null;
      const media = getCurrentMediaElement();
      if (media) currentContentContainer = findContentContainer(media);
      extractAndDownloadMedia();
    });
    document.body.appendChild(button);
  };

  const updateButtonVisibility = () => {
    if (!document.getElementById(BUTTON_ID)) createDownloadButton();
    const button = document.getElementById(BUTTON_ID);
    // The feed probe stops at the feed glyph near the start of the document, while the media
    // view test looks through the whole document for each of its markers; both only read the
    // page, so the cheaper one is asked first.
    if (!isFeedShowing() && isInStoryOrReelView()) {
      const media = getCurrentMediaElement();
      if (media) {
        currentContentContainer = findContentContainer(media);
        button.classList.add('visible');
        return;
      }
      const overlay = document.querySelector(OVERLAY);
      const overlayMedia = overlay && overlay.querySelector(`video, ${MARKED_IMAGE}`);
      if (overlayMedia && isElementVisible(overlayMedia)) {
        currentContentContainer = overlay;
        button.classList.add('visible');
        return;
      }
    }
    button.classList.remove('visible');
    currentContentContainer = null;
  };

  const processPage = () => {
    if (updating) return;
    updating = true;
    try {
      updateButtonVisibility();
    } finally {
      updating = false;
    }
  };

  processPage();
  new MutationObserver(processPage).observe(document.body, { childList: true, subtree: true });
  setInterval(() => {
    if (location.href === lastAddress) return;
    lastAddress = location.href;
    processPage();
  }, 500);
})();
