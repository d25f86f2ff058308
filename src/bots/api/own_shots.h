// How many shots a bot's soldier fired since a cursor into the Sim's shot log: several entries of one tick count
// as one shot. The cursor is an absolute position in the log (entries trimmed from its front included), so it
// stays good across trims.
#pragma once

#include <cstdint>
#include <limits>

#include "sim/bot_view.h"

namespace bot_api {

inline constexpr uint64_t SHOT_CURSOR_NONE = std::numeric_limits<uint64_t>::max();  // reads the whole log

// Counts the bot's soldier's shot ticks from the cursor to the log's end and moves the cursor there.
uint32_t own_shots_since(const sim::BotView& view, uint64_t& cursor);

}  // namespace bot_api
