/*
 * Implements the shell test doubles. Each FakeWindow logs every call as a text line and applies
 * its effect only when fail_operations is unset. FakeApplication owns the windows and the single
 * tray icon, keeps a manual clock with a queue of timers, and passes menu choices to every
 * registered handler. FakeShell::run keeps the handed-over definition and runs its app menu and
 * setup against its FakeApplication. Tests act through emit, reply, choose_menu_item,
 * click_tray_icon, close_window and advance, then read the recorded fields.
 */
#include "tests/support/fake_shell.hpp"

#include <algorithm>

namespace lumera::testing {

FakeWindow::FakeWindow(shell::WindowOptions options) : options(std::move(options)) {}

// Each reply removes the front entry, so the loop ends; a callback that asks a new question while
// being dismissed is dismissed here too.
FakeWindow::~FakeWindow() {
  while (!open_questions.empty()) reply(shell::Reply::Dismissed);
}

// The line is logged whether or not the call fails, so tests see attempted operations as well as
// successful ones.
shell::Status FakeWindow::record(std::string operation) {
  operations.push_back(std::move(operation));
  return fail_operations ? shell::Status::failure("fake failure") : shell::Status::ok();
}

shell::Status FakeWindow::show() {
  // State changes only when the call succeeds, so a failing window keeps reporting its earlier
  // state through is_visible and the other queries.
  if (!fail_operations) visible = true;
  return record("show");
}
shell::Status FakeWindow::hide() {
  if (!fail_operations) visible = false;
  return record("hide");
}
shell::Status FakeWindow::set_focus() { return record("set_focus"); }
shell::Status FakeWindow::unminimize() {
  if (!fail_operations) minimized = false;
  return record("unminimize");
}
std::optional<bool> FakeWindow::is_visible() const { return visible; }
std::optional<bool> FakeWindow::is_minimized() const { return minimized; }
shell::Status FakeWindow::set_resizable(bool resizable) {
  if (!fail_operations) options.resizable = resizable;
  return record(std::string("set_resizable ") + (resizable ? "true" : "false"));
}
shell::Status FakeWindow::set_maximizable(bool maximizable) {
  if (!fail_operations) options.maximizable = maximizable;
  return record(std::string("set_maximizable ") + (maximizable ? "true" : "false"));
}
std::optional<shell::PhysicalSize> FakeWindow::outer_size() const { return size; }
shell::Status FakeWindow::set_size(shell::PhysicalSize new_size) {
  if (!fail_operations) size = new_size;
  return record("set_size " + std::to_string(new_size.width) + "x" +
                std::to_string(new_size.height));
}
// The script is kept even when fail_operations is set, unlike the window state.
shell::Status FakeWindow::evaluate_script(std::string_view script) {
  evaluated_scripts.emplace_back(script);
  return record("evaluate_script");
}
shell::Status FakeWindow::open_devtools() { return record("open_devtools"); }
// The callback waits in open_questions until reply or the destructor answers it; ask returns
// nothing, so the status from record is dropped.
void FakeWindow::ask(const shell::Question& question, std::function<void(shell::Reply)> reply) {
  questions.push_back(question);
  open_questions.push_back(std::move(reply));
  (void)record("ask " + question.heading);
}
// Questions are answered oldest first, and a reply with none open does nothing. The callback is
// moved out and erased before it runs, so it may ask again or reply again without touching the
// slot being called.
void FakeWindow::reply(shell::Reply reply) {
  if (open_questions.empty()) return;
  auto answer = std::move(open_questions.front());
  open_questions.erase(open_questions.begin());
  answer(reply);
}
shell::Status FakeWindow::popup_menu(const shell::Menu& menu) {
  popup_menus.push_back(menu);
  return record("popup_menu");
}
void FakeWindow::add_event_listener(shell::WindowEventListener listener) {
  listeners_.push_back(std::move(listener));
}
// Listeners hear the event in the order they were added.
void FakeWindow::emit(const shell::WindowEvent& event) {
  for (auto& listener : listeners_) listener(event);
}
void FakeWindow::emit_resized(std::uint32_t width, std::uint32_t height) {
  emit({shell::WindowEventKind::Resized, {width, height}});
}

shell::Window* FakeApplication::find_window(std::string_view label) {
  for (auto& window : windows_) {
    if (window->label() == label) return window.get();
  }
  return nullptr;
}

// A failed creation stores no window; a created one stays owned here until close_window removes
// its label.
shell::Window* FakeApplication::create_window(const shell::WindowOptions& options,
                                              std::string& error) {
  if (!window_creation_error.empty()) {
    error = window_creation_error;
    return nullptr;
  }
  windows_.push_back(std::make_unique<FakeWindow>(options));
  return windows_.back().get();
}

void FakeApplication::add_menu_event_handler(shell::MenuEventHandler handler) {
  menu_handlers_.add(std::move(handler));
}

shell::TrayIcon* FakeApplication::create_tray_icon(shell::TrayIconOptions options,
                                                   std::string& error) {
  // The handler is registered before the error check, so a failed tray creation still counts in
  // menu_handler_count. A later successful call replaces the stored icon.
  if (options.menu_handler) add_menu_event_handler(options.menu_handler);
  if (!tray_creation_error.empty()) {
    error = tray_creation_error;
    return nullptr;
  }
  tray_ = std::make_unique<FakeTrayIcon>(std::move(options));
  return tray_.get();
}

void FakeApplication::choose_menu_item(const std::string& id) {
  menu_handlers_.dispatch(*this, id);
}

void FakeApplication::click_tray_icon(const shell::TrayEvent& event) {
  // A click with no tray icon, or one without an event handler, is ignored.
  if (tray_ && tray_->options.event_handler) tray_->options.event_handler(*this, event);
}

// The cast holds because windows_ stores only FakeWindow objects; the result is null when no
// window is labelled "main".
FakeWindow* FakeApplication::main_window() { return static_cast<FakeWindow*>(find_window("main")); }

void FakeApplication::close_window(std::string_view label) {
  // Out of the list first, so that what the closing window calls back finds it gone.
  std::vector<std::unique_ptr<FakeWindow>> closing;
  // Every window with the label is removed, not only the first; they are destroyed when closing
  // goes out of scope, which dismisses their open questions.
  for (auto it = windows_.begin(); it != windows_.end();) {
    if ((*it)->label() == label) {
      closing.push_back(std::move(*it));
      it = windows_.erase(it);
    } else {
      ++it;
    }
  }
}

shell::Status FakeApplication::write_clipboard_text(std::string_view text) {
  clipboard = std::string(text);
  return shell::Status::ok();
}
std::optional<std::string> FakeApplication::read_clipboard_text() { return clipboard; }
shell::Status FakeApplication::open_with_default_handler(std::string_view target) {
  opened.emplace_back(target);
  return shell::Status::ok();
}
shell::Status FakeApplication::enable_autostart() {
  autostart_enabled = true;
  return shell::Status::ok();
}
shell::Status FakeApplication::disable_autostart() {
  autostart_enabled = false;
  return shell::Status::ok();
}
std::optional<bool> FakeApplication::is_autostart_enabled() { return autostart_enabled; }

std::optional<std::filesystem::path> FakeApplication::known_folder(shell::KnownFolder folder) {
  const auto found = folders.find(folder);
  if (found == folders.end()) return std::nullopt;
  return found->second;
}

// The due time is absolute on the fake clock, and the sequence number orders timers due at the
// same millisecond by when they were scheduled. A zero delay makes a timer due now, so even
// advance of zero runs it.
void FakeApplication::run_after(std::chrono::milliseconds delay, std::function<void()> task) {
  timers_.push_back(
      {now_millis + static_cast<std::uint64_t>(delay.count()), timer_sequence_++, std::move(task)});
}

// The earliest timer is searched again after each run because a task may schedule more; any that
// fall due by the target run in this same call. Example: now 1000, advance(100), a timer at 1050
// schedules run_after(30), which is due at 1080 and also runs. The clock is set to each timer's
// due time before its task runs, so the task reads that time, and std::max keeps it from moving
// back; after the loop it lands on the target.
void FakeApplication::advance(std::chrono::milliseconds step) {
  const std::uint64_t target = now_millis + static_cast<std::uint64_t>(step.count());
  for (;;) {
    auto next = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
      return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    if (next == timers_.end() || next->due > target) break;
    now_millis = std::max(now_millis, next->due);
    auto task = std::move(next->task);
    timers_.erase(next);
    task();
  }
  now_millis = target;
}

// Exit and restart are only recorded; the fake application keeps running.
void FakeApplication::exit(int code) { operations.push_back("exit " + std::to_string(code)); }
void FakeApplication::restart() { operations.push_back("restart"); }
void FakeApplication::show_unread_count(shell::UnreadCount unread) {
  unread_counts.push_back(unread);
}

// The app menu is built before setup. A definition without setup counts as success; the result is
// 0 on success and 1 otherwise, with the status kept in setup_status.
int FakeShell::run(shell::ApplicationDefinition handed_over) {
  definition = std::move(handed_over);
  if (definition->app_menu) app_menu = definition->app_menu(app);
  setup_status = definition->setup ? definition->setup(app) : shell::Status::ok();
  return setup_status ? 0 : 1;
}

}  // namespace lumera::testing
