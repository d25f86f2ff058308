// Everything the content manager prints goes through here, so that text from outside (mod versions and names,
// folder names, arguments) never reaches the terminal with control characters in it.
#pragma once

#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace content {

// The text as valid UTF-8 with every control character (C0, DEL, C1) and every ill-formed byte sequence
// replaced by U+FFFD.
std::string printable(std::string_view text);

// One line on standard output: the printable form of `text`, then a line feed.
void print_line(std::string_view text);

// One line on standard error, formed the same way.
void print_error_line(std::string_view text);

// Flushes standard output; an error when anything printed on it did not arrive (the system's text).
tl::expected<void, std::string> finish_output();

}  // namespace content
