// The mode set-ups' number readers: each trims its text and refuses anything after the number.
#include "game/modes/script_numbers_internal.h"

#include "base/numbers.h"
#include "base/white_space.h"

namespace script_numbers {

// Both go through the one reader of script numbers, so a C library's extra forms ("0x10", "nan(7)", a locale's
// decimal comma) never reach a mode's values.
std::optional<int64_t> read_i64(std::string_view text) {
  return base::parse_int<int64_t>(base::trim_white_space(text));
}

std::optional<float> read_f32(std::string_view text) { return base::parse_f32(base::trim_white_space(text)); }

std::optional<uint32_t> read_u32(std::string_view text) {
  return base::parse_int<uint32_t>(base::trim_white_space(text));
}

std::optional<std::string_view> first(const con::Template& tmpl, std::string_view property) {
  auto values = tmpl.get(property);
  if (!values || values->empty()) return std::nullopt;
  return (*values)[0];
}

}  // namespace script_numbers
