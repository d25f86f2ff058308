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
#include "bots/body/ground_tests.h"
#include "game/tick/tick.h"
#include "server/game.h"
#include "sim/level.h"
#include "sim/sim.h"
#include "support/bot_demo.h"

namespace moves_test {

struct Game {
  std::unique_ptr<sim::Sim> sim;

  explicit Game(size_t bots = 6) {
    bot_api::set_team_bots(false);
    sim = std::make_unique<sim::Sim>(server::new_game(bot_demo::level(), bots));
    bot_api::set_team_bots(true);
    sim->start_countdown = 0;
    sim->round_running = true;
    for (int i = 0; i < 400 && !all_ticked(bots); ++i) sim::tick(*sim);
    EXPECT_TRUE(all_ticked(bots));
  }
  bool all_ticked(size_t bots) const {
    for (uint64_t p = 0; p < bots; ++p) {
      const auto it = sim->bot_slots.find(sim::PlayerRow{p});
      if (it == sim->bot_slots.end() || !it->second.view.soldier) return false;
    }
    return true;
  }
  // A copy of the view the bot phase built for the bot at its last tick.
  sim::BotView view(uint64_t p) const {
    sim::BotView v = sim->bot_slots.at(sim::PlayerRow{p}).view;
    v.view_cache = {};
    return v;
  }
  // Puts the player's soldier at `at`, as a spawn does.
  void place(uint64_t p, sim::Vec3 at) {
    sim->control_objects[*sim->players[sim::PlayerRow{p}].soldier].mover.body.position = at;
  }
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
  float terrain(float x, float z) const { return body::terrain_height(sim->level, x, z).value_or(NAN); }
};

}  // namespace moves_test
