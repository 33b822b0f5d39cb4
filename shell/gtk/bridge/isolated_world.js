// The bridge's relay in its isolated world of the top-level document, which no page script and
// no frame can reach. It takes the calls that the page's `window.__LUMERA_SHELL__` posts and
// answers them with window messages.
//
// Ordinary calls go to the native script-message handler. A call with a streamed argument goes
// as requests to the program's own address scheme: "open" with the call's other arguments, one
// "piece" per slice of the argument's UTF-8 bytes, each sent once the one before is written, and
// "close", answered with the command's answer. Every request starts with the window's secret,
// which the program gives only to this world; the address scheme refuses any request without it.
//
// The streamed argument itself comes from the page's world as the detail of two synchronous
// window events, the call's number and then the text, just before the call's message arrives.
// Each piece is encoded into one buffer that every piece of every call reuses: fresh memory for
// each piece would cost more than the encoding itself.
//
// The program calls this function with {secret, endpoint}.
((config) => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.lumeraBridge;
  if (!handler) return;
  // The engine copies each request's body whole on the program's main thread before the
  // program sees it: pieces of 1 MiB keep that to a few milliseconds, and the requests are still
  // few enough that their own cost does not count.
  const PIECE = 1 << 20;
  const HAND_OVER_CALL = 'lumera-bridge-argument-call';
  const HAND_OVER_TEXT = 'lumera-bridge-argument-text';
  const encoder = new TextEncoder();
  const handedOver = new Map();
  let handingOver = null;
  let pieceBuffer = null;
  let pieceBufferBusy = false;

  window.addEventListener(HAND_OVER_CALL, (event) => {
    handingOver = typeof event.detail === 'number' ? event.detail : null;
  });
  window.addEventListener(HAND_OVER_TEXT, (event) => {
    if (handingOver !== null && typeof event.detail === 'string') handedOver.set(handingOver, event.detail);
    handingOver = null;
  });

  const answer = (id, ok, payload) => window.postMessage(
    ok ? { lumeraBridge: 'answer', id, ok, value: payload } : { lumeraBridge: 'answer', id, ok, error: payload }, '*');

  const send = async (step, body) => {
    const response = await fetch(config.endpoint + step, {
      method: 'POST', body, cache: 'no-store', credentials: 'omit', referrerPolicy: 'no-referrer',
    });
    const reply = await response.json();
    if (!reply.ok) throw new Error(reply.error);
    return reply.value;
  };

  const head = (header) => encoder.encode(`${config.secret}\n${JSON.stringify(header)}\n`);

  const post = (step, header) => send(step, head(header));

  // Sends `text` as pieces of at most PIECE bytes, each after the same head, from `buffer`. A
  // piece never ends between the two halves of a surrogate pair, which would not survive the
  // encoding; encodeInto stops before a character that does not fit and says how far it read.
  const sendPieces = async (transfer, text, buffer) => {
    const start = head({ transfer });
    buffer.set(start);
    const room = buffer.subarray(start.length);
    for (let offset = 0; offset < text.length;) {
      let end = Math.min(text.length, offset + PIECE);
      const last = text.charCodeAt(end - 1);
      if (end < text.length && last >= 0xd800 && last <= 0xdbff) end -= 1;
      const { read, written } = encoder.encodeInto(text.substring(offset, end), room);
      await send('piece', buffer.subarray(0, start.length + written));
      offset += read;
    }
  };

  const stream = async (message) => {
    const text = handedOver.get(message.id);
    handedOver.delete(message.id);
    if (typeof text !== 'string') throw new Error('the call\'s argument did not arrive');
    const transfer = await post('open', { command: message.command, args: message.args, streamed: message.streamed });
    // Calls at once are rare; one that finds the buffer in use gets its own.
    const shared = !pieceBufferBusy;
    if (shared && !pieceBuffer) pieceBuffer = new Uint8Array(PIECE + 1024);
    const buffer = shared ? pieceBuffer : new Uint8Array(PIECE + 1024);
    if (shared) pieceBufferBusy = true;
    try {
      await sendPieces(transfer, text, buffer);
    } catch (error) {
      post('abort', { transfer }).catch(() => {});
      throw error;
    } finally {
      if (shared) pieceBufferBusy = false;
    }
    return post('close', { transfer });
  };

  window.addEventListener('message', (event) => {
    const message = event.data;
    if (event.source !== window || !message || message.lumeraBridge !== 'call') return;
    const call = typeof message.streamed === 'string'
      ? stream(message)
      : handler.postMessage({ command: message.command, args: message.args });
    call.then(
      (value) => answer(message.id, true, String(value)),
      (error) => answer(message.id, false, String(error && error.message !== undefined ? error.message : error)));
  });
})
