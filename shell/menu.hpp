#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumera::shell {

class Application;

// One entry of a menu: an item the user can choose, known by its id, or a separator line.
struct MenuItem {
  std::string id;
  std::string label;
  bool enabled = true;
  bool separator = false;

  static MenuItem item(std::string id, std::string label, bool enabled = true) {
    return {std::move(id), std::move(label), enabled, false};
  }
  static MenuItem separator_line() { return {{}, {}, true, true}; }

  bool operator==(const MenuItem&) const = default;
};

// A flat menu: the tray menu, the menu bar (its items sit directly in the bar) or a pop-up.
struct Menu {
  std::vector<MenuItem> items;

  bool operator==(const Menu&) const = default;
};

// Told the id of every chosen item, whatever menu it came from.
using MenuEventHandler = std::function<void(Application& app, const std::string& id)>;

// The application-wide menu handlers. Every activation goes to all of them, in the order in
// which they were added.
class MenuEventHandlers {
 public:
  void add(MenuEventHandler handler) { handlers_.push_back(std::move(handler)); }
  void dispatch(Application& app, const std::string& id) const {
    // A handler may add handlers; those hear from the next activation on.
    const auto handlers = handlers_;
    for (const auto& handler : handlers) handler(app, id);
  }
  std::size_t size() const { return handlers_.size(); }

 private:
  std::vector<MenuEventHandler> handlers_;
};

// An image in straight (not premultiplied) RGBA, rows top to bottom.
struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

enum class TrayEventKind { Click, DoubleClick, Enter, Move, Leave };
enum class MouseButton { Left, Right, Middle };
enum class MouseButtonState { Up, Down };

struct TrayEvent {
  TrayEventKind kind = TrayEventKind::Click;
  MouseButton button = MouseButton::Left;
  MouseButtonState button_state = MouseButtonState::Up;
};

using TrayEventHandler = std::function<void(Application& app, const TrayEvent& event)>;

struct TrayIconOptions {
  IconImage icon;
  Menu menu;
  // Added to the application-wide menu handlers when the icon is created.
  MenuEventHandler menu_handler;
  TrayEventHandler event_handler;
};

// The icon in the desktop's tray. It shows whenever the desktop has a tray, also one that
// appears after the icon was created.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual void set_icon(IconImage icon) = 0;
};

}  // namespace lumera::shell
