#pragma once

#include <string>
#include <utility>

namespace lumera::shell {

// The outcome of a shell operation. Nothing crosses the shell boundary as an exception: a
// failure is a value with the shell's error text.
class Status {
 public:
  static Status ok() { return Status(); }
  static Status failure(std::string message) { return Status(std::move(message)); }

  bool is_ok() const { return !failed_; }
  explicit operator bool() const { return is_ok(); }
  const std::string& message() const { return message_; }

 private:
  Status() = default;
  explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}

  bool failed_ = false;
  std::string message_;
};

}  // namespace lumera::shell
