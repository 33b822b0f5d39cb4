/*
 * Runs one GTK application window that hosts a WebKit web view and reports to the shell through
 * Hooks. Page scripts reach the program two ways. Small calls arrive as script messages from an
 * isolated world and go synchronously to hooks_.bridge_call. Large calls arrive as custom-scheme
 * requests, whose body is split into a head and a streamed rest for large_calls_. Signal handlers
 * kept in connections_ decide navigation and new-window requests and track geometry for
 * placement(). Most operations check window_ or web_view_, which the destroy handler clears, and
 * fail once the window is gone.
 */
#include "shell/gtk/web_window.hpp"

#include <algorithm>
#include <cmath>

#include "shell/gtk/background_work.hpp"
#include "shell/gtk/bridge_scripts.hpp"
#include "shell/gtk/jsc_to_json.hpp"
#include "shell/gtk/page_attention.hpp"
#include "shell/gtk/page_permissions.hpp"
#include "shell/gtk/question_dialog.hpp"

namespace lumera::gtk {
namespace {

// The failure operations return after the destroy handler has cleared window_ or web_view_.
shell::Status gone() { return shell::Status::failure("the window no longer exists"); }

// The address the relay posts to. handle_large_call strips the leading slash from the path after
// it to get the step.
std::string large_call_endpoint() { return std::string(kLargeCallScheme) + "://call/"; }

// Body reads go in slices of 64 KiB (65536 bytes), both for the head and for the streamed rest.
constexpr std::size_t kBodySlice = 64 * 1024;

// Reads a request body's beginning until it holds two line breaks (the secret's line and the
// header's), the body ends, or `limit` bytes are read; nothing when the body cannot be read.
std::optional<std::string> read_head(GInputStream* body, std::size_t limit) {
  std::string head;
  // A request with no body yields an empty head, not a failure.
  if (body == nullptr) return head;
  std::size_t line_breaks = 0;
  while (line_breaks < 2 && head.size() < limit) {
    const std::size_t start = head.size();
    // Each pass grows the buffer by at most one slice and never past limit. For example, with
    // limit 100000 the first read asks for 65536 bytes and the second for the remaining 34464.
    head.resize(start + std::min(kBodySlice, limit - start));
    const gssize got =
        g_input_stream_read(body, head.data() + start, head.size() - start, nullptr, nullptr);
    if (got < 0) return std::nullopt;
    // Shrinking to what was actually read keeps the padding out of both the line count and the
    // returned head.
    head.resize(start + static_cast<std::size_t>(got));
    // End of stream stops the loop even with fewer than two line breaks, and the caller gets what
    // was read.
    if (got == 0) break;
    // Only the new bytes are counted, so no break is counted twice. A slice can run past the
    // second break; those bytes stay in the head and are no longer in the stream that rest_of_body
    // reads.
    line_breaks += static_cast<std::size_t>(
        std::count(head.begin() + static_cast<std::ptrdiff_t>(start), head.end(), '\n'));
  }
  return head;
}

// The rest of a request body, read in slices by whoever runs the large call's work. The stream
// stays referenced by the reader, which the large calls let go on the main thread.
shell::LargeCalls::RestOfBody rest_of_body(GObjectPtr<GInputStream> body) {
  // The lambda owns the stream reference, so the stream lives as long as the reader. It returns
  // true at end of stream, or at once when there was no body, and false on a read error. Each
  // chunk goes to sink as it arrives.
  return [body = std::move(body)](const shell::LargeCalls::Sink& sink) {
    if (!body) return true;
    std::string slice(kBodySlice, '\0');
    for (;;) {
      const gssize got =
          g_input_stream_read(body.get(), slice.data(), slice.size(), nullptr, nullptr);
      if (got < 0) return false;
      if (got == 0) return true;
      // The view points into the reused slice buffer. sink must copy anything it keeps before the
      // next read overwrites it.
      sink(std::string_view(slice.data(), static_cast<std::size_t>(got)));
    }
  };
}

// The answer body is {"ok":true,"value":...} or {"ok":false,"error":...}. For example, a non-POST
// request gets {"ok":false,"error":"refused"}.
void finish_large_call(WebKitURISchemeRequest* request, const shell::BridgeAnswer& answer) {
  nlohmann::json reply = {{"ok", answer.accepted}};
  if (answer.accepted) {
    reply["value"] = answer.value;
  } else {
    reply["error"] = answer.error;
  }
  // With the replace handler, invalid UTF-8 inside strings is replaced instead of making dump
  // throw, so any answer can be serialised.
  const std::string text = reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  auto bytes = g_bytes_new(text.data(), text.size());
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  // The memory stream holds its own reference to the bytes, so this one can be dropped.
  g_bytes_unref(bytes);
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(text.size())));
  webkit_uri_scheme_response_set_content_type(response.get(), "application/json");
  // The bridge's world fetches with the page's origin; the answer says nothing without the
  // secret, so any origin may read it.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

WebWindow::WebWindow(GtkApplication* application, WebKitWebContext* context,
                     const shell::WindowOptions& options, const shell::Menu& menu_bar,
                     const std::optional<shell::WindowPlacement>& placement, Hooks hooks)
    : label_(options.label),
      hooks_(std::move(hooks)),
      navigation_callback_(options.navigation_callback),
      frame_navigation_callback_(options.frame_navigation_callback),
      new_window_callback_(options.new_window_callback),
      resizable_(options.resizable),
      maximizable_(options.maximizable),
      large_calls_(
          shell::new_bridge_secret(), run_in_background,
          [this](std::string command, nlohmann::json arguments, const std::string& streamed_key) {
            // Streams are opened against the page's current address. Once the destroy handler has
            // cleared web_view_, or the view has no address, opening fails with a reason and the
            // hooks are not reached.
            const char* page = web_view_ != nullptr ? webkit_web_view_get_uri(web_view_) : nullptr;
            if (page == nullptr || !hooks_.open_stream) {
              return shell::StreamOpening{nullptr, "the window is closing"};
            }
            return hooks_.open_stream(page, std::move(command), std::move(arguments), streamed_key);
          }) {
  window_ = GTK_WINDOW(gtk_application_window_new(application));
  gtk_window_set_title(window_, options.title.c_str());
  // The application's own menu bar stays hidden. A menu bar, when given, is packed as a widget
  // above the view below.
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_), FALSE);

  auto content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // The scripts and the bridge handler are installed before the view exists, so they are in place
  // for the first load at the end of the constructor.
  install_scripts(content.get(), options.initialization_script);

  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  if (!options.user_agent.empty()) {
    webkit_settings_set_user_agent(settings.get(), options.user_agent.c_str());
  }
  // Developer tools stay off until open_devtools turns them on.
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings.get(), FALSE);
  // Calls on the site need peer connections; the camera and microphone still wait for the user.
  webkit_settings_set_enable_webrtc(settings.get(), TRUE);

  web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                           "user-content-manager", content.get(), "settings",
                                           settings.get(), nullptr));
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  if (!menu_bar.items.empty()) {
    menu_bar_ = std::make_unique<GtkMenuWidget>(GtkMenuWidget::Kind::MenuBar, menu_bar,
                                                [this](const std::string& id) { choose(id); });
    gtk_box_pack_start(GTK_BOX(column), menu_bar_->widget(), FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(web_view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), column);
  gtk_widget_show_all(column);

  // The inner size is rounded to whole pixels; for example, 799.5 becomes 800. A saved placement
  // then overrides it.
  normal_width_ = static_cast<int>(std::lround(options.inner_size.width));
  normal_height_ = static_cast<int>(std::lround(options.inner_size.height));
  gtk_window_set_default_size(window_, normal_width_, normal_height_);
  gtk_window_set_resizable(window_, resizable_ ? TRUE : FALSE);
  if (placement) apply_placement(*placement);

  // Handlers are connected before load_uri below, so the first load's policy decisions and state
  // changes reach them.
  connect_signals();
  // TopLevelLoads receives the navigation callback so it can hand stopped or failed top-level
  // addresses to it.
  top_level_loads_.emplace(web_view_, navigation_callback_);
  for (auto& connection : connect_page_permissions(web_view_, context, options)) {
    connections_.push_back(std::move(connection));
  }
  for (auto& connection : connect_page_attention(web_view_, options, hooks_.notifications)) {
    connections_.push_back(std::move(connection));
  }
  webkit_web_view_load_uri(web_view_, options.url.c_str());
}

