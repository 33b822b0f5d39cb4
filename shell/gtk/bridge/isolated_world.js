// The bridge's relay in its isolated world of the top-level document, which no page script and
// no frame can reach. It takes the calls that the page's `window.__LUMERA_SHELL__` posts and
// answers them with window messages.
//
// Ordinary calls go to the native script-message handler. A call with a streamed argument goes
// as requests to the program's own address scheme: "open" with the call's other arguments, one
// "piece" per slice of the argument's bytes, each sent once the one before is written, and
// "close", answered with the command's answer. Every request starts with the window's secret,
// which the program gives only to this world; the address scheme refuses any request without it.
//
// The program calls this function with {secret, endpoint}.
((config) => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.lumeraBridge;
  if (!handler) return;
  const PIECE = 4 << 20;
  const encoder = new TextEncoder();

  const answer = (id, ok, payload) => window.postMessage(
    ok ? { lumeraBridge: 'answer', id, ok, value: payload } : { lumeraBridge: 'answer', id, ok, error: payload }, '*');

  const post = async (step, header, bytes) => {
    const head = encoder.encode(`${config.secret}\n${JSON.stringify(header)}\n`);
    const body = new Uint8Array(head.length + (bytes ? bytes.length : 0));
    body.set(head);
    if (bytes) body.set(bytes, head.length);
    const response = await fetch(config.endpoint + step, {
      method: 'POST', body, cache: 'no-store', credentials: 'omit', referrerPolicy: 'no-referrer',
    });
    const reply = await response.json();
    if (!reply.ok) throw new Error(reply.error);
    return reply.value;
  };

  const stream = async (message) => {
    const { key, bytes } = message.streamed;
    const transfer = await post('open', { command: message.command, args: message.args, streamed: key });
    try {
      for (let offset = 0; offset < bytes.length; offset += PIECE) {
        await post('piece', { transfer }, bytes.subarray(offset, offset + PIECE));
      }
    } catch (error) {
      post('abort', { transfer }).catch(() => {});
      throw error;
    }
    return post('close', { transfer });
  };

  window.addEventListener('message', (event) => {
    const message = event.data;
    if (event.source !== window || !message || message.lumeraBridge !== 'call') return;
    const call = message.streamed
      ? stream(message)
      : handler.postMessage({ command: message.command, args: message.args });
    call.then(
      (value) => answer(message.id, true, String(value)),
      (error) => answer(message.id, false, String(error && error.message !== undefined ? error.message : error)));
  });
})
