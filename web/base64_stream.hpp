#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace lumera::web {

// Decodes strict Base64 (the rules of decode_base64) that arrives in pieces cut anywhere, with
// memory bounded by the largest piece rather than by the whole text. Groups of four characters
// split between pieces are carried over; padding is accepted only where the text ends.
class Base64StreamDecoder {
 public:
  // Receives the decoded bytes of a piece, in order; returns false to stop the decoding.
  using Sink = std::function<bool(std::span<const unsigned char> bytes)>;

  // Decodes the next piece and hands its bytes to `sink`. Returns false once the text so far
  // cannot begin strict Base64, or when the sink stopped; every later call then fails too.
  bool feed(std::string_view piece, const Sink& sink);

  // True when the text fed since the start (or the last reset) is strict Base64 as a whole.
  bool complete() const { return !failed_ && carried_ == 0; }

  // Starts over with an empty text.
  void reset();

 private:
  bool decode_groups(std::string_view groups, const Sink& sink);

  char carry_[4] = {};
  std::size_t carried_ = 0;
  bool padded_ = false;  // a group with padding was decoded: the text must end there
  bool failed_ = false;
  std::vector<unsigned char> decoded_;
};

}  // namespace lumera::web
