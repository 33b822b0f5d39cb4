/*
 * Builds the self-contained HTML page shown when the site cannot be loaded. It joins a fixed head
 * and style block, a heading, one sentence chosen by the reason, an optional small-print error
 * line, a Retry link and the fixed closing tags. Text from the caller passes through escape_html
 * before it enters the markup. The page's policy allows inline styles and nothing else.
 */
#include "shell/offline_page.hpp"

namespace lumera::shell {
namespace {

// In the navy and gold of the program's icon.
constexpr std::string_view kPageStart = R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<title>Lumera</title>
<style>
html, body { height: 100%; margin: 0; }
body { display: flex; align-items: center; justify-content: center; background: #16214a;
       color: #fffdf4; font: 15px/1.45 system-ui, sans-serif; text-align: center; }
main { max-width: 340px; padding: 24px; }
h1 { font-size: 20px; font-weight: 600; margin: 0 0 10px; }
p { margin: 0 0 14px; color: #d7dcef; }
.error { font-size: 12px; color: #8f9ac4; overflow-wrap: anywhere; }
a.retry { display: inline-block; margin-top: 10px; padding: 10px 32px; border-radius: 8px;
          background: #f7c062; color: #16214a; font-weight: 600; text-decoration: none; }
a.retry:hover { background: #ffd68a; }
</style>
</head>
<body>
<main>
)";

// Closes the main, body and html elements that kPageStart leaves open, so the two must stay
// paired.
constexpr std::string_view kPageEnd = R"(</main>
</body>
</html>
)";

std::string_view explanation(OfflineReason reason) {
  switch (reason) {
    case OfflineReason::NoConnection:
      return "The network is not connected, or the site's address could not be found.";
    case OfflineReason::NoSecureConnection:
      return "A secure connection to the site could not be made.";
    case OfflineReason::NoAnswer:
      // NoAnswer falls through to the shared return, which also covers any value outside the
      // listed cases.
      break;
  }
  return "The site did not answer.";
}

}  // namespace

// Each of & < > " ' becomes a reference and every other byte is kept, so `a<b` becomes `a&lt;b`.
// Escaping both quote kinds lets the result sit in single- or double-quoted attributes.
std::string escape_html(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string offline_page_html(OfflineReason reason, std::string_view retry_address,
                              std::string_view error_text) {
  std::string page(kPageStart);
  page += "<h1>The site cannot be reached</h1>\n<p>";
  page += explanation(reason);
  page += "</p>\n<p>Lumera tries again by itself, and as soon as the network comes back.</p>\n";
  // An empty error text leaves the small-print paragraph out entirely.
  if (!error_text.empty()) {
    page += "<p class=\"error\">" + escape_html(error_text) + "</p>\n";
  }
  // Escaping keeps the address inside the double-quoted href: "?a=1&b=2" is written as
  // "?a=1&amp;b=2", which the browser reads back as the original address.
  page += "<a class=\"retry\" href=\"" + escape_html(retry_address) + "\">Retry</a>\n";
  page += kPageEnd;
  return page;
}

}  // namespace lumera::shell