WebWindow::~WebWindow() {
  // The load watcher and the signal connections are released before the widgets they refer to. The
  // window is destroyed only if the destroy handler has not already cleared window_.
  top_level_loads_.reset();
  connections_.clear();
  popup_.reset();
  menu_bar_.reset();
  if (window_ != nullptr) gtk_widget_destroy(GTK_WIDGET(window_));
}

void WebWindow::install_scripts(WebKitUserContentManager* content,
                                const std::string& initialization_script) {
  const std::string world(kBridgeWorld);
  const std::string handler(kBridgeHandler);
  // Every script goes into the top frame only, at document start. A null world_name means the
  // page's main world.
  const auto add = [content](std::string_view source, const char* world_name) {
    const std::string text(source);
    WebKitUserScript* script =
        world_name == nullptr
            ? webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
            : webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                               world_name, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  };
  // The isolated world's relay alone learns the secret of the large-call road.
  const nlohmann::json config = {{"secret", large_calls_.secret()},
                                 {"endpoint", large_call_endpoint()}};
  // The relay source is called with the config as its argument, so the secret appears only in the
  // isolated world's script text.
  const std::string relay =
      std::string(isolated_world_bridge_script()) + "(" + config.dump() + ");";
  // The bridge global exists before the program's own script runs.
  add(relay, world.c_str());
  // Injection follows this order: relay, then the main-world bridge, then the program's
  // initialization script.
  add(main_world_bridge_script(), nullptr);
  if (!initialization_script.empty()) add(initialization_script, nullptr);

  // Messages are accepted only from the bridge world, and each one expects a reply from
  // on_bridge_message.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(),
                                                                         world.c_str());
  // The detailed signal name limits this connection to messages for this handler.
  const std::string signal = "script-message-with-reply-received::" + handler;
  connections_.push_back(
      Signal<gboolean(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*)>::connect(
          content, signal.c_str(),
          [this](WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply) {
            return on_bridge_message(message, reply);
          }));
}

