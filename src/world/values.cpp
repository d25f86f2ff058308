// Readers of template and placed-object values. Every reader takes the text as the interpreter handed it over
// and never fails; trimming is of Unicode white space.
#include "world/values.h"

#include <cmath>

#include "base/numbers.h"
#include "base/white_space.h"

namespace world {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of digits at `pos`.
size_t digits_at(std::string_view s, size_t pos) {
  size_t n = 0;
  while (pos + n < s.size() && is_digit(s[pos + n])) ++n;
  return n;
}

// Calls `each` with every '/'-separated part, trimmed; stops and answers false when `each` does.
template <class F>
bool for_each_part(std::string_view text, F each) {
  size_t start = 0;
  while (true) {
    size_t slash = text.find('/', start);
    size_t length = slash == std::string_view::npos ? std::string_view::npos : slash - start;
    std::string_view part = text.substr(start, length);
    if (!each(base::trim_white_space(part))) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace

std::optional<double> lenient_f64(std::string_view text) {
  if (auto whole = base::parse_f64(text)) return whole;
  // The longest leading number: sign, digits, then '.' with digits, at least one digit in all.
  size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  size_t int_digits = digits_at(text, pos);
  pos += int_digits;
  size_t frac_digits = 0;
  if (pos < text.size() && text[pos] == '.') {
    frac_digits = digits_at(text, pos + 1);
    if (frac_digits > 0) pos += 1 + frac_digits;
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  size_t end = pos;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t e = end + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    size_t exp_digits = digits_at(text, e);
    if (exp_digits > 0) end = e + exp_digits;
  }
  if (auto with_exponent = base::parse_f64(text.substr(0, end))) return with_exponent;
  return base::parse_f64(text.substr(0, pos));
}

std::optional<Vec3d> parse_vec3(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  double v[3];
  size_t n = 0;
  bool all = for_each_part(*text, [&](std::string_view part) {
    if (n == 3) return false;
    auto number = lenient_f64(part);
    if (!number) return false;
    v[n++] = *number;
    return true;
  });
  if (!all || n != 3) return std::nullopt;
  // Not-a-number and infinities would reach every computation with the place; such a triple does not read.
  if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) return std::nullopt;
  return Vec3d{v[0], v[1], v[2]};
}

std::optional<std::vector<double>> split_slashes(std::string_view text) {
  std::vector<double> out;
  bool all = for_each_part(text, [&](std::string_view part) {
    auto number = lenient_f64(part);
    if (number) out.push_back(*number);
    return number.has_value();
  });
  if (!all) return std::nullopt;
  return out;
}

std::string random_geometry_name(std::string_view child, std::span<const std::string> values) {
  std::string name(child);
  if (values.empty()) return name;
  auto count = base::parse_int<int32_t>(base::trim_white_space(values.front()));
  if (count && *count >= 1) name += '1';
  return name;
}

std::optional<std::string_view> first_value(std::optional<std::span<const std::string>> values) {
  if (!values || values->empty()) return std::nullopt;
  return std::string_view(values->front());
}

std::optional<double> read_f64(std::optional<std::span<const std::string>> values) {
  auto text = first_value(values);
  if (!text) return std::nullopt;
  auto number = base::parse_f64(*text);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

bool holds_non_finite(std::string_view text) {
  // Only "nan", "inf", an exponent or more digits than a double's range reads as a number that is not finite;
  // the plain numbers of a level's scripts are passed over without being read.
  constexpr size_t MAX_FINITE_DIGITS = 300;
  if (text.size() < MAX_FINITE_DIGITS && text.find_first_of("nNiIeE") == std::string_view::npos) return false;
  bool found = false;
  for_each_part(text, [&](std::string_view part) {
    auto number = lenient_f64(part);
    found = found || (number && !std::isfinite(*number));
    return !found;
  });
  return found;
}

std::optional<uint32_t> read_u32(std::optional<std::span<const std::string>> values) {
  auto text = first_value(values);
  return text ? base::parse_int<uint32_t>(*text) : std::nullopt;
}

std::optional<int64_t> read_i64(std::optional<std::span<const std::string>> values) {
  auto text = first_value(values);
  return text ? base::parse_int<int64_t>(*text) : std::nullopt;
}

bool read_flag(std::optional<std::span<const std::string>> values) {
  auto text = first_value(values);
  return text && base::trim_white_space(*text) == "1";
}

std::string forward_slashes(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

}  // namespace world
