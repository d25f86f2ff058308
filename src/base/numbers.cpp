// Parsing of number texts. std::from_chars does the rounding; the grammar is checked here first because
// from_chars accepts forms the notation does not (a "nan(...)" payload, hex digits) and refuses a leading '+'.
#include "base/numbers.h"

#include <charconv>
#include <string>

#include "base/unicode.h"

namespace base {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Checks the decimal grammar of an unsigned number body (after the sign).
bool decimal_body(std::string_view s) {
  size_t i = 0, int_digits = 0, frac_digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++int_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}

template <class F>
std::optional<F> parse_float(std::string_view text) {
  bool negative = false;
  std::string_view body = text;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  F value;
  if (ascii_iequals(body, "inf") || ascii_iequals(body, "infinity")) {
    value = std::numeric_limits<F>::infinity();
  } else if (ascii_iequals(body, "nan")) {
    value = std::numeric_limits<F>::quiet_NaN();
  } else {
    if (!decimal_body(body)) return std::nullopt;
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec == std::errc::result_out_of_range) {
      // from_chars leaves the value alone on overflow and underflow; tell them apart by the magnitude asked for.
      std::string copy(body);
      double approx = std::strtod(copy.c_str(), nullptr);
      value = std::fabs(approx) >= 1.0 ? std::numeric_limits<F>::infinity() : F(0);
    } else if (ec != std::errc() || ptr != body.data() + body.size()) {
      return std::nullopt;
    }
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<float> parse_f32(std::string_view text) { return parse_float<float>(text); }
std::optional<double> parse_f64(std::string_view text) { return parse_float<double>(text); }

template <std::integral T>
std::optional<T> parse_int(std::string_view text) {
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) return std::nullopt;
  } else if (!text.empty() && text[0] == '-' && !std::is_signed_v<T>) {
    return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  T value{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

template std::optional<int8_t> parse_int<int8_t>(std::string_view);
template std::optional<int16_t> parse_int<int16_t>(std::string_view);
template std::optional<int32_t> parse_int<int32_t>(std::string_view);
template std::optional<int64_t> parse_int<int64_t>(std::string_view);
template std::optional<uint8_t> parse_int<uint8_t>(std::string_view);
template std::optional<uint16_t> parse_int<uint16_t>(std::string_view);
template std::optional<uint32_t> parse_int<uint32_t>(std::string_view);
template std::optional<uint64_t> parse_int<uint64_t>(std::string_view);

}  // namespace base
