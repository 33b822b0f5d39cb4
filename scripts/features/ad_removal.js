// Ad removal: hides sponsored posts and posts labelled as AI content, and replaces sponsored or
// AI-labelled reels by a blocked-content card that the reel player scrolls past by itself. The
// desktop site marks sponsored items in its markup; the mobile site only shows a label, in the
// user's language, so there the label texts are read.
(function setUpAdRemoval() {
  const setUpDesktopBranch = () => {
    const DESKTOP_SELECTOR = 'div.sponsored_ad, article[data-ft*="sponsored_ad"]';
    const DESKTOP_HIDE_TEXT =
      'height:0.1px!important;margin:0!important;padding:0!important;opacity:0!important;' +
      'overflow:hidden!important;';
    const hide = (element) => {
      element.style.cssText += DESKTOP_HIDE_TEXT;
    };

    document.querySelectorAll(DESKTOP_SELECTOR).forEach(hide);
    const observer = new MutationObserver((records) => {
      for (const record of records) {
        for (const node of record.addedNodes) {
          if (!(node instanceof HTMLElement)) continue;
          if (node.matches(DESKTOP_SELECTOR)) {
            hide(node);
          } else {
            node.querySelectorAll(DESKTOP_SELECTOR).forEach(hide);
          }
        }
      }
    });
    observer.observe(document.body, { childList: true, subtree: true });
  };

  const setUpMobileBranch = () => {
    const FEED_HIDE_TEXT =
      'height:0.1px!important;margin:0!important;padding:0!important;opacity:0!important;' +
      'overflow:hidden!important;display:none!important;';
    // The icon-font glyph that the mobile site puts after the sponsored label of a feed post.
    const specialChar = '\u{F078B}';
    const sponsoredTexts = [
    'Sponsored',
    'Ad',
    'Gesponsert',
    'Sponsorlu',
    'Sponsorowane',
    'Ispoonsara godhameera',
    'Geborg',
    'Bersponsor',
    'Ditaja',
    'Disponsori',
    'Giisponsoran',
    'Sponzorováno',
    'Sponsoreret',
    'Publicidad',
    'May Sponsor',
    'Sponsorisée',
    'Sponsorisé',
    'Oipytyvôva',
    'Ɗaukar Nayin',
    'Sponzorirano',
    'Uterwa inkunga',
    'Sponsorizzato',
    'Imedhaminiwa',
    'Hirdetés',
    'Misy Mpiantoka',
    'Gesponsord',
    'Sponset',
    'Patrocinado',
    'Sponsorizat',
    'Sponzorované',
    'Sponsoroitu',
    'Sponsrat',
    'Được tài trợ',
    'Χορηγούμενη',
    'Спонсорирано',
    'Спонзорирано',
    'Ивээн тэтгэсэн',
    'Реклама',
    'Спонзорисано',
    'במימון',
    'سپانسرڈ',
    'دارای پشتیبانی مالی',
    'ስፖንሰር የተደረገ',
    'प्रायोजित',
    'ተደረገ',
    'प',
    'স্পনসর্ড',
    'ਪ੍ਰਯੋਜਿਤ',
    'પ્રાયોજિત',
    'ପ୍ରାୟୋଜିତ',
    'செய்யப்பட்ட',
    'చేయబడినది',
    'ಪ್ರಾಯೋಜಿಸಲಾಗಿದೆ',
    'ചെയ്\u200Cതത്',
    'ලද',
    'ကြော်ငြာ',
    'ឧបត្ថម្ភ',
    '광고',
    '贊助',
    '赞助内容',
    '広告',
    'സ്\u200Cപോൺസർ ചെയ്\u200Cതത്',
    'Anzeige',
    'Peye',
    'Oglas',
    ];
    // Unanchored and without the Unicode flag: a label followed by the glyph anywhere in a text.
    const sponsoredRegex = new RegExp('(' + sponsoredTexts.join('|') + ')\\s*' + specialChar, 'i');
    const INVISIBLE = /[\u200B-\u200F\uFEFF]/g;
    const AI_LABELS = ['ai content', 'ai info', 'ai label'];
    const POST_SELECTOR =
      'article, [role="article"], [data-tracking-duration-id], [aria-posinset], [data-ft]';
    const REACTION_SELECTOR =
      '[aria-label*="Like" i], [aria-label*="Comment" i], [aria-label*="Share" i], ' +
      '[role="button"][aria-label*="reaction" i]';
    const LABEL_SPANS = '.native-text > span, .native-text span';
    const REEL_SELECTOR = 'div.vertically-snappable';
    const REEL_CANDIDATES = 'span, div[role="button"], [aria-label]';
    const HIDDEN = 'true';

    // The reel word test: a text equal to a label, or holding it between word boundaries of
    // the non-Unicode dialect (ASCII letters, digits and underscore count as word characters).
    // One alternation tries every label at each position, which gives the same answer as
    // testing the labels one by one.
    // The labels are cleaned like the texts they are compared with: two Malayalam labels hold
    // U+200C, which the texts lose.
    const sponsoredWords = sponsoredTexts.map((text) => text.replace(INVISIBLE, '').toLowerCase());
    const sponsoredWordSet = new Set(sponsoredWords);
    const escapePattern = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    const sponsoredWordRegex = new RegExp(
      '\\b(?:' + sponsoredWords.map(escapePattern).join('|') + ')\\b',
      'i',
    );

    const isAiContent = (text) =>
      AI_LABELS.includes((text || '').replace(INVISIBLE, '').trim().toLowerCase());

    const containsSponsoredText = (text) => {
      if (!text) return false;
      const cleaned = text.replace(INVISIBLE, '').toLowerCase().trim();
      if (cleaned === '') return false;
      return sponsoredWordSet.has(cleaned) || sponsoredWordRegex.test(cleaned);
    };

    // The label pattern needs the glyph, so a text without it is settled by a plain search.
    const isFeedLabelHit = (text) =>
      (text.includes(specialChar) && sponsoredRegex.test(text)) || isAiContent(text);

    // Walks up from the label to the element that encloses the post's reaction buttons;
    // without one, the outermost MContainer below the body stands for the post.
    const findPostByWalk = (span) => {
      let fallback = null;
      for (let element = span; element !== null && element !== document.body;
        element = element.parentElement) {
        if (element.querySelector(REACTION_SELECTOR) !== null) return element;
        if (element.getAttribute('data-mcomponent') === 'MContainer') fallback = element;
      }
      return fallback;
    };

    // The feed pass acts as if it went through every label span of the document, but it only
    // looks at the spans for which the outcome can differ from the last pass: the spans that
    // were hits then (kept below), the spans added since, the spans whose text has changed and
    // those below an element whose class has changed. Any other span was no hit at the last
    // pass and its text is the same, so it is still none. A hit inside an element of the post
    // selector is looked at again only after an attribute that decides posts or marks has
    // changed somewhere; a hit whose post was found by the walk, or not at all, is looked at on
    // every pass, since any added or removed element may change the walk.
    const hitsInPosts = new Set();
    const otherHits = new Set();
    const changedSpans = new Set();
    const addedRoots = new Set();
    const ownMarks = new Set();
    let postAttributeChanged = false;
    const ELEMENT_NODE = 1;
    const POST_ATTRIBUTES = [
      'role',
      'data-tracking-duration-id',
      'aria-posinset',
      'data-ft',
      'aria-label',
      'data-mcomponent',
      'data-ad-hidden',
    ];

    const noteSpansAround = (node) => {
      const start = node.nodeType === ELEMENT_NODE ? node : node.parentElement;
      for (let span = start && start.closest('span'); span !== null;
        span = span.parentElement && span.parentElement.closest('span')) {
        changedSpans.add(span);
      }
    };

    const noteChange = (record) => {
      if (record.type === 'attributes') {
        if (record.attributeName === 'class') {
          if ((record.oldValue || '').toLowerCase().includes('native-text') ||
            record.target.matches('.native-text')) {
            addedRoots.add(record.target);
          }
        } else if (!(record.attributeName === 'data-ad-hidden' && ownMarks.has(record.target))) {
          postAttributeChanged = true;
        }
        return;
      }
      noteSpansAround(record.target);
      for (const node of record.addedNodes) {
        if (node.nodeType === ELEMENT_NODE) addedRoots.add(node);
      }
    };

    const changeTracker = new MutationObserver((records) => records.forEach(noteChange));
    // Notes the changes so far; the marks set since the last call are the pass's own.
    const catchUp = () => {
      changeTracker.takeRecords().forEach(noteChange);
      ownMarks.clear();
    };

    const lookAtSpan = (span) => {
      hitsInPosts.delete(span);
      otherHits.delete(span);
      if (span.getRootNode() !== document || !span.matches(LABEL_SPANS) ||
        !isFeedLabelHit(span.textContent)) {
        return;
      }
      const postBySelector = span.closest(POST_SELECTOR);
      (postBySelector !== null ? hitsInPosts : otherHits).add(span);
      const post = postBySelector || findPostByWalk(span);
      if (post === null || post.dataset.adHidden === HIDDEN) return;
      post.dataset.adHidden = HIDDEN;
      ownMarks.add(post);
      post.style.cssText += FEED_HIDE_TEXT;
    };

    const hideAllAds = () => {
      const spans = new Set(otherHits);
      for (const span of hitsInPosts) {
        if (postAttributeChanged) spans.add(span);
        else if (!span.isConnected) hitsInPosts.delete(span);
      }
      for (const span of changedSpans) spans.add(span);
      for (const root of addedRoots) {
        if (!root.isConnected) continue;
        if (root.matches(LABEL_SPANS)) spans.add(root);
        for (const span of root.querySelectorAll(LABEL_SPANS)) spans.add(span);
      }
      changedSpans.clear();
      addedRoots.clear();
      postAttributeChanged = false;
      spans.forEach(lookAtSpan);
    };

    const hideAllAdsAtStart = () => {
      document.querySelectorAll(LABEL_SPANS).forEach(lookAtSpan);
    };

    const CARD_TEXTS = {
      ad: { title: 'Ad Blocked', subtitle: 'Sponsored content was removed' },
      ai: { title: 'AI Slop Blocked', subtitle: 'AI content was removed' },
    };
    const SVG_NS = 'http://www.w3.org/2000/svg';

    const svgElement = (name, attributes) => {
      const element = document.createElementNS(SVG_NS, name);
      for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
      return element;
    };

    // Built from elements rather than markup, so pages that only accept trusted markup take it.
    const buildBlockedCard = (kind) => {
      const card = document.createElement('div');
      card.style.cssText =
        'display: flex; flex-direction: column; align-items: center; justify-content: center; ' +
        'height: 100%; width: 100%; background: #000000; color: gray; font-family: sans-serif;';
      const sign = svgElement('svg', {
        viewBox: '0 0 24 24',
        width: '64',
        height: '64',
        fill: 'none',
        stroke: '#d32f2f',
        'stroke-width': '2',
        'stroke-linecap': 'round',
        'stroke-linejoin': 'round',
        style: 'margin-bottom: 16px;',
      });
      sign.appendChild(svgElement('circle', { cx: '12', cy: '12', r: '10' }));
      sign.appendChild(svgElement('line', { x1: '4.93', y1: '4.93', x2: '19.07', y2: '19.07' }));
      const title = document.createElement('div');
      title.style.cssText = 'color: #d32f2f; font-size: 18px; font-weight: bold; margin-bottom: 8px;';
      title.textContent = CARD_TEXTS[kind].title;
      const subtitle = document.createElement('div');
      subtitle.style.cssText = 'font-size: 14px;';
      subtitle.textContent = CARD_TEXTS[kind].subtitle;
      card.append(sign, title, subtitle);
      return card;
    };

    // Once a blocked reel is more than half in view, the player moves on to the next reel
    // that is not blocked itself; each blocked reel does this at most once.
    const setupAutoScroll = (container) => {
      const observer = new IntersectionObserver(
        (entries) => {
          for (const entry of entries) {
            if (!entry.isIntersecting || !(entry.intersectionRatio > 0.5)) continue;
            let next = container.nextElementSibling;
            while (next !== null && next.dataset && next.dataset.adHidden === HIDDEN) {
              next = next.nextElementSibling;
            }
            if (next !== null) {
              setTimeout(() => {
                next.scrollIntoView({ behavior: 'smooth', block: 'center', inline: 'nearest' });
                setTimeout(() => window.scrollBy({ top: 100, behavior: 'smooth' }), 200);
              }, 100);
            }
            observer.disconnect();
            return;
          }
        },
        { threshold: 0.5 },
      );
      observer.observe(container);
    };

    const silenceVideo = (video) => {
      try {
        video.pause();
        video.muted = true;
        video.removeAttribute('src');
        video.load();
      } catch (error) {
        // A video that refuses any of this is left as it is; the card covers it anyway.
      }
    };

    const blockReel = (container, kind) => {
      container.dataset.adHidden = HIDDEN;
      ownMarks.add(container);
      container.querySelectorAll('video').forEach(silenceVideo);
      container.replaceChildren(buildBlockedCard(kind));
      container.style.pointerEvents = 'none';
      if ('userSelect' in container.style) {
        container.style.userSelect = 'none';
      } else {
        container.style.webkitUserSelect = 'none';
      }
      setupAutoScroll(container);
    };

    const reelKind = (container) => {
      for (const candidate of container.querySelectorAll(REEL_CANDIDATES)) {
        const text = candidate.textContent || '';
        const label = candidate.getAttribute('aria-label') || '';
        if (containsSponsoredText(text) || containsSponsoredText(label)) return 'ad';
        if (isAiContent(text) || isAiContent(label)) return 'ai';
      }
      return null;
    };

    const removeReelAds = (root = document) => {
      for (const container of root.querySelectorAll(REEL_SELECTOR)) {
        if (container.dataset.adHidden === HIDDEN) continue;
        const kind = reelKind(container);
        if (kind !== null) blockReel(container, kind);
      }
    };

    changeTracker.observe(document, {
      childList: true,
      subtree: true,
      characterData: true,
      attributes: true,
      attributeOldValue: true,
      attributeFilter: ['class', ...POST_ATTRIBUTES],
    });
    hideAllAdsAtStart();
    removeReelAds(document);
    catchUp();

    const masterObserver = new MutationObserver((records) => {
      catchUp();
      let addedElement = false;
      const reelRoots = new Set();
      for (const record of records) {
        for (const node of record.addedNodes) {
          if (!(node instanceof HTMLElement)) continue;
          addedElement = true;
          if (node.matches(REEL_SELECTOR)) {
            reelRoots.add(node.parentNode || document);
          } else if (node.querySelector(REEL_SELECTOR) !== null) {
            reelRoots.add(node);
          }
        }
      }
      if (addedElement) hideAllAds();
      for (const root of reelRoots) removeReelAds(root);
      catchUp();
    });
    masterObserver.observe(document.body, { childList: true, subtree: true });
  };

  if (window.isDesktopMode()) {
    setUpDesktopBranch();
  } else {
    setUpMobileBranch();
  }
})();
