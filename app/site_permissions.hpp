#pragma once

#include <deque>
#include <memory>
#include <string>

#include "app/site_permission_policy.hpp"
#include "services/site_permission_store.hpp"
#include "shell/application.hpp"
#include "shell/site_permission.hpp"

namespace lumera::app {

// Answers the site's permission requests in the main window: from the user's remembered answer
// when there is one, by asking the user in a dialog on the main window when there is none, and
// with a refusal for other origins and for the kinds the user is never asked about. Questions
// are asked one at a time; a request that waited behind a question about the same thing is
// answered from that reply without a second question. A dialog closed without a reply refuses
// the request and remembers nothing.
class SitePermissions : public std::enable_shared_from_this<SitePermissions> {
 public:
  static std::shared_ptr<SitePermissions> create(shell::Application& app,
                                                 services::SitePermissionStore store);

  // Only through create(): questions reach back to the object through a weak pointer.
  struct Token {
   private:
    Token() = default;
    friend class SitePermissions;
  };
  SitePermissions(Token, shell::Application& app, services::SitePermissionStore store);

  void request(const shell::SitePermissionRequest& request, shell::SitePermissionAnswer answer);

  // What a page of `origin` learns when it queries a permission.
  shell::SitePermissionState state(shell::SitePermission kind, const std::string& origin) const;

  shell::NotificationOrigins notification_origins() const;

  // Whether a notification of the page at `page_url` may appear on the desktop: only when the
  // user allowed the page's origin to show notifications.
  bool may_notify(const std::string& page_url) const;

 private:
  struct Waiting {
    shell::SitePermissionRequest request;
    shell::SitePermissionAnswer answer;
  };

  PermissionVerdict decide(const shell::SitePermissionRequest& request) const;
  void ask_next();
  void on_reply(shell::Reply reply);

  shell::Application& app_;
  services::SitePermissionStore store_;
  std::deque<Waiting> waiting_;  // the front one is being asked when `asking_`
  bool asking_ = false;
};

}  // namespace lumera::app
