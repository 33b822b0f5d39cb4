/*
 * Translates WebKit's permission traffic into the shell's permission kinds and back.
 * classify_permission_request maps a request's GObject type to a SitePermission.
 * connect_page_permissions hands requests to the window's permission callback together with an
 * answer function. It sends Permissions API queries to the state callback and the context's
 * initial notification permissions to the origin lists. The local helpers turn kinds and states
 * into log text or WebKit states and build the origin lists WebKit takes.
 */
#include "shell/gtk/page_permissions.hpp"

#include <memory>
#include <optional>
#include <string_view>

namespace lumera::gtk {
namespace {

// The Permissions API names a page may query, as WebKit passes them.
std::optional<shell::SitePermission> queried_permission(std::string_view name) {
  if (name == "camera") return shell::SitePermission::Camera;
  if (name == "microphone") return shell::SitePermission::Microphone;
  if (name == "geolocation") return shell::SitePermission::Location;
  if (name == "notifications") return shell::SitePermission::Notifications;
  return std::nullopt;
}

const char* state_name(shell::SitePermissionState state) {
  switch (state) {
    case shell::SitePermissionState::Granted:
      return "granted";
    case shell::SitePermissionState::Denied:
      return "denied";
    case shell::SitePermissionState::Prompt:
      return "prompt";
  }
  // Only a value outside the enum gets here, and it reads as denied.
  return "denied";
}

const char* kind_name(shell::SitePermission kind) {
  using shell::SitePermission;
  switch (kind) {
    case SitePermission::Camera:
      return "camera";
    case SitePermission::Microphone:
      return "microphone";
    case SitePermission::CameraAndMicrophone:
      return "camera and microphone";
    case SitePermission::ScreenCapture:
      return "screen capture";
    case SitePermission::Location:
      return "location";
    case SitePermission::Notifications:
      return "notifications";
    case SitePermission::PointerLock:
      return "pointer lock";
    case SitePermission::ClipboardRead:
      return "clipboard read";
    case SitePermission::DeviceInfo:
      return "device information";
    case SitePermission::MediaKeySystem:
      return "media key system";
    case SitePermission::StorageAccess:
      return "storage access";
    case SitePermission::Unknown:
      return "unknown";
  }
  // Only a value outside the enum gets here.
  return "unknown";
}

WebKitPermissionState webkit_state(shell::SitePermissionState state) {
  switch (state) {
    case shell::SitePermissionState::Granted:
      return WEBKIT_PERMISSION_STATE_GRANTED;
    case shell::SitePermissionState::Denied:
      return WEBKIT_PERMISSION_STATE_DENIED;
    case shell::SitePermissionState::Prompt:
      return WEBKIT_PERMISSION_STATE_PROMPT;
  }
  // A state outside the enum is answered as denied.
  return WEBKIT_PERMISSION_STATE_DENIED;
}

GList* security_origins(const std::vector<std::string>& origins) {
  GList* list = nullptr;
  for (const auto& origin : origins) {
    // Prepending and then reversing once keeps the input order in linear time; each element holds
    // the reference it was created with.
    list = g_list_prepend(list, webkit_security_origin_new_for_uri(origin.c_str()));
  }
  return g_list_reverse(list);
}

void free_security_origins(GList* list) {
  // Drops each origin's reference, then the list cells.
  g_list_free_full(list, [](gpointer origin) {
    webkit_security_origin_unref(static_cast<WebKitSecurityOrigin*>(origin));
  });
}

}  // namespace

shell::SitePermission classify_permission_request(WebKitPermissionRequest* request) {
  using shell::SitePermission;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    // Display capture is checked first, so a request for it is never reported as camera or
    // microphone.
    if (webkit_user_media_permission_is_for_display_device(media)) {
      return SitePermission::ScreenCapture;
    }
    const bool audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE;
    const bool video = webkit_user_media_permission_is_for_video_device(media) != FALSE;
    // Both devices together give the combined kind, so one answer covers both; a request for
    // neither is Unknown.
    if (audio && video) return SitePermission::CameraAndMicrophone;
    if (video) return SitePermission::Camera;
    if (audio) return SitePermission::Microphone;
    return SitePermission::Unknown;
  }
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return SitePermission::Location;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return SitePermission::Notifications;
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return SitePermission::PointerLock;
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return SitePermission::ClipboardRead;
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return SitePermission::DeviceInfo;
  if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) {
    return SitePermission::MediaKeySystem;
  }
  if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) {
    return SitePermission::StorageAccess;
  }
  // Any request type not tested above, including newer ones, is Unknown.
  return SitePermission::Unknown;
}

