// Lets an end-to-end test act inside a fixture page. Served by the fixture server on every
// host as /__lumera/driver.js. The page announces itself with a report of kind "page", then
// asks the server for the test's scripts one after another, runs each as the body of an async
// function and reports its outcome as a report of kind "result".
(function () {
  if (window.__lumeraDriverPage) return;
  const page = Math.random().toString(36).slice(2) + Date.now().toString(36);
  window.__lumeraDriverPage = page;
  const AsyncFunction = Object.getPrototypeOf(async function () {}).constructor;
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  // A beacon still goes out while the page has a navigation under way, when its fetches
  // fail; a fetch is the fallback for a beacon that the browser would not queue.
  const report = async (body) => {
    const text = JSON.stringify(body);
    if (navigator.sendBeacon && navigator.sendBeacon("/__lumera/report", text)) return;
    for (let attempt = 0; attempt < 20; attempt += 1) {
      try {
        const response = await fetch("/__lumera/report", { method: "POST", body: text });
        if (response.ok) return;
      } catch (error) {
        // Sent again below.
      }
      await pause(100);
    }
  };

  const describe = (thrown) =>
    thrown instanceof Error ? `${thrown.name}: ${thrown.message}` : String(thrown);

  const run = async (command) => {
    try {
      const value = await new AsyncFunction(command.script)();
      return { ok: true, value: value === undefined ? null : value };
    } catch (thrown) {
      return { ok: false, error: describe(thrown), errorType: typeof thrown };
    }
  };

  const serve = async () => {
    let done = 0;
    for (;;) {
      let command = null;
      try {
        const response = await fetch(`/__lumera/command?page=${page}&after=${done}`, {
          cache: "no-store",
        });
        if (response.status === 200) command = await response.json();
      } catch (error) {
        await pause(100);
        continue;
      }
      if (command === null || command.id <= done) continue;
      done = command.id;
      const outcome = await run(command);
      await report({ kind: "result", page, command: command.id, ...outcome });
    }
  };

  report({
    kind: "page",
    page,
    href: location.href,
    top: window === window.top,
    shell: typeof window.__LUMERA_SHELL__,
  }).then(serve);
})();