gboolean WebWindow::on_bridge_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  // Every path below returns TRUE, which marks the message as answered, either with an error or
  // with a value.
  const auto refuse = [reply](const std::string& error) {
    webkit_script_message_reply_return_error_message(reply, error.c_str());
    return TRUE;
  };
  if (web_view_ == nullptr || !hooks_.bridge_call) return refuse("the window is closing");
  // While TopLevelLoads shows its offline page, that page's scripts are refused the bridge.
  if (top_level_loads_ && top_level_loads_->showing_offline_page()) {
    return refuse("the page is not allowed to use the bridge");
  }
  if (!jsc_value_is_object(message)) return refuse("malformed bridge call");
  auto command = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(message, "command"));
  auto arguments = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(message, "args"));
  if (!jsc_value_is_string(command.get())) return refuse("malformed bridge call");
  GCharPtr command_name(jsc_value_to_string(command.get()));
  auto converted = jsc_to_json(arguments.get());
  // Arguments that jsc_to_json cannot convert are refused before any hook is called.
  if (!converted) return refuse("the arguments have no JSON form");
  const char* page = webkit_web_view_get_uri(web_view_);
  // The call runs synchronously on the main thread and receives the page's address, or an empty
  // string when the view has none.
  const auto answer =
      hooks_.bridge_call(page != nullptr ? page : "", command_name.get(), std::move(*converted));
  if (!answer.accepted) return refuse(answer.error);
  // The value goes back as JSON text inside a JS string, not as a JS object.
  const auto value_text =
      answer.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  auto value = GObjectPtr<JSCValue>::adopt(
      jsc_value_new_string(jsc_value_get_context(message), value_text.c_str()));
  webkit_script_message_reply_return_value(reply, value.get());
  return TRUE;
}

