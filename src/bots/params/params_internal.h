// The loader's way from a descriptor row to its field of BotParams: one member pointer per row, in table order,
// of the field's own width. Only the params module reads it.
#pragma once

#include <array>
#include <cstdint>
#include <variant>

#include "bots/params/params.h"

namespace params {

using FieldRef = std::variant<float BotParams::*, double BotParams::*, uint64_t BotParams::*>;

extern const std::array<FieldRef, PARAM_COUNT> PARAM_FIELDS;

}  // namespace params