std::vector<SignalConnection> connect_page_permissions(WebKitWebView* view,
                                                       WebKitWebContext* context,
                                                       const shell::WindowOptions& options) {
  std::vector<SignalConnection> connections;
  connections.push_back(Signal<gboolean(WebKitWebView*, WebKitPermissionRequest*)>::connect(
      view, "permission-request",
      [decide = options.permission_callback](WebKitWebView* web_view,
                                             WebKitPermissionRequest* request) -> gboolean {
        const char* page = webkit_web_view_get_uri(web_view);
        // The page address is read when the request arrives, so the answer logs the page that
        // asked even if the view has since moved on.
        const shell::SitePermissionRequest asked{classify_permission_request(request),
                                                 page != nullptr ? page : ""};
        // Held until the answer comes; dropping it unanswered makes WebKit refuse the request.
        auto held = GObjectPtr<WebKitPermissionRequest>::retain(request);
        // Every copy of the answer holds the request, so the callback may store it and answer
        // later through whichever copy it calls.
        auto answer = [held, asked](bool allowed) {
          g_message("%s %s for %s", allowed ? "allowed" : "refused", kind_name(asked.kind),
                    asked.page_url.c_str());
          if (allowed) {
            webkit_permission_request_allow(held.get());
          } else {
            webkit_permission_request_deny(held.get());
          }
        };
        if (decide) {
          decide(asked, std::move(answer));
        } else {
          // Without a callback, every request is refused at once.
          answer(false);
        }
        // TRUE tells WebKit the request is taken, even when its answer is still to come.
        return TRUE;
      }));
  if (options.permission_state_callback) {
    connections.push_back(Signal<gboolean(WebKitWebView*, WebKitPermissionStateQuery*)>::connect(
        view, "query-permission-state",
        [query_state = options.permission_state_callback](
            WebKitWebView*, WebKitPermissionStateQuery* query) -> gboolean {
          const auto kind = queried_permission(webkit_permission_state_query_get_name(query));
          // An unrecognised name returns FALSE and leaves the query to WebKit's other handlers.
          if (!kind) return FALSE;
          // A null origin string is passed to the callback as empty.
          GCharPtr origin(webkit_security_origin_to_string(
              webkit_permission_state_query_get_security_origin(query)));
          const auto state = query_state(*kind, origin ? origin.get() : "");
          g_debug("permission query %s from %s: %s", kind_name(*kind), origin.get(),
                  state_name(state));
          webkit_permission_state_query_finish(query, webkit_state(state));
          return TRUE;
        }));
  }
  if (options.notification_origins) {
    connections.push_back(Signal<void(WebKitWebContext*)>::connect(
        context, "initialize-notification-permissions",
        [origins_of = options.notification_origins](WebKitWebContext* web_context) {
          // Asked anew at each signal, so the lists reflect decisions made since the last web
          // process started.
          const auto origins = origins_of();
          GList* allowed = security_origins(origins.allowed);
          GList* denied = security_origins(origins.denied);
          webkit_web_context_initialize_notification_permissions(web_context, allowed, denied);
          // The lists stay owned here, so both are freed once WebKit has read them.
          free_security_origins(allowed);
          free_security_origins(denied);
        }));
  }
  return connections;
}

}  // namespace lumera::gtk