void WebWindow::handle_large_call(WebKitURISchemeRequest* request) {
  // The request is retained so reply can still finish it after the work large_calls_ starts has
  // run.
  auto held = GObjectPtr<WebKitURISchemeRequest>::retain(request);
  const auto reply = [held](const shell::BridgeAnswer& answer) {
    finish_large_call(held.get(), answer);
  };
  // Only POST is served. Any other method gets an error answer, not a failed request.
  if (g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "POST") != 0) {
    reply({false, nullptr, "refused"});
    return;
  }
  auto body = GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
  // Only the head is read here. The rest is streamed later by the reader handed to large_calls_.
  auto head = read_head(body.get(), shell::LargeCalls::kMaxHead);
  if (!head) {
    reply({false, nullptr, "malformed bridge call"});
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string_view step = path != nullptr ? path : "";
  if (step.starts_with('/')) step.remove_prefix(1);
  large_calls_.handle(step, std::move(*head), rest_of_body(std::move(body)), reply);
}

void WebWindow::apply_placement(const shell::WindowPlacement& placement) {
  // The saved size becomes the normal size even for a maximized or fullscreen placement.
  // on_configure leaves it untouched while in those states.
  normal_width_ = placement.width;
  normal_height_ = placement.height;
  gtk_window_set_default_size(window_, placement.width, placement.height);
  if (placement.has_position) {
    x_ = placement.x;
    y_ = placement.y;
    has_position_ = true;
    gtk_window_move(window_, placement.x, placement.y);
  }
  gtk_window_set_decorated(window_, placement.decorated ? TRUE : FALSE);
  if (placement.maximized) gtk_window_maximize(window_);
  if (placement.fullscreen) gtk_window_fullscreen(window_);
}

