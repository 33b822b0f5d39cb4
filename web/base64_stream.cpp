#include "web/base64_stream.hpp"

#include <algorithm>

#include "web/base64.hpp"

namespace lumera::web {

void Base64StreamDecoder::reset() {
  carried_ = 0;
  padded_ = false;
  failed_ = false;
}

bool Base64StreamDecoder::decode_groups(std::string_view groups, const Sink& sink) {
  if (groups.empty()) return true;
  // Padding may close only the last group of the whole text; whatever follows a padded group
  // makes the text invalid.
  if (padded_ || !decode_base64_into(groups, decoded_)) {
    failed_ = true;
    return false;
  }
  padded_ = groups.back() == '=';
  if (!decoded_.empty() && !sink(decoded_)) {
    failed_ = true;
    return false;
  }
  return true;
}

bool Base64StreamDecoder::feed(std::string_view piece, const Sink& sink) {
  if (failed_) return false;
  if (piece.empty()) return true;
  if (padded_) {
    failed_ = true;
    return false;
  }

  // First complete the group the previous piece left open.
  if (carried_ > 0) {
    const std::size_t taken = std::min(4 - carried_, piece.size());
    std::copy_n(piece.data(), taken, carry_ + carried_);
    carried_ += taken;
    piece.remove_prefix(taken);
    if (carried_ < 4) return true;
    carried_ = 0;
    if (!decode_groups(std::string_view(carry_, 4), sink)) return false;
    if (piece.empty()) return true;
  }

  // Then every whole group of this piece at once, keeping the rest for the next piece.
  const std::size_t whole = piece.size() / 4 * 4;
  if (!decode_groups(piece.substr(0, whole), sink)) return false;
  const std::string_view rest = piece.substr(whole);
  if (!rest.empty() && padded_) {
    failed_ = true;
    return false;
  }
  std::copy(rest.begin(), rest.end(), carry_);
  carried_ = rest.size();
  return true;
}

}  // namespace lumera::web
