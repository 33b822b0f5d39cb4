// Writes a page script compacted for embedding: compact_script <source> <output>. A script that
// cannot be read is reported as "<source>:<line>: <reason>" with a non-zero exit, and no output
// is written.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "scripts/script_compaction.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: compact_script <source> <output>\n";
    return 2;
  }
  const std::string source_path = argv[1];
  std::ifstream source_file(source_path, std::ios::binary);
  if (!source_file) {
    std::cerr << source_path << ": cannot be read\n";
    return 1;
  }
  const std::string source{std::istreambuf_iterator<char>(source_file),
                           std::istreambuf_iterator<char>()};
  if (source_file.bad()) {
    std::cerr << source_path << ": cannot be read\n";
    return 1;
  }
  const auto compacted = lumera::scripts::compact_script(source);
  if (compacted.error) {
    std::cerr << source_path << ':' << compacted.error->line << ": " << compacted.error->message
              << '\n';
    return 1;
  }
  std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
  output << compacted.text;
  output.close();
  if (!output) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
