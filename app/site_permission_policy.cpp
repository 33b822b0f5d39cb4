#include "app/site_permission_policy.hpp"

#include "app/navigation_policy.hpp"
#include "web/url.hpp"

namespace lumera::app {

std::optional<std::string> site_permission_origin(std::string_view address) {
  const auto url = web::Url::parse(address);
  if (!url || url->scheme() != "https" || !url->host() || url->port()) return std::nullopt;
  if (!passes_first_party_host_test(*url->host())) return std::nullopt;
  return "https://" + *url->host();
}

std::vector<std::string_view> remembered_names(shell::SitePermission kind) {
  using shell::SitePermission;
  switch (kind) {
    case SitePermission::Camera:
      return {"camera"};
    case SitePermission::Microphone:
      return {"microphone"};
    case SitePermission::CameraAndMicrophone:
      return {"camera", "microphone"};
    case SitePermission::ScreenCapture:
      return {"screen"};
    case SitePermission::Location:
      return {"location"};
    case SitePermission::Notifications:
      return {"notifications"};
    case SitePermission::PointerLock:
      return {"pointer-lock"};
    case SitePermission::ClipboardRead:
      return {"clipboard-read"};
    case SitePermission::DeviceInfo:
    case SitePermission::MediaKeySystem:
    case SitePermission::StorageAccess:
    case SitePermission::Unknown:
      return {};
  }
  return {};
}

std::string_view permission_wording(shell::SitePermission kind) {
  using shell::SitePermission;
  switch (kind) {
    case SitePermission::Camera:
      return "use your camera";
    case SitePermission::Microphone:
      return "use your microphone";
    case SitePermission::CameraAndMicrophone:
      return "use your camera and microphone";
    case SitePermission::ScreenCapture:
      return "share your screen";
    case SitePermission::Location:
      return "know your location";
    case SitePermission::Notifications:
      return "show notifications";
    case SitePermission::PointerLock:
      return "lock and hide your mouse pointer";
    case SitePermission::ClipboardRead:
      return "read your clipboard";
    case SitePermission::DeviceInfo:
    case SitePermission::MediaKeySystem:
    case SitePermission::StorageAccess:
    case SitePermission::Unknown:
      return {};
  }
  return {};
}

PermissionVerdict decide_site_permission(std::string_view page_url, shell::SitePermission kind,
                                         const RememberedLookup& remembered) {
  const auto origin = site_permission_origin(page_url);
  const auto names = remembered_names(kind);
  if (!origin || names.empty()) return PermissionVerdict::Deny;
  bool all_allowed = true;
  for (const auto name : names) {
    const auto answer = remembered(*origin, name);
    if (answer == services::RememberedAnswer::Deny) return PermissionVerdict::Deny;
    if (answer != services::RememberedAnswer::Allow) all_allowed = false;
  }
  return all_allowed ? PermissionVerdict::Allow : PermissionVerdict::Ask;
}

}  // namespace lumera::app
