#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/command_dispatcher.hpp"
#include "shell/gtk/desktop_notifications.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/gtk_menus.hpp"
#include "shell/gtk/top_level_loads.hpp"
#include "shell/large_calls.hpp"
#include "shell/menu.hpp"
#include "shell/window.hpp"
#include "shell/window_state.hpp"

namespace lumera::gtk {

// A top-level GTK window whose whole content is one WebKit web view.
class WebWindow : public shell::Window {
 public:
  struct Hooks {
    // The window's placement changed (size, position, maximized, ...).
    std::function<void(WebWindow&)> placement_changed;
    // The user closes the window; called before it is destroyed.
    std::function<void(WebWindow&)> closing;
    // The native window is gone; the object may be released once this returns.
    std::function<void(WebWindow&)> destroyed;
    // A bridge call from the top-level document, with the address the web view shows.
    std::function<shell::BridgeAnswer(const std::string& page_url, const std::string& command,
                                      nlohmann::json arguments)>
        bridge_call;
    // A call from the top-level document whose argument `streamed_key` follows as a stream.
    std::function<shell::StreamOpening(const std::string& page_url, std::string command,
                                       nlohmann::json arguments, const std::string& streamed_key)>
        open_stream;
    // Where the page's notifications go; none shows without it.
    DesktopNotifications* notifications = nullptr;
    // An item of the window's menu bar or of one of its pop-up menus was chosen.
    std::function<void(const std::string& id)> menu_item_chosen;
  };

  // Builds the window, its menu bar (none for an empty menu) and its web view, and starts
  // loading `options.url`. Nothing is shown until show() is called.
  WebWindow(GtkApplication* application, WebKitWebContext* context,
            const shell::WindowOptions& options, const shell::Menu& menu_bar,
            const std::optional<shell::WindowPlacement>& placement, Hooks hooks);
  ~WebWindow() override;

  const std::string& label() const override { return label_; }
  shell::Status show() override;
  shell::Status hide() override;
  shell::Status set_focus() override;
  shell::Status unminimize() override;
  std::optional<bool> is_visible() const override;
  std::optional<bool> is_minimized() const override;
  shell::Status set_resizable(bool resizable) override;
  shell::Status set_maximizable(bool maximizable) override;
  std::optional<shell::PhysicalSize> outer_size() const override;
  shell::Status set_size(shell::PhysicalSize size) override;
  shell::Status evaluate_script(std::string_view script) override;
  shell::Status open_devtools() override;
  void ask(const shell::Question& question, std::function<void(shell::Reply)> reply) override;
  shell::Status popup_menu(const shell::Menu& menu) override;
  void add_event_listener(shell::WindowEventListener listener) override;

  // A request to the large-call address scheme from this window's web view.
  void handle_large_call(WebKitURISchemeRequest* request);

  shell::WindowPlacement placement() const;
  WebKitWebView* web_view() const { return web_view_; }
  bool alive() const { return window_ != nullptr; }

 private:
  void connect_signals();
  void apply_placement(const shell::WindowPlacement& placement);
  void apply_window_functions();
  void on_configure();
  void on_window_state(GdkEventWindowState* event);
  void install_scripts(WebKitUserContentManager* content, const std::string& initialization_script);
  gboolean on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  // No second window ever opens: the request loads here or is handed off or dropped.
  void open_new_window_request(const char* uri);
  gboolean on_bridge_message(JSCValue* message, WebKitScriptMessageReply* reply);
  void emit(const shell::WindowEvent& event);
  void choose(const std::string& id);

  std::string label_;
  Hooks hooks_;
  shell::NavigationCallback navigation_callback_;
  shell::NavigationCallback frame_navigation_callback_;
  shell::NavigationCallback new_window_callback_;
  GtkWindow* window_ = nullptr;        // owned by GTK's list of toplevels until destroyed
  WebKitWebView* web_view_ = nullptr;  // owned by the window
  std::vector<SignalConnection> connections_;
  std::optional<TopLevelLoads> top_level_loads_;
  std::vector<shell::WindowEventListener> listeners_;
  std::unique_ptr<GtkMenuWidget> menu_bar_;
  // The last pop-up menu; it stays until the next one replaces it or the window goes.
  std::unique_ptr<GtkMenuWidget> popup_;
  // The last mouse press on the web view, which a pop-up menu the page asks for answers.
  MenuTrigger last_press_;

  bool resizable_ = true;
  bool maximizable_ = true;
  bool minimized_ = false;
  bool maximized_ = false;
  bool fullscreen_ = false;
  int normal_width_ = 0;
  int normal_height_ = 0;
  int x_ = 0;
  int y_ = 0;
  bool has_position_ = false;
  shell::PhysicalSize last_inner_size_;
  shell::LargeCalls large_calls_;
};

}  // namespace lumera::gtk
