#pragma once

#include <string_view>

namespace lumera::gtk {

// The page bridge is split over two script worlds of the top-level frame. The native message
// handler exists only in an isolated world that no frame's page code can reach, so a frame or
// a foreign iframe cannot post to it; the main world gets only `window.__LUMERA_SHELL__`, which
// relays calls to the isolated world through window messages that only the window itself can
// have sent. Calls cross the worlds as structured clones, so a large argument (a whole video as
// a data URL) is not turned into JSON text and parsed again on the way; answers are JSON text.

inline constexpr std::string_view kBridgeWorld = "lumera-bridge";
inline constexpr std::string_view kBridgeHandler = "lumeraBridge";

inline constexpr std::string_view kMainWorldBridgeScript = R"JS((() => {
  const pending = new Map();
  let nextId = 1;
  window.addEventListener('message', (event) => {
    const message = event.data;
    if (event.source !== window || !message || message.lumeraBridge !== 'answer') return;
    const call = pending.get(message.id);
    if (!call) return;
    pending.delete(message.id);
    if (message.ok) call.resolve(JSON.parse(message.value));
    else call.reject(String(message.error));
  });
  const invoke = (command, args) => new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    try {
      window.postMessage({ lumeraBridge: 'call', id, command: String(command), args: args === undefined ? {} : args }, '*');
    } catch (e) {
      pending.delete(id);
      reject(String(e));
    }
  });
  Object.defineProperty(window, '__LUMERA_SHELL__', {
    value: Object.freeze({ invoke }), writable: false, enumerable: false, configurable: false,
  });
})();)JS";

inline constexpr std::string_view kIsolatedWorldBridgeScript = R"JS((() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.lumeraBridge;
  if (!handler) return;
  const answer = (id, ok, payload) => window.postMessage(
    ok ? { lumeraBridge: 'answer', id, ok, value: payload } : { lumeraBridge: 'answer', id, ok, error: payload }, '*');
  window.addEventListener('message', (event) => {
    const message = event.data;
    if (event.source !== window || !message || message.lumeraBridge !== 'call') return;
    handler.postMessage({ command: message.command, args: message.args }).then(
      (value) => answer(message.id, true, String(value)),
      (error) => answer(message.id, false, String(error && error.message !== undefined ? error.message : error)));
  });
})();)JS";

}  // namespace lumera::gtk
