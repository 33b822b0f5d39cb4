#pragma once

#include <string_view>

namespace lumera::gtk {

// The page bridge is split over two script worlds of the top-level frame. The native message
// handler and the large-call address scheme's secret exist only in an isolated world that no
// page code and no frame can reach; the main world gets only `window.__LUMERA_SHELL__`, which
// relays calls to the isolated world through window messages. The scripts live in bridge/*.js.

inline constexpr std::string_view kBridgeWorld = "lumera-bridge";
inline constexpr std::string_view kBridgeHandler = "lumeraBridge";
// The address scheme that carries calls with a large argument; see shell/large_calls.hpp.
inline constexpr std::string_view kLargeCallScheme = "lumera-bridge";

// Defines `window.__LUMERA_SHELL__` in the page's own world.
std::string_view main_world_bridge_script();

// A function expression taking {secret, endpoint}; the relay in the isolated world.
std::string_view isolated_world_bridge_script();

}  // namespace lumera::gtk
