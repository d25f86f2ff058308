// A server game of the shared demo level with lone bots, whose bot slots keep the view of each bot's last tick.
// A test takes a copy of a bot's view (its player view cache emptied) and may place soldiers where a case needs
// them, as a spawn would; it never ticks between placing and asking, so the lives do not move them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string_view>

#include "bots/api/views.h"
#include "bots/attach/attach.h"
#include "bots/individual/moves/member_fixture.h"
#include "bots/body/ground_tests.h"
#include "game/tick/tick.h"
#include "server/game.h"
#include "sim/level.h"
#include "sim/sim.h"
#include "support/bot_demo.h"

namespace moves_test {

// The move step's view game, with lookups of the demo level's objects and the players' sides.
struct Game : ViewGame {
  explicit Game(size_t bots = 6) : ViewGame(bots) {}
  // The n-th object of that template in row order (of that side when one is given).
  sim::ObjectRow object(std::string_view name, size_t n = 0, std::optional<sim::Side> side = std::nullopt) const {
    for (uint64_t r = 0; r < sim->control_objects.size(); ++r) {
      const sim::ControlObject& o = sim->control_objects[sim::ObjectRow{r}];
      if (o.removed || o.template_name != name || (side && o.team != *side)) continue;
      if (n-- == 0) return sim::ObjectRow{r};
    }
    ADD_FAILURE() << "no " << name << " in the demo level";
    return sim::ObjectRow{0};
  }
  sim::Side team(uint64_t p) const { return sim->players[sim::PlayerRow{p}].team; }
};

}  // namespace moves_test
