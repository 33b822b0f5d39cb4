#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/command_dispatcher.hpp"

namespace lumera::shell {

// The road for calls with a large argument (a whole video as a data URL), which WebKit's
// script messages carry far too slowly and at several times the argument's size. The bridge's
// isolated world sends such a call as a series of requests, each a body of three parts: the
// window's secret on the first line, a JSON header on the second, and then raw bytes.
//
//   open   header {command, args, streamed}: the call without its large argument `streamed`;
//          runs every check of the dispatcher and answers a transfer number
//   piece  header {transfer}, bytes: the next piece of the argument's UTF-8 text
//   close  header {transfer}: the argument is complete; answers the command's answer as JSON
//          text, once its work is done
//   abort  header {transfer}: the sender gives up; whatever the call began is dropped
//
// Only the bridge's own isolated world of the window's top-level document knows the secret, so
// a request from a frame, from the page's own scripts or from anywhere else is refused before
// anything more than its first line and header is read from it. A piece's bytes are read from
// the request and handed to the command off the main thread, in small slices, one piece at a
// time per call, and the answer to a piece comes only once it is written, so the memory a call
// holds on this side is a slice, whatever the size of the argument or of a piece.
class LargeCalls {
 public:
  // Runs `work` off the main thread, then `done` on the main thread.
  using Background = std::function<void(std::function<void()> work, std::function<void()> done)>;
  // Runs the dispatcher's checks for an opened call, with what the shell knows of its page.
  using Open = std::function<StreamOpening(std::string command, nlohmann::json arguments,
                                           const std::string& streamed_key)>;
  // Answers one request.
  using Reply = std::function<void(const BridgeAnswer& answer)>;
  // Reads the rest of a request's body, after what `handle` was given of it, handing each slice
  // to `sink` in order; false when the body cannot be read. It is called at most once, off the
  // main thread, and is destroyed on the main thread.
  using Sink = std::function<void(std::string_view slice)>;
  using RestOfBody = std::function<bool(const Sink& sink)>;

  // The largest body a request may have: a piece and its header.
  static constexpr std::size_t kMaxBody = (8u << 20) + (64u << 10);

  LargeCalls(std::string secret, Background background, Open open);

  const std::string& secret() const { return secret_; }

  // The longest first part of a body the shell reads before handing the request over: the
  // secret's line and the header's line must both end within it.
  static constexpr std::size_t kMaxHead = 64u << 10;

  // One request: `step` is the last part of its address, `head` the body's beginning as read so
  // far (its first two lines, and possibly more), `rest` the reader of what follows. The reply
  // may come later, from the main thread, or never when the calls are dropped first.
  void handle(std::string_view step, std::string head, RestOfBody rest, Reply reply);

  // Drops every call under way (the page that sent them is gone).
  void drop_all();

 private:
  struct Transfer {
    std::shared_ptr<ArgumentStream> stream;
    bool busy = false;  // a piece or the close is being worked on
  };
  struct State {
    std::map<std::uint64_t, Transfer> transfers;
    std::uint64_t next = 1;
  };

  void open(const nlohmann::json& header, const Reply& reply);
  void piece(std::uint64_t number, std::string bytes, RestOfBody rest, std::size_t counted,
             const Reply& reply);
  void close(std::uint64_t number, const Reply& reply);

  std::string secret_;
  Background background_;
  Open open_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Generates a new secret: 32 hexadecimal digits from the system's random source.
std::string new_bridge_secret();

}  // namespace lumera::shell
