// The mode set-ups' number readers: each trims its text and refuses anything after the number.
#include "sim/modes/script_numbers_internal.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/numbers.h"
#include "base/white_space.h"

namespace script_numbers {

std::optional<int64_t> read_i64(std::string_view text) {
  const std::string t(base::trim_white_space(text));
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  // strtoll does not reset errno on success, so an ERANGE left by an earlier call would otherwise
  // refuse a good number.
  errno = 0;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  // On overflow strtoll consumes all the digits and returns the nearest limit, so only errno tells
  // "9223372036854775808" from a valid number.
  if (end != t.c_str() + t.size() || errno == ERANGE) return std::nullopt;
  return static_cast<int64_t>(v);
}

std::optional<float> read_f32(std::string_view text) {
  const std::string t(base::trim_white_space(text));
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  const float v = std::strtof(t.c_str(), &end);
  if (end != t.c_str() + t.size()) return std::nullopt;
  return v;
}

std::optional<uint32_t> read_u32(std::string_view text) {
  return base::parse_int<uint32_t>(base::trim_white_space(text));
}

// Gives the first value untrimmed, as the readers above trim for themselves. A missing property
// and one without values look the same to the caller.
std::optional<std::string_view> first(const con::Template& tmpl, std::string_view property) {
  auto values = tmpl.get(property);
  if (!values || values->empty()) return std::nullopt;
  return (*values)[0];
}

}  // namespace script_numbers
