/*
 * Serves the main window's permission requests, state queries and notification checks from the
 * answers store, and asks the user through a dialog on the main window for the rest. Requests that
 * need a question wait in a queue. ask_next decides the front entry again each time, so answers
 * stored by an earlier reply settle later duplicates. on_reply stores the reply, answers the asked
 * request and moves the queue on. Replies reach the object only through a weak pointer.
 */
#include "app/site_permissions.hpp"

#include "app/main_window_operations.hpp"
#include "app/product_identity.hpp"
#include "web/url.hpp"

namespace lumera::app {
namespace {

constexpr std::string_view kNotifications = "notifications";

shell::Question question_for(const std::string& origin, shell::SitePermission kind) {
  const auto url = web::Url::parse(origin);
  const std::string site = url && url->host() ? *url->host() : origin;
  shell::Question question;
  question.heading = site + " wants to " + std::string(permission_wording(kind));
  question.detail = std::string(kProductName) + " remembers your answer for " + origin + ".";
  question.accept_label = "Allow";
  question.decline_label = "Block";
  return question;
}

}  // namespace

std::shared_ptr<SitePermissions> SitePermissions::create(shell::Application& app,
                                                         services::SitePermissionStore store) {
  // Shared ownership must exist before ask_next can call weak_from_this.
  return std::make_shared<SitePermissions>(Token{}, app, std::move(store));
}

SitePermissions::SitePermissions(Token, shell::Application& app,
                                 services::SitePermissionStore store)
    : app_(app), store_(std::move(store)) {}

PermissionVerdict SitePermissions::decide(const shell::SitePermissionRequest& request) const {
  return decide_site_permission(
      request.page_url, request.kind,
      [this](std::string_view origin, std::string_view name) { return store_.find(origin, name); });
}

void SitePermissions::request(const shell::SitePermissionRequest& request,
                              shell::SitePermissionAnswer answer) {
  switch (decide(request)) {
    case PermissionVerdict::Allow:
      answer(true);
      return;
    case PermissionVerdict::Deny:
      answer(false);
      return;
    case PermissionVerdict::Ask:
      waiting_.push_back({request, std::move(answer)});
      // A request that arrives while a question is open only joins the queue.
      if (!asking_) ask_next();
      return;
  }
}

void SitePermissions::ask_next() {
  // A reply's answer may have started the next question already.
  if (asking_) return;
  while (!waiting_.empty()) {
    auto& next = waiting_.front();
    // An earlier reply may have answered this one too.
    const auto verdict = decide(next.request);
    auto* window = app_.find_window(kMainWindowLabel);
    // Without a main window, the request is refused rather than kept waiting.
    if (verdict != PermissionVerdict::Ask || window == nullptr) {
      // The entry is moved out and popped before its answer runs, so a request made from inside
      // the answer sees a consistent queue.
      auto waited = std::move(next);
      waiting_.pop_front();
      waited.answer(verdict == PermissionVerdict::Allow);
      continue;
    }
    asking_ = true;
    // Ask implies the address has a site origin, so this is never empty.
    const auto origin = site_permission_origin(next.request.page_url);
    window->ask(question_for(*origin, next.request.kind),
                [weak = weak_from_this()](shell::Reply reply) {
                  // If the object is gone when the dialog closes, the reply is dropped.
                  if (auto self = weak.lock()) self->on_reply(reply);
                });
    return;
  }
}

void SitePermissions::on_reply(shell::Reply reply) {
  if (!asking_ || waiting_.empty()) return;
  asking_ = false;
  auto asked = std::move(waiting_.front());
  waiting_.pop_front();
  if (reply != shell::Reply::Dismissed) {
    const auto answer = reply == shell::Reply::Accept ? services::RememberedAnswer::Allow
                                                      : services::RememberedAnswer::Deny;
    if (const auto origin = site_permission_origin(asked.request.page_url)) {
      // A request for camera and microphone together stores both names, so later single requests
      // for either are answered without asking.
      for (const auto name : remembered_names(asked.request.kind)) {
        // A failed write keeps the answer for this run; the next answer writes the file again.
        (void)store_.remember(*origin, name, answer);
      }
    }
  }
  asked.answer(reply == shell::Reply::Accept);
  ask_next();
}

shell::SitePermissionState SitePermissions::state(shell::SitePermission kind,
                                                  const std::string& origin) const {
  switch (decide({kind, origin})) {
    case PermissionVerdict::Allow:
      return shell::SitePermissionState::Granted;
    case PermissionVerdict::Deny:
      return shell::SitePermissionState::Denied;
    case PermissionVerdict::Ask:
      return shell::SitePermissionState::Prompt;
  }
  return shell::SitePermissionState::Denied;
}

shell::NotificationOrigins SitePermissions::notification_origins() const {
  shell::NotificationOrigins origins;
  // Only the site's own origins: a hand-edited entry for any other origin grants nothing.
  for (auto& origin : store_.origins_with(kNotifications, services::RememberedAnswer::Allow)) {
    // The equality drops entries that are not exactly a site origin, such as ones with a path, a
    // port or http.
    if (site_permission_origin(origin) == origin) origins.allowed.push_back(std::move(origin));
  }
  for (auto& origin : store_.origins_with(kNotifications, services::RememberedAnswer::Deny)) {
    if (site_permission_origin(origin) == origin) origins.denied.push_back(std::move(origin));
  }
  return origins;
}

bool SitePermissions::may_notify(const std::string& page_url) const {
  // Ask counts as not allowed, so no notification shows before the user answers.
  return decide({shell::SitePermission::Notifications, page_url}) == PermissionVerdict::Allow;
}

}  // namespace lumera::app
