/*
 * Connects the main window's permission, notification and title events to one SitePermissions
 * object and one unread-count display. Each callback holds a shared pointer to these, so they live
 * as long as the callbacks do. The answers file sits in the program's own folder under the roaming
 * folder.
 */
#include "app/site_hooks.hpp"

#include <memory>
#include <string>

#include "app/main_window_operations.hpp"
#include "app/product_identity.hpp"
#include "app/site_permissions.hpp"
#include "app/unread_count.hpp"

namespace lumera::app {
namespace {

constexpr std::string_view kSitePermissionsFileName = "site-permissions.json";

}  // namespace

std::filesystem::path site_permissions_path(
    const std::optional<std::filesystem::path>& roaming_folder) {
  // Without a roaming folder, the bare file name is used, and it resolves against the working
  // directory.
  if (!roaming_folder) return std::filesystem::path(kSitePermissionsFileName);
  return *roaming_folder / std::string(kIdentifier) / std::string(kSitePermissionsFileName);
}

void attach_site_hooks(shell::Application& app, shell::WindowOptions& options) {
  auto permissions = SitePermissions::create(
      app, services::SitePermissionStore(
               site_permissions_path(app.known_folder(shell::KnownFolder::RoamingAppData))));
  options.permission_callback = [permissions](const shell::SitePermissionRequest& request,
                                              shell::SitePermissionAnswer answer) {
    permissions->request(request, std::move(answer));
  };
  options.permission_state_callback = [permissions](shell::SitePermission kind,
                                                    const std::string& origin) {
    return permissions->state(kind, origin);
  };
  options.notification_origins = [permissions] { return permissions->notification_origins(); };
  options.notification_filter = [permissions](const std::string& page_url) {
    return permissions->may_notify(page_url);
  };
  options.notification_clicked = [&app] { (void)reveal_main_window(app); };
  // One display is shared by every title change, so its state carries over from one title to the
  // next.
  options.page_title_changed = [&app, unread = std::make_shared<UnreadCountDisplay>()](
                                   const std::string& title) { unread->title_changed(app, title); };
}

}  // namespace lumera::app
