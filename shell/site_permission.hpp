#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lumera::shell {

// What a page, or the web engine on its behalf, asks to be allowed.
enum class SitePermission {
  Camera,
  Microphone,
  CameraAndMicrophone,
  ScreenCapture,
  Location,
  Notifications,
  PointerLock,
  ClipboardRead,
  // Asked by the web engine itself rather than by a page's own call.
  DeviceInfo,      // names and ids of cameras and microphones, before any capture
  MediaKeySystem,  // a DRM module for encrypted media
  StorageAccess,   // a frame of another site asking for its own cookies
  // A kind the web engine added after this program was written.
  Unknown,
};

struct SitePermissionRequest {
  SitePermission kind = SitePermission::Unknown;
  // The address of the window's top-level document when the request arrived. The web engine
  // does not say which frame asked; it refuses requests of frames from other origins unless the
  // top-level document delegated the permission to them.
  std::string page_url;
};

// Called once with the answer to a request.
using SitePermissionAnswer = std::function<void(bool allowed)>;
using SitePermissionCallback =
    std::function<void(const SitePermissionRequest& request, SitePermissionAnswer answer)>;

// What a page learns when it queries a permission without requesting it.
enum class SitePermissionState { Granted, Denied, Prompt };
using SitePermissionStateCallback =
    std::function<SitePermissionState(SitePermission kind, const std::string& origin)>;

// The origins whose notifications are known to be allowed or denied, given to the web engine
// before a page runs so that the page sees its permission without asking again.
struct NotificationOrigins {
  std::vector<std::string> allowed;
  std::vector<std::string> denied;
};

}  // namespace lumera::shell
