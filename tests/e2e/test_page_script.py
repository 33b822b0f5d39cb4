"""The composed page script inside WebKitGTK: on a small mobile feed it hides the sponsored
post, also one added later, sets the feed-filter list from the settings, and logs no
injection error."""

import unittest

from harness import Session

FIXTURES = "sites/page_script"

# What the page reports once it has loaded, and again after another sponsored post arrived.
PAGE_STATE = """
    if (document.readyState !== "complete") {
      await new Promise((resolve) => window.addEventListener("load", resolve));
    }
    const shown = (id) => getComputedStyle(document.getElementById(id)).display !== "none";
    const state = () => ({
      sponsoredShown: shown("sponsored-post"),
      ordinaryShown: shown("ordinary-post"),
      filters: window._LUMERA_FILTERS === undefined ? "undefined" : window._LUMERA_FILTERS,
      filtersIsArray: Array.isArray(window._LUMERA_FILTERS),
      injected: window._lumera_injected === true,
      version: window._LUMERA_VERSION,
    });
    const atLoad = state();
    document.getElementById("feed").insertAdjacentHTML("beforeend",
      '<article id="late-post"><div class="native-text"><span>Sponsored \\u{F078B}</span></div>' +
      '<div role="button" aria-label="Like"></div></article>');
    // The script's observers run after the batch of changes, before the next task.
    await new Promise((resolve) => setTimeout(resolve, 0));
    return { atLoad, lateShown: shown("late-post"), consoleErrors: window.lmConsoleErrors };
"""


class PageScriptTest(unittest.TestCase):
    def test_mobile_feed_with_settings(self):
        cases = [
            ("no settings file", None, True, []),
            ("reels filtered out", {"hide_reels": True}, True, ["reels"]),
            ("ad removal off", {"adblock": False}, False, []),
        ]
        for label, settings, removes_ads, filters in cases:
            with self.subTest(label), Session(fixtures=FIXTURES, settings=settings,
                                              name=f"{self.id()}.{label}") as s:
                s.start_host()
                page = s.wait_page(host="m.facebook.com").body["page"]
                outcome = s.run_in_page(page, PAGE_STATE)
                self.assertTrue(outcome["ok"], outcome)
                state = outcome["value"]
                self.assertEqual(state["atLoad"], {
                    "sponsoredShown": not removes_ads,
                    "ordinaryShown": True,
                    "filters": filters,
                    "filtersIsArray": True,
                    "injected": True,
                    "version": "0.2.3",
                })
                self.assertEqual(state["lateShown"], not removes_ads, "a post added after load")
                injection_errors = [text for text in state["consoleErrors"] if "Lumera Injection Error" in text]
                self.assertEqual(injection_errors, [])
                self.assertEqual([r.body for r in s.server.reports() if r.kind == "console-error"
                                  and "Lumera Injection Error" in r.body.get("text", "")], [])


if __name__ == "__main__":
    unittest.main()
