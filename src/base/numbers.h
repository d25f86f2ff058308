// Number texts and conversions used by every reader of game data: the standard float notation, plain decimal
// integers, and float-to-integer conversions that saturate (not-a-number gives 0) instead of being undefined.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace base {

// Standard notation: an optional sign, then digits with an optional decimal point (at least one digit on some
// side of it) and an optional exponent ('e' or 'E', optional sign, digits), or one of the words inf, infinity and
// nan in any letter case. No blanks anywhere. The value is the nearest representable one (ties to even); a value
// beyond the range becomes an infinity and one below the smallest denormal becomes zero.
std::optional<float> parse_f32(std::string_view text);
std::optional<double> parse_f64(std::string_view text);

// Decimal integers: an optional '+' (or '-' for signed types) and at least one digit; nothing else, and the
// value must fit the type.
template <std::integral T>
std::optional<T> parse_int(std::string_view text);

// Float to integer, truncating toward zero; values beyond the type's range give its limit and not-a-number gives 0.
template <std::integral I, std::floating_point F>
constexpr I saturate_cast(F value) {
  if (std::isnan(value)) return 0;
  // The limits are compared as F; the upper one is exclusive because max() may round up to 2^bits.
  constexpr F lo = static_cast<F>(std::numeric_limits<I>::min());
  constexpr F hi = static_cast<F>(std::numeric_limits<I>::max());
  if (value <= lo) return std::numeric_limits<I>::min();
  if (value >= hi) return std::numeric_limits<I>::max();
  return static_cast<I>(value);
}

// Rounds to the nearest integer with halves to the even neighbour (the processor's default rounding), saturating.
template <std::integral I, std::floating_point F>
I round_even_saturate(F value) {
  return saturate_cast<I>(std::nearbyint(value));
}

// Rounds to the nearest integer with halves away from zero, saturating.
template <std::integral I, std::floating_point F>
I round_away_saturate(F value) {
  return saturate_cast<I>(std::round(value));
}

extern template std::optional<int8_t> parse_int<int8_t>(std::string_view);
extern template std::optional<int16_t> parse_int<int16_t>(std::string_view);
extern template std::optional<int32_t> parse_int<int32_t>(std::string_view);
extern template std::optional<int64_t> parse_int<int64_t>(std::string_view);
extern template std::optional<uint8_t> parse_int<uint8_t>(std::string_view);
extern template std::optional<uint16_t> parse_int<uint16_t>(std::string_view);
extern template std::optional<uint32_t> parse_int<uint32_t>(std::string_view);
extern template std::optional<uint64_t> parse_int<uint64_t>(std::string_view);

}  // namespace base
