// Team think's own trace lines: once per run the flags and vehicles of the input, then at every think the side's
// squads and ride plan, the presence, the squads' trips, their rides and every mate's role. Appended to a text the
// caller writes out line by line.
#pragma once

#include <string>

#include "bots/team/think_records.h"

namespace think {

void trace_think(std::string& out, bots::Team& team, double now, const bots::ThinkInput& input);

}  // namespace think
