// Telemetry request blocking: requests to the site's logging endpoints are answered inside the
// page and never sent; every other request goes through unchanged. It is installed before the
// site's own scripts run, so the site only ever sees the wrapped functions.
try {
  const blockRegex =
    /lite_error_logs|weblite_load_logging|weblite_resources_timing_logging|weblite_app_logging/;
  // A Request carries its address in `url`; anything else (a string, a URL) is read as text.
  const getUrlStr = (input) => {
    if (input && typeof input === 'object' && input.url) return input.url;
    return input ? String(input) : '';
  };

  const originalFetch = window.fetch;
  window.fetch = function (...args) {
    if (args.length > 0 && blockRegex.test(getUrlStr(args[0]))) {
      return Promise.resolve(new Response('{}', { status: 200 }));
    }
    return originalFetch.apply(this, args);
  };

  const xhrPrototype = XMLHttpRequest.prototype;
  const originalOpen = xhrPrototype.open;
  xhrPrototype.open = function (...args) {
    this._url = getUrlStr(args[1]);
    return originalOpen.apply(this, args);
  };
  // A blocked request stays opened and unsent, so none of its events ever fires.
  const originalSend = xhrPrototype.send;
  xhrPrototype.send = function (...args) {
    if (this._url && blockRegex.test(this._url)) return undefined;
    return originalSend.apply(this, args);
  };

  const originalSendBeacon = navigator.sendBeacon;
  if (originalSendBeacon) {
    navigator.sendBeacon = function (...args) {
      if (blockRegex.test(getUrlStr(args[0]))) return true;
      return originalSendBeacon.apply(this, args);
    };
  }
} catch (error) {
  console.error('Early Adblock Error:', error);
}
