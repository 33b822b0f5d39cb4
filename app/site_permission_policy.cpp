/*
 * Turns a page address and a permission kind into a verdict. The address is reduced to a site
 * origin, and the kind to the names its answers are stored under. Each name is then looked up
 * through the caller's function. The question wording for each kind comes from the same table of
 * topics.
 */
#include "app/site_permission_policy.hpp"

#include "app/navigation_policy.hpp"
#include "web/url.hpp"

namespace lumera::app {

std::optional<std::string> site_permission_origin(std::string_view address) {
  const auto url = web::Url::parse(address);
  // A port in the address, a non-https scheme or a missing host leaves no origin. The path and
  // query are dropped, so every page of one host shares one origin.
  if (!url || url->scheme() != "https" || !url->host() || url->port()) return std::nullopt;
  if (!passes_first_party_host_test(*url->host())) return std::nullopt;
  return "https://" + *url->host();
}

namespace {

// How the user is asked about a kind and what the answer is remembered under.
struct Topic {
  std::vector<std::string_view> names;
  std::string_view wording;
};

// Null for the kinds the user is never asked about.
const Topic* topic_of(shell::SitePermission kind) {
  using shell::SitePermission;
  // These are built on the first call. Their names point at string literals, so the vectors copied
  // out of them stay valid.
  static const Topic camera{{"camera"}, "use your camera"};
  static const Topic microphone{{"microphone"}, "use your microphone"};
  static const Topic both{{"camera", "microphone"}, "use your camera and microphone"};
  static const Topic screen{{"screen"}, "share your screen"};
  static const Topic location{{"location"}, "know your location"};
  static const Topic notifications{{"notifications"}, "show notifications"};
  static const Topic pointer_lock{{"pointer-lock"}, "lock and hide your mouse pointer"};
  static const Topic clipboard{{"clipboard-read"}, "read your clipboard"};
  switch (kind) {
    case SitePermission::Camera:
      return &camera;
    case SitePermission::Microphone:
      return &microphone;
    case SitePermission::CameraAndMicrophone:
      return &both;
    case SitePermission::ScreenCapture:
      return &screen;
    case SitePermission::Location:
      return &location;
    case SitePermission::Notifications:
      return &notifications;
    case SitePermission::PointerLock:
      return &pointer_lock;
    case SitePermission::ClipboardRead:
      return &clipboard;
    case SitePermission::DeviceInfo:
    case SitePermission::MediaKeySystem:
    case SitePermission::StorageAccess:
    case SitePermission::Unknown:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string_view> remembered_names(shell::SitePermission kind) {
  const auto* topic = topic_of(kind);
  return topic != nullptr ? topic->names : std::vector<std::string_view>{};
}

std::string_view permission_wording(shell::SitePermission kind) {
  const auto* topic = topic_of(kind);
  return topic != nullptr ? topic->wording : std::string_view{};
}

PermissionVerdict decide_site_permission(std::string_view page_url, shell::SitePermission kind,
                                         const RememberedLookup& remembered) {
  const auto origin = site_permission_origin(page_url);
  const auto names = remembered_names(kind);
  // With no site origin, or a kind the user is never asked about, the request is refused without
  // any lookup.
  if (!origin || names.empty()) return PermissionVerdict::Deny;
  bool all_allowed = true;
  // Example for camera and microphone: camera Allow with microphone unanswered gives Ask. A Deny
  // for either gives Deny whatever the other holds, since only a Deny ends the loop early.
  for (const auto name : names) {
    const auto answer = remembered(*origin, name);
    if (answer == services::RememberedAnswer::Deny) return PermissionVerdict::Deny;
    if (answer != services::RememberedAnswer::Allow) all_allowed = false;
  }
  // Allow needs every name remembered as Allow.
  return all_allowed ? PermissionVerdict::Allow : PermissionVerdict::Ask;
}

}  // namespace lumera::app
