// Reads one JSON string per line on standard input and prints the cleaned link for each as a
// JSON string on its own line, so that links holding tabs or line breaks can be tried as well.
// A line that is not a JSON string prints null.

#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "services/link_cleaning.hpp"
#include "web/json_literal.hpp"

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto text = nlohmann::json::parse(line, nullptr, false);
    if (!text.is_string()) {
      std::cout << "null\n";
      continue;
    }
    std::cout << lumera::web::json_string_literal(
                     lumera::services::clean_external_url(text.get<std::string>()))
              << '\n';
  }
  return 0;
}
