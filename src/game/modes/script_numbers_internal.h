// The number readers that the conquest and objective set-ups share: a script value is trimmed of white space, and a
// text that is not wholly its number counts as missing, so that the caller's default holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "con-game/templates.h"

namespace script_numbers {

// A signed decimal (strtoll, base 10) that fits 64 bits.
std::optional<int64_t> read_i64(std::string_view text);

// A float as strtof reads it.
std::optional<float> read_f32(std::string_view text);

// An unsigned 32-bit decimal: an optional '+' and digits only, without overflow.
std::optional<uint32_t> read_u32(std::string_view text);

// The first value of the template's property, untrimmed; none when the property is missing or has no value.
std::optional<std::string_view> first(const con::Template& tmpl, std::string_view property);

}  // namespace script_numbers
