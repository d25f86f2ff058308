// Errors that a step hands its caller: a kind to branch on plus the display text that callers show as is. Every
// module's error of that form is this one template over the module's own kinds; I/O errors are the first.
// Every reader returns these inside a tl::expected; nothing here throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace base {

enum class IoKind : uint8_t { NotFound, PermissionDenied, InvalidData, InvalidInput, UnexpectedEof, Other };

std::string_view name(IoKind kind);

// A failure: what kind of failure, for the callers that branch on it, and its text, complete.
template <class Kind>
struct Error {
  Kind kind{};
  std::string message;  // the display text, complete

  const std::string& text() const { return message; }
};

using IoError = Error<IoKind>;

template <class T>
using IoResult = tl::expected<T, IoError>;

inline tl::unexpected<IoError> io_error(IoKind kind, std::string message) {
  return tl::unexpected(IoError{.kind = kind, .message = std::move(message)});
}

inline tl::unexpected<IoError> invalid_data(std::string message) {
  return io_error(IoKind::InvalidData, std::move(message));
}

// The end-of-file error of a read that needed more bytes than the file had.
inline tl::unexpected<IoError> unexpected_eof() {
  return io_error(IoKind::UnexpectedEof, "failed to fill whole buffer");
}

// The operating system's error for errno value `err`: its text followed by " (os error N)".
IoError os_error(int err);

}  // namespace base