void WebWindow::connect_signals() {
  connections_.push_back(Signal<gboolean(GtkWidget*, GdkEvent*)>::connect(
      window_, "configure-event", [this](GtkWidget*, GdkEvent*) {
        on_configure();
        // FALSE lets GTK's own handling go on.
        return FALSE;
      }));
  connections_.push_back(Signal<gboolean(GtkWidget*, GdkEventWindowState*)>::connect(
      window_, "window-state-event", [this](GtkWidget*, GdkEventWindowState* event) {
        on_window_state(event);
        return FALSE;
      }));
  connections_.push_back(Signal<void(GtkWidget*)>::connect(
      window_, "realize", [this](GtkWidget*) { apply_window_functions(); }));
  connections_.push_back(Signal<gboolean(GtkWidget*, GdkEvent*)>::connect(
      window_, "delete-event", [this](GtkWidget*, GdkEvent*) {
        if (hooks_.closing) hooks_.closing(*this);
        emit({shell::WindowEventKind::Other, {}});
        // FALSE lets the window close. The closing hook and the listeners learn of it but cannot
        // stop it.
        return FALSE;
      }));
  connections_.push_back(Signal<void(GtkWidget*)>::connect(window_, "destroy", [this](GtkWidget*) {
    // From here on, window_ and web_view_ are null. Operations that check them fail, and the
    // destructor skips gtk_widget_destroy.
    top_level_loads_.reset();
    window_ = nullptr;
    web_view_ = nullptr;
    if (hooks_.destroyed) hooks_.destroyed(*this);
  }));
  connections_.push_back(
      Signal<gboolean(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType)>::connect(
          web_view_, "decide-policy",
          [this](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
            return on_decide_policy(decision, type);
          }));
  // window.open reaches the view here, without a new-window policy decision first.
  connections_.push_back(Signal<GtkWidget*(WebKitWebView*, WebKitNavigationAction*)>::connect(
      web_view_, "create", [this](WebKitWebView*, WebKitNavigationAction* action) -> GtkWidget* {
        open_new_window_request(
            webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
        // Returning null means no new view is created. The address goes through
        // open_new_window_request, which may load it in this view.
        return nullptr;
      }));
  // A new document ends the calls the one before it left unfinished.
  connections_.push_back(Signal<void(WebKitWebView*, WebKitLoadEvent)>::connect(
      web_view_, "load-changed", [this](WebKitWebView*, WebKitLoadEvent event) {
        if (event == WEBKIT_LOAD_COMMITTED) large_calls_.drop_all();
      }));
  // Noted before WebKit takes the press, which goes on to the page as before.
  connections_.push_back(Signal<gboolean(GtkWidget*, GdkEventButton*)>::connect(
      web_view_, "button-press-event", [this](GtkWidget*, GdkEventButton* event) -> gboolean {
        // Only single presses are kept, so a double or triple press leaves the first press's time
        // and button for popup_menu.
        if (event->type == GDK_BUTTON_PRESS) last_press_ = {event->time, event->button};
        return FALSE;
      }));
  // The page's own right-click listener asks for the program's menu; WebKit's menu (with its
  // browser items such as "Open Link in New Window") never shows.
  connections_.push_back(
      Signal<gboolean(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                      WebKitHitTestResult*)>::connect(web_view_, "context-menu",
                                                      [](WebKitWebView*, WebKitContextMenu*,
                                                         GdkEvent*,
                                                         WebKitHitTestResult*) { return TRUE; }));
  connections_.push_back(Signal<void(WebKitWebView*, WebKitWebProcessTerminationReason)>::connect(
      web_view_, "web-process-terminated",
      [](WebKitWebView*, WebKitWebProcessTerminationReason reason) {
        g_warning("the web process ended unexpectedly (reason %d)", static_cast<int>(reason));
      }));
}

// WebKit does not tell a top-level navigation from a frame's when it asks about a navigation
// action. Web addresses are therefore decided where it does tell: the program's web process
// extension (shell/gtk/web_process) stops the top-level document's request before it is sent
// when it leaves the window's own domains, and TopLevelLoads hands that address to the
// navigation callback; the top-level document's response goes to it as well; frames (ads,
// video embeds) load inside the page. Other schemes never reach a response, so at the action
// they get the frames' decision, which never hands anything off; the top-level page's load of
// such an address then fails, and TopLevelLoads puts it to the navigation callback.
gboolean WebWindow::on_decide_policy(WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      // Without a frame callback, every navigation action is left to WebKit's default.
      if (!frame_navigation_callback_) return FALSE;
      auto* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri == nullptr) return FALSE;
      const std::string_view address(uri);
      // http and https pass at the action, so frames load freely. Only other schemes reach the
      // frame callback.
      if (address.starts_with("http:") || address.starts_with("https:")) return FALSE;
      if (frame_navigation_callback_(uri) == shell::NavigationDecision::Refuse) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      // Only the top frame's main resource is put to the navigation callback. Frame and
      // subresource responses pass untouched.
      if (!navigation_callback_ ||
          !webkit_response_policy_decision_is_main_frame_main_resource(response)) {
        return FALSE;
      }
      const char* uri =
          webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
      if (uri == nullptr) return FALSE;
      // Refuse ignores the response, so the document is not shown. Allow lets WebKit continue.
      if (navigation_callback_(uri) == shell::NavigationDecision::Refuse) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      // Every new-window action is ignored. Its address goes to open_new_window_request, which
      // loads it in this same view when the callback allows.
      webkit_policy_decision_ignore(decision);
      open_new_window_request(
          webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
      return TRUE;
    }
  }
  // Any other decision type is left to WebKit.
  return FALSE;
}

void WebWindow::open_new_window_request(const char* uri) {
  // A null address, a destroyed view or a missing callback drops the request. A Refuse answer also
  // does nothing, since no window was opened.
  if (uri == nullptr || web_view_ == nullptr || !new_window_callback_) return;
  if (new_window_callback_(uri) == shell::NavigationDecision::Allow) {
    webkit_web_view_load_uri(web_view_, uri);
  }
}

