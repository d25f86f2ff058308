// A member of a side of bots for the move step's tables: a life made as the team factory makes it, the step's
// records, the member's parameters and switches; and a demo game of lone bots whose bot slots keep each bot's last
// view, copied (its player view cache emptied) for the step's stages to read. A case may move a soldier, as a spawn
// would, and never ticks between placing and asking.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "bots/attach/attach.h"
#include "bots/attach/stand_in.h"
#include "bots/body/ground_tests.h"
#include "bots/individual/life.h"
#include "bots/individual/moves/moves_internal.h"
#include "bots/params/params.h"
#include "game/tick/tick.h"
#include "server/game.h"
#include "sim/level.h"
#include "sim/sim.h"
#include "support/bot_demo.h"

namespace moves_test {

struct Bot {
  std::unique_ptr<life::Life> life;
  moves::MoveState state;
  moves::StepMarks marks;
  moves::SlotState slot;
  params::BotParams params;
  moves::MoveSwitches switches;
  uint8_t skill = 1;

  explicit Bot(uint64_t player, std::shared_ptr<body::BodyWorld> world = nullptr)
      : life(life::new_life(life::LevelTuning{}, std::move(world), player, 0)) {}
  moves::Member member() {
    return moves::Member{.life = *life, .step_state = state, .step_marks = marks, .params = params,
                         .switches = switches, .skill = skill, .slot_state = slot};
  }
};

struct ViewGame {
  std::unique_ptr<sim::Sim> sim;

  explicit ViewGame(size_t bots = 4) {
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
  sim::BotView view(uint64_t p) const {
    sim::BotView v = sim->bot_slots.at(sim::PlayerRow{p}).view;
    v.view_cache = {};
    return v;
  }
  // Puts the player's soldier at `at`, as a spawn does.
  void place(uint64_t p, sim::Vec3 at) {
    sim->control_objects[*sim->players[sim::PlayerRow{p}].soldier].mover.body.position = at;
  }
  float terrain(float x, float z) const { return body::terrain_height(sim->level, x, z).value_or(NAN); }
  std::shared_ptr<body::BodyWorld> world() const { return bots::shared_world(*sim->factories.at(sim::Side::One)); }
};

}  // namespace moves_test
