// The conditions a candidate position of the position search must meet, and their text form in the team traces:
// a condition without a value by its name, MinDirectness with its value in parentheses, a list in brackets.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tactics {

enum class MoveConditionTag : uint32_t {
  ReachBefore = 0,
  NotTowards = 1,
  Unclaimed = 2,
  MinDirectness = 3,
  HiddenCrouch = 4,
  SeesStanding = 5,
  PeekNear = 6,
  MateNear = 7,
  MateWatches = 8,
  StraightWay = 9,
};

std::string_view name(MoveConditionTag tag);

// One condition: a tag and the value only MinDirectness reads.
struct MoveConditions {
  MoveConditionTag tag = MoveConditionTag::ReachBefore;
  float value = 0;  // MinDirectness: the least directness a spot must have

  bool operator==(const MoveConditions&) const = default;
};

// "ReachBefore", "MinDirectness(0.5)", "MinDirectness(1.0)".
std::string text(const MoveConditions& c);
// "[ReachBefore, MinDirectness(0.25)]"; "[]" when empty.
std::string text(std::span<const MoveConditions> list);

// A 32-bit float in its shortest form that reads back the same, always with a decimal point or an exponent:
// 0.25, 1.0, 1e20.
std::string float_text(float value);

}  // namespace tactics
