// Drives the download benchmark from inside the page. It builds a random payload of the size
// that /__bench/config.json asks for, turns it into a data URL the way the page scripts do
// (a Blob read by FileReader), reports "ready" with the payload's SHA-256, and then carries out
// one order at a time: the runner writes /__bench/step-<n>.json once it has taken its
// measurements of the program, and the page answers each order with a "result" report.
(() => {
  const report = (body) =>
    fetch("/__lumera/report", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });

  const fetchJson = async (path) => {
    const response = await fetch(path, { cache: "no-store" });
    return response.ok ? response.json() : null;
  };

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  const hex = (buffer) =>
    Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, "0")).join("");

  // getRandomValues fills at most 65,536 bytes per call.
  const randomBytes = (length) => {
    const bytes = new Uint8Array(length);
    for (let offset = 0; offset < length; offset += 65536) {
      crypto.getRandomValues(bytes.subarray(offset, Math.min(offset + 65536, length)));
    }
    return bytes;
  };

  const readAsDataUrl = (blob) =>
    new Promise((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result);
      reader.onerror = () => reject(reader.error);
      reader.readAsDataURL(blob);
    });

  const timed = (work) => {
    const start = performance.now();
    const value = work();
    return [value, performance.now() - start];
  };

  // A window message to the page itself, timed from posting until it is delivered: the
  // structured clone that carries the bridge's requests from the page to the bridge's world.
  const timeWindowMessage = (text) =>
    new Promise((resolve) => {
      const tag = "__lumeraBench:";
      const start = performance.now();
      const listener = (event) => {
        if (event.source !== window || typeof event.data !== "string" || !event.data.startsWith(tag)) return;
        window.removeEventListener("message", listener);
        resolve(performance.now() - start);
      };
      window.addEventListener("message", listener);
      window.postMessage(tag + text, "*");
    });

  // The JavaScript work of one bridge call, repeated here on the benchmark's own copy of the
  // call: the page's JSON of the arguments, the request around it, the bridge world's reading
  // of the request and the message it hands to the native side. The same engine runs both
  // worlds, so these times stand for the page's share of a call.
  const measureJsonWork = async (dataUrl, mimeType) => {
    const [argsText, stringifyArgs] = timed(() => JSON.stringify({ base64Data: dataUrl, mimeType }));
    const [request, stringifyRequest] = timed(() =>
      JSON.stringify({ kind: "call", id: 0, command: "download_base64", args: argsText }));
    const windowMessage = await timeWindowMessage(request);
    const [parsed, parseRequest] = timed(() => JSON.parse(request));
    const [, stringifyMessage] = timed(() =>
      JSON.stringify({ command: parsed.command, args: parsed.args }).length);
    return { stringifyArgs, stringifyRequest, windowMessage, parseRequest, stringifyMessage };
  };

  // The same data URL with its first payload character replaced by one outside the Base64
  // alphabet: the same length through the bridge, refused by the decoder.
  const undecodable = (dataUrl) => {
    const comma = dataUrl.indexOf(",");
    const text = dataUrl.slice(0, comma + 1) + "!" + dataUrl.slice(comma + 2);
    // Searching the text makes the engine join the two halves now, not inside the timed call.
    text.lastIndexOf("=");
    return text;
  };

  // The start is also given as wall-clock milliseconds since 1970, to line the call up with
  // timestamps taken outside the page.
  const invoke = async (base64Data, mimeType) => {
    const start = performance.now();
    const startedAt = performance.timeOrigin + start;
    try {
      const answer = await window.__LUMERA_SHELL__.invoke("download_base64", { base64Data, mimeType });
      return { ms: performance.now() - start, startedAt, answer: answer === undefined ? "undefined" : answer };
    } catch (error) {
      return { ms: performance.now() - start, startedAt, error: String(error) };
    }
  };

  const run = async () => {
    const config = await fetchJson("/__bench/config.json");
    if (!config) throw new Error("no /__bench/config.json");
    if (!window.__LUMERA_SHELL__) throw new Error("the page has no window.__LUMERA_SHELL__");
    const mimeType = config.mimeType;

    const prepareStart = performance.now();
    let bytes = randomBytes(config.bytes);
    const sha256 = hex(await crypto.subtle.digest("SHA-256", bytes));
    const blob = new Blob([bytes], { type: mimeType });
    bytes = null;
    const dataUrl = await readAsDataUrl(blob);
    const prepareMs = performance.now() - prepareStart;
    const jsonWork = config.measureJsonWork ? await measureJsonWork(dataUrl, mimeType) : null;

    await report({
      kind: "ready",
      bytes: blob.size,
      dataUrlLength: dataUrl.length,
      sha256,
      prepareMs,
      jsonWork,
    });

    for (let step = 1; ; step += 1) {
      let order = null;
      while (!(order = await fetchJson(`/__bench/step-${step}.json`))) await sleep(20);
      if (order.action === "done") return;
      const data = order.action === "save" ? dataUrl : undecodable(dataUrl);
      const outcome = await invoke(data, mimeType);
      await report({ kind: "result", step, action: order.action, ...outcome });
    }
  };

  window.addEventListener("load", () => {
    run().catch((error) => report({ kind: "failed", error: String((error && error.stack) || error) }));
  });
})();
