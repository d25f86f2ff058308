// Names and text forms of the move conditions.
#include "bots/plans/move_conditions.h"

#include <charconv>
#include <cmath>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace tactics {

// Builds the trace text of move conditions: a list is joined from its items, an item takes its
// tag's name, and MinDirectness alone adds its value. That value goes through float_text, which
// point goals use too, so a change to the number format shows in both.
std::string_view name(MoveConditionTag tag) {
  switch (tag) {
    case MoveConditionTag::ReachBefore: return "ReachBefore";
    case MoveConditionTag::NotTowards: return "NotTowards";
    case MoveConditionTag::Unclaimed: return "Unclaimed";
    case MoveConditionTag::MinDirectness: return "MinDirectness";
    case MoveConditionTag::HiddenCrouch: return "HiddenCrouch";
    case MoveConditionTag::SeesStanding: return "SeesStanding";
    case MoveConditionTag::PeekNear: return "PeekNear";
    case MoveConditionTag::MateNear: return "MateNear";
    case MoveConditionTag::MateWatches: return "MateWatches";
    case MoveConditionTag::StraightWay: return "StraightWay";
  }
  return "?";
}

std::string float_text(float value) {
  // NaN and the infinities leave first, so their spelling is fixed here and the range test below
  // sees finite values.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buffer[64];
  const float size = std::fabs(value);
  // Plain digits between 1e-4 and 1e16, an exponent outside (as 1e20 or 1.5e-7), the way traces are read.
  if (size == 0.0f || (size >= 1e-4f && size < 1e16f)) {
    // Without a precision, to_chars writes the fewest digits that read back to the same float, and
    // it ignores the locale.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string s(buffer, ec == std::errc() ? end : buffer);
    // A whole number comes out without a point, so 1 becomes "1.0" and -40 becomes "-40.0".
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
  }
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string s(buffer, ec == std::errc() ? end : buffer);
  const size_t e = s.find('e');
  if (e == std::string::npos) return s;
  std::string exponent = s.substr(e + 1);
  const bool negative = !exponent.empty() && exponent[0] == '-';
  // to_chars writes a sign and at least two exponent digits. The sign is remembered and cut, then
  // leading zeros go: 1e-07 ends as 1e-7 and 1e+20 as 1e20.
  if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.erase(0, 1);
  while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
  return s.substr(0, e) + "e" + (negative ? "-" : "") + exponent;
}

std::string text(const MoveConditions& c) {
  if (c.tag == MoveConditionTag::MinDirectness) return fmt::format("{}({})", name(c.tag), float_text(c.value));
  return std::string(name(c.tag));
}

std::string text(std::span<const MoveConditions> list) {
  std::vector<std::string> items;
  for (const MoveConditions& item : list) items.push_back(text(item));
  return fmt::format("[{}]", fmt::join(items, ", "));
}

}  // namespace tactics
