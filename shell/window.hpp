#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/geometry.hpp"
#include "shell/menu.hpp"
#include "shell/site_permission.hpp"
#include "shell/status.hpp"

namespace lumera::shell {

enum class WindowEventKind { Resized, Other };

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::Other;
  PhysicalSize inner_size;  // set for Resized
};

using WindowEventListener = std::function<void(const WindowEvent&)>;

enum class NavigationDecision { Allow, Refuse };

// Consulted about a navigation, with the target address as the webview serialised it.
using NavigationCallback = std::function<NavigationDecision(const std::string& url)>;

struct WindowOptions {
  std::string label;
  std::string title;
  std::string url;
  std::string user_agent;
  // Runs in the top-level frame of every document, before the document's own scripts.
  std::string initialization_script;
  LogicalSize inner_size;
  bool resizable = true;
  bool maximizable = true;
  // Consulted before every navigation of the window's top-level page; it may hand the address
  // to the system's browser.
  NavigationCallback navigation_callback;
  // Consulted about navigations inside the page's frames. It never hands anything off. The
  // webview may ask it first about a navigation it cannot yet place in a frame or the
  // top-level page; navigation_callback still decides the top-level page's.
  NavigationCallback frame_navigation_callback;
  // The domains, each with its subdomains, whose web pages the window may show as its
  // top-level page. The top-level page's request for any other web address is stopped before
  // it is sent, and the address goes to navigation_callback.
  std::vector<std::string> own_domains;
  // Consulted when a page asks for a new window (a link with target _blank, window.open). No
  // window is ever opened: Allow loads the address in this window instead, Refuse drops it.
  NavigationCallback new_window_callback;

  // Decides the page's permission requests; without one every request is refused.
  SitePermissionCallback permission_callback;
  // Answers a page's permission queries; without one the web engine answers.
  SitePermissionStateCallback permission_state_callback;
  // Gives the remembered notification answers whenever a web process starts.
  std::function<NotificationOrigins()> notification_origins;
  // Consulted when the top-level page shows a notification, with the page's address; true puts
  // it on the desktop, false drops it.
  std::function<bool(const std::string& page_url)> notification_filter;
  // The user clicked one of the window's desktop notifications; the page hears of the click
  // after this returns.
  std::function<void()> notification_clicked;
  // The top-level document's title changed. The window keeps its own title.
  std::function<void(const std::string& title)> page_title_changed;
};

// A yes-or-no question for the user, in a dialog on top of a window.
struct Question {
  std::string heading;
  std::string detail;
  std::string accept_label;
  std::string decline_label;
};

// The user's reply: Accept, Decline, or Dismissed when the dialog was closed without either.
enum class Reply { Accept, Decline, Dismissed };

// A native window hosting one webview. Program code never keeps one across events: it looks the
// window up by its label each time it acts, since the user may have closed it meanwhile.
class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;

  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status set_focus() = 0;
  virtual Status unminimize() = 0;
  virtual std::optional<bool> is_visible() const = 0;
  virtual std::optional<bool> is_minimized() const = 0;

  virtual Status set_resizable(bool resizable) = 0;
  virtual Status set_maximizable(bool maximizable) = 0;
  virtual std::optional<PhysicalSize> outer_size() const = 0;
  // Sets the outer size, frame included, so that setting the size just read changes nothing.
  virtual Status set_size(PhysicalSize size) = 0;

  // Queues a script for the top-level document; its result is not awaited.
  virtual Status evaluate_script(std::string_view script) = 0;
  virtual Status open_devtools() = 0;
  // Pops `menu` up over the window at the pointer's current place; its chosen item goes to the
  // application-wide menu handlers.
  virtual Status popup_menu(const Menu& menu) = 0;

  // Shows `question` in a modal dialog on this window without blocking the event loop, and calls
  // `reply` once when the user answers (Dismissed also when the window goes away first).
  virtual void ask(const Question& question, std::function<void(Reply)> reply) = 0;

  // Listeners live as long as the window.
  virtual void add_event_listener(WindowEventListener listener) = 0;
};

}  // namespace lumera::shell
