// Helpers the life's tick files share: the vehicle branch of the step, the leave press, the held item's class
// and the level look of a bot on foot.
#pragma once

#include <vector>

#include "bots/individual/life.h"
#include "bots/items/item_class.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace life {

// The step of a bot seated in a vehicle; the list is the tick's result.
void in_vehicle(Life& life, const sim::BotView& view, std::vector<sim::ControlInput>& out);
// Flips the use toggle and presses c_PIUse with its new value.
void leave(Life& life, std::vector<sim::ControlInput>& out);
weapons::ItemClass held_class(const sim::BotView& view);
// The mouse-look-y value that levels the look: clamp(asin(fy) in degrees / 2.5, -4, 4).
float level_look(const sim::BotView& view);

}  // namespace life
