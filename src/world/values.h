// Readers of the values that templates and placed objects carry: the lenient numbers of x/y/z triples, slash
// lists, the strict numbers and flags of single values, and the random-geometry child name. None of them fails:
// a value that does not read gives none, and each caller takes its default.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "world/level_objects.h"

namespace world {

// A number read the way the game reads each part of a triple: the whole text in standard notation, else its
// longest leading number (sign, digits, fraction, exponent), so "12.5m" gives 12.5, "3e2x" 300 and "abc" none.
std::optional<double> lenient_f64(std::string_view text);

// "x/y/z": exactly three '/'-separated parts, each trimmed of white space and read leniently; none for none,
// and none when a part is not finite (nan, inf or beyond the range of a double).
std::optional<Vec3d> parse_vec3(std::optional<std::string_view> text);

// Any number of '/'-separated parts, read as parse_vec3 reads them; none when a part is not a number (so the
// empty text, one empty part, gives none).
std::optional<std::vector<double>> split_slashes(std::string_view text);

// The child's name with "1" appended when the first value of "setrandomgeometries" is a whole number from 1 up;
// the name unchanged otherwise.
std::string random_geometry_name(std::string_view child, std::span<const std::string> values);

// The first value of a property's values, when there is one.
std::optional<std::string_view> first_value(std::optional<std::span<const std::string>> values);

// The first value in standard decimal notation with nothing around it; none when missing, not a number or not
// finite.
std::optional<double> read_f64(std::optional<std::span<const std::string>> values);

// True when a '/'-separated part of `text` reads (leniently) as a number that is not finite.
bool holds_non_finite(std::string_view text);

// The first value as an unsigned 32-bit decimal (optional '+'); none when missing, unreadable or too large.
std::optional<uint32_t> read_u32(std::optional<std::span<const std::string>> values);

// The first value as a signed 64-bit decimal (optional sign); none when missing, unreadable or out of range.
std::optional<int64_t> read_i64(std::optional<std::span<const std::string>> values);

// True when the first value, trimmed of white space, is exactly "1".
bool read_flag(std::optional<std::span<const std::string>> values);

// The text with every '\' replaced by '/'.
std::string forward_slashes(std::string_view text);

}  // namespace world