void WebWindow::on_configure() {
  if (window_ == nullptr) return;
  int width = 0;
  int height = 0;
  gtk_window_get_size(window_, &width, &height);
  // Size and position are recorded only in the normal state, so a maximized or fullscreen size
  // never replaces the one to restore.
  if (!maximized_ && !fullscreen_) {
    normal_width_ = width;
    normal_height_ = height;
    gtk_window_get_position(window_, &x_, &y_);
    has_position_ = true;
  }
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  // Sizes are reported in physical pixels; for example, 800x600 at scale 2 becomes 1600x1200.
  // std::max keeps a negative product from wrapping into the unsigned value.
  const shell::PhysicalSize inner{static_cast<std::uint32_t>(std::max(0, width * scale)),
                                  static_cast<std::uint32_t>(std::max(0, height * scale))};
  // An event is sent on every configure. It is Resized only when the physical size differs from
  // the last one sent, so a pure move gives Other.
  const bool size_changed = !(inner == last_inner_size_);
  last_inner_size_ = inner;
  emit({size_changed ? shell::WindowEventKind::Resized : shell::WindowEventKind::Other, inner});
  if (hooks_.placement_changed) hooks_.placement_changed(*this);
}

void WebWindow::on_window_state(GdkEventWindowState* event) {
  const auto state = event->new_window_state;
  // Each flag is read from the new state, so leaving a state clears its flag.
  minimized_ = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  maximized_ = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  fullscreen_ = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  if (hooks_.placement_changed) hooks_.placement_changed(*this);
}

void WebWindow::emit(const shell::WindowEvent& event) {
  // A listener may add listeners; iterate over a stable copy.
  const auto listeners = listeners_;
  for (const auto& listener : listeners) listener(event);
}

shell::WindowPlacement WebWindow::placement() const {
  shell::WindowPlacement placement;
  placement.width = normal_width_;
  placement.height = normal_height_;
  placement.x = x_;
  placement.y = y_;
  placement.has_position = has_position_;
  placement.maximized = maximized_;
  placement.fullscreen = fullscreen_;
  // A destroyed window reports not visible and decorated.
  placement.visible = window_ != nullptr && gtk_widget_get_visible(GTK_WIDGET(window_));
  placement.decorated = window_ == nullptr || gtk_window_get_decorated(window_);
  return placement;
}

shell::Status WebWindow::show() {
  if (window_ == nullptr) return gone();
  gtk_widget_show(GTK_WIDGET(window_));
  return shell::Status::ok();
}

shell::Status WebWindow::hide() {
  if (window_ == nullptr) return gone();
  gtk_widget_hide(GTK_WIDGET(window_));
  // Visibility is part of the placement, so hiding notifies the placement hook. show does not call
  // it here.
  if (hooks_.placement_changed) hooks_.placement_changed(*this);
  return shell::Status::ok();
}

shell::Status WebWindow::set_focus() {
  if (window_ == nullptr) return gone();
  gtk_window_present_with_time(window_, GDK_CURRENT_TIME);
  return shell::Status::ok();
}

shell::Status WebWindow::unminimize() {
  if (window_ == nullptr) return gone();
  gtk_window_deiconify(window_);
  return shell::Status::ok();
}

std::optional<bool> WebWindow::is_visible() const {
  if (window_ == nullptr) return std::nullopt;
  return gtk_widget_get_visible(GTK_WIDGET(window_)) != FALSE;
}

std::optional<bool> WebWindow::is_minimized() const {
  if (window_ == nullptr) return std::nullopt;
  // This comes from the last window-state event, not from GTK directly.
  return minimized_;
}

shell::Status WebWindow::set_resizable(bool resizable) {
  if (window_ == nullptr) return gone();
  resizable_ = resizable;
  gtk_window_set_resizable(window_, resizable ? TRUE : FALSE);
  return shell::Status::ok();
}

shell::Status WebWindow::set_maximizable(bool maximizable) {
  if (window_ == nullptr) return gone();
  maximizable_ = maximizable;
  // If the window is not realized yet, this does nothing. The realize handler applies maximizable_
  // later.
  apply_window_functions();
  return shell::Status::ok();
}

void WebWindow::apply_window_functions() {
  if (window_ == nullptr) return;
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
  if (native == nullptr) return;
  // GDK_FUNC_ALL together with other flags means "all but these".
  const auto functions =
      maximizable_ ? GDK_FUNC_ALL : static_cast<GdkWMFunction>(GDK_FUNC_ALL | GDK_FUNC_MAXIMIZE);
  gdk_window_set_functions(native, functions);
}

