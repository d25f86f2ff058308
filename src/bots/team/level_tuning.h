// The per-level tuning of the bots' lives: a table of four named levels and a default row, matched on the level
// name with its ASCII letters lowered.
#pragma once

#include <string_view>

#include "bots/individual/life_tuning.h"

namespace bots {

using LevelTuning = life::LevelTuning;

// The row of the level named (the whole name, ASCII letters lowered); the default row for every other name.
LevelTuning level_tuning(std::string_view level_name);

}  // namespace bots
