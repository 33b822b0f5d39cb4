// Prints the page script that the program would install, for the settings text read from
// standard input. Invalid JSON counts as no settings, exactly as when the program starts.
#include <iostream>
#include <iterator>
#include <string>

#include "app/page_script_assembler.hpp"
#include "app/product_identity.hpp"
#include "services/settings_store.hpp"

int main() {
  const std::string settings_text{std::istreambuf_iterator<char>(std::cin),
                                  std::istreambuf_iterator<char>()};
  const auto settings = lumera::services::parse_settings_text(settings_text);
  const lumera::app::PageScriptAssembler assembler;
  std::cout << assembler.compose(settings, lumera::app::application_version());
  return std::cout.good() ? 0 : 1;
}
