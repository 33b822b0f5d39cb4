#include "shell/large_calls.hpp"

#include <sys/random.h>

#include <cstdio>

namespace lumera::shell {
namespace {

BridgeAnswer refused(std::string error) { return {false, nullptr, std::move(error)}; }

// Compares without stopping at the first difference, so that the time a refusal takes tells
// nothing about how much of a guessed secret was right.
bool same_secret(std::string_view given, std::string_view secret) {
  if (given.size() != secret.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < secret.size(); ++i) {
    difference |= static_cast<unsigned char>(given[i] ^ secret[i]);
  }
  return difference == 0;
}

std::optional<std::uint64_t> transfer_number(const nlohmann::json& header) {
  const auto member = header.find("transfer");
  if (member == header.end() || !member->is_number_unsigned()) return std::nullopt;
  return member->get<std::uint64_t>();
}

}  // namespace

std::string new_bridge_secret() {
  unsigned char random[16] = {};
  std::size_t filled = 0;
  while (filled < sizeof random) {
    const ssize_t got = getrandom(random + filled, sizeof random - filled, 0);
    if (got > 0) filled += static_cast<std::size_t>(got);
  }
  std::string secret;
  char hex[3];
  for (const unsigned char byte : random) {
    std::snprintf(hex, sizeof hex, "%02x", byte);
    secret += hex;
  }
  return secret;
}

LargeCalls::LargeCalls(std::string secret, Background background, Open open)
    : secret_(std::move(secret)), background_(std::move(background)), open_(std::move(open)) {}

void LargeCalls::drop_all() { state_->transfers.clear(); }

void LargeCalls::handle(std::string_view step, std::string head, RestOfBody rest, Reply reply) {
  const std::size_t secret_end = head.find('\n');
  if (secret_end == std::string::npos ||
      !same_secret(std::string_view(head).substr(0, secret_end), secret_)) {
    reply(refused("refused"));
    return;
  }
  if (head.size() > kMaxBody) {
    reply(refused("the request is too large"));
    return;
  }
  const std::size_t header_end = head.find('\n', secret_end + 1);
  if (header_end == std::string::npos) {
    reply(refused("malformed bridge call"));
    return;
  }
  const auto header = nlohmann::json::parse(
      std::string_view(head).substr(secret_end + 1, header_end - secret_end - 1), nullptr, false);
  if (!header.is_object()) {
    reply(refused("malformed bridge call"));
    return;
  }

  if (step == "open") {
    open(header, reply);
    return;
  }
  const auto number = transfer_number(header);
  if (!number) {
    reply(refused("malformed bridge call"));
    return;
  }
  if (step == "piece") {
    // What the head holds beyond the header is the piece's beginning; the request's whole
    // body still counts against the limit.
    const std::size_t counted = header_end + 1;
    piece(*number, head.substr(counted), std::move(rest), counted, reply);
  } else if (step == "close") {
    close(*number, reply);
  } else if (step == "abort") {
    state_->transfers.erase(*number);
    reply({true, nullptr, {}});
  } else {
    reply(refused("malformed bridge call"));
  }
}

void LargeCalls::open(const nlohmann::json& header, const Reply& reply) {
  const auto command = header.find("command");
  const auto arguments = header.find("args");
  const auto streamed = header.find("streamed");
  if (command == header.end() || !command->is_string() || arguments == header.end() ||
      streamed == header.end() || !streamed->is_string()) {
    reply(refused("malformed bridge call"));
    return;
  }
  auto opening = open_(command->get<std::string>(), *arguments, streamed->get<std::string>());
  if (!opening.stream) {
    reply(refused(std::move(opening.error)));
    return;
  }
  const std::uint64_t number = state_->next++;
  state_->transfers[number].stream = std::move(opening.stream);
  reply({true, number, {}});
}

void LargeCalls::piece(std::uint64_t number, std::string bytes, RestOfBody rest,
                       std::size_t counted, const Reply& reply) {
  const auto found = state_->transfers.find(number);
  if (found == state_->transfers.end()) {
    reply(refused("no such call"));
    return;
  }
  Transfer& transfer = found->second;
  if (transfer.busy) {
    reply(refused("the previous piece is still being written"));
    return;
  }
  transfer.busy = true;
  // The reader belongs to the request, which lives on the main thread: the background work only
  // borrows it, and the completion, on the main thread, lets it go.
  auto reader = std::make_shared<RestOfBody>(std::move(rest));
  auto whole = std::make_shared<bool>(false);
  background_(
      [stream = transfer.stream, bytes = std::move(bytes), rest_of_body = reader.get(), whole,
       counted] {
        std::size_t size = counted + bytes.size();
        if (!bytes.empty()) stream->write(bytes);
        bool within = true;
        const bool read = !*rest_of_body || (*rest_of_body)([&](std::string_view slice) {
          size += slice.size();
          within = within && size <= kMaxBody;
          if (within) stream->write(slice);
        });
        *whole = read && within;
      },
      [weak = std::weak_ptr<State>(state_), number, reply, reader, whole]() mutable {
        reader.reset();
        const auto state = weak.lock();
        if (!state) return;
        const auto found = state->transfers.find(number);
        if (found == state->transfers.end()) return;
        if (!*whole) {
          // Part of the piece may have reached the command: the call cannot go on, and
          // dropping it leaves nothing of it behind.
          state->transfers.erase(found);
          reply(refused("the piece could not be read whole"));
          return;
        }
        found->second.busy = false;
        reply({true, nullptr, {}});
      });
}

void LargeCalls::close(std::uint64_t number, const Reply& reply) {
  const auto found = state_->transfers.find(number);
  if (found == state_->transfers.end()) {
    reply(refused("no such call"));
    return;
  }
  if (found->second.busy) {
    reply(refused("the previous piece is still being written"));
    return;
  }
  // The call leaves the table now: no piece can follow its close.
  auto stream = std::move(found->second.stream);
  state_->transfers.erase(found);
  background_([stream] { stream->finish(); },
              [weak = std::weak_ptr<State>(state_), stream, reply] {
                // The command's work is done and its effects follow even when the window is
                // gone by now; only the answer has nowhere to go then.
                auto answer = stream->complete().dump(-1, ' ', false,
                                                      nlohmann::json::error_handler_t::replace);
                if (weak.lock()) reply({true, std::move(answer), {}});
              });
}

}  // namespace lumera::shell