std::optional<shell::PhysicalSize> WebWindow::outer_size() const {
  if (window_ == nullptr) return std::nullopt;
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
  if (native == nullptr) return std::nullopt;
  GdkRectangle frame{};
  // The frame extents include the window manager's decorations, which gtk_window_get_size leaves
  // out.
  gdk_window_get_frame_extents(native, &frame);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  return shell::PhysicalSize{static_cast<std::uint32_t>(std::max(0, frame.width * scale)),
                             static_cast<std::uint32_t>(std::max(0, frame.height * scale))};
}

shell::Status WebWindow::set_size(shell::PhysicalSize size) {
  if (window_ == nullptr) return gone();
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
  if (native == nullptr) return shell::Status::failure("the window is not realized");
  // The size is the outer size; the window manager's frame is taken off so that the inner
  // size makes up the rest and setting the size just read changes nothing.
  GdkRectangle frame{};
  gdk_window_get_frame_extents(native, &frame);
  int inner_width = 0;
  int inner_height = 0;
  gtk_window_get_size(window_, &inner_width, &inner_height);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  // Example: a requested 1640x1280 at scale 2, with a frame of 820x640 around an inner 800x600,
  // gives 820 - 20 = 800 and 640 - 40 = 600, so the size just read is set back unchanged. Integer
  // division drops an odd physical pixel.
  const int width = static_cast<int>(size.width) / scale - (frame.width - inner_width);
  const int height = static_cast<int>(size.height) / scale - (frame.height - inner_height);
  if (width <= 0 || height <= 0) return shell::Status::failure("size too small");
  gtk_window_resize(window_, width, height);
  return shell::Status::ok();
}

shell::Status WebWindow::evaluate_script(std::string_view script) {
  if (web_view_ == nullptr) return gone();
  // No callback is given, so the result and any exception go unreported. ok only means the script
  // was handed to the view.
  webkit_web_view_evaluate_javascript(web_view_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
  return shell::Status::ok();
}

shell::Status WebWindow::open_devtools() {
  if (web_view_ == nullptr) return gone();
  // Developer extras are switched on here and stay on for the rest of the view's life.
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(web_view_), TRUE);
  webkit_web_inspector_show(webkit_web_view_get_inspector(web_view_));
  return shell::Status::ok();
}

void WebWindow::ask(const shell::Question& question, std::function<void(shell::Reply)> reply) {
  if (window_ == nullptr) {
    // With the window gone, the reply comes at once as Dismissed, so the caller still gets an
    // answer.
    reply(shell::Reply::Dismissed);
    return;
  }
  g_message("asking the user: %s", question.heading.c_str());
  ask_in_dialog(window_, question, std::move(reply));
}

shell::Status WebWindow::popup_menu(const shell::Menu& menu) {
  if (window_ == nullptr) return gone();
  if (!gtk_widget_get_visible(GTK_WIDGET(window_))) {
    return shell::Status::failure("the window is hidden");
  }
  // Assigning popup_ releases the previous GtkMenuWidget before the new menu is shown.
  popup_ = std::make_unique<GtkMenuWidget>(GtkMenuWidget::Kind::Popup, menu,
                                           [this](const std::string& id) { choose(id); });
  auto* popup = GTK_MENU(popup_->widget());
  gtk_menu_attach_to_widget(popup, GTK_WIDGET(web_view_), nullptr);
  // The menu is placed from the last button press recorded on the view.
  if (!popup_at_pointer(popup, GTK_WIDGET(web_view_), last_press_)) {
    return shell::Status::failure("the menu could not be shown");
  }
  return shell::Status::ok();
}

void WebWindow::choose(const std::string& id) {
  if (hooks_.menu_item_chosen) hooks_.menu_item_chosen(id);
}

void WebWindow::add_event_listener(shell::WindowEventListener listener) {
  // Listeners are never removed. emit calls a copy of the list.
  listeners_.push_back(std::move(listener));
}

}  // namespace lumera::gtk
