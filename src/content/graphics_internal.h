// The graphics key table shared by the parser, the writer and the resolver.
#pragma once

#include <array>

#include "content/graphics.h"

namespace graphics {

enum class KeyKind : uint8_t { Whole16, Whole64, Number, Switch, Quality, Aa, Look };

struct KeyInfo {
  std::string_view name;
  KeyKind kind = KeyKind::Switch;
  float min = 0.0f;  // numbers: the range a set value is clamped into
  float max = 0.0f;
  Value original;  // default of the original edition
  Value enhanced;  // default of the enhanced edition
};

// By key, in table order.
extern const std::array<KeyInfo, KEY_COUNT> KEY_TABLE;

inline const KeyInfo& info(GraphicsKey key) { return KEY_TABLE[static_cast<size_t>(key)]; }

}  // namespace graphics
