// The demo level loaded for the contact tests: a running conquest round, objects made from their templates by the
// object factory, and a player whose soldier is in play for the driving cases.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>
#include <variant>

#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "sim/create/object_factory.h"
#include "sim/sim.h"
#include "support/demo_game_suite.h"

namespace sim::testing {

class ContactDemo : public DemoGameSuite {
 protected:
  void SetUp() override {
    level_ = load("conquest");
    ASSERT_TRUE(level_);
    sim_.emplace(Sim::create(*level_, 1.0 / 30));
    start_round(*sim_);
  }
  Sim& sim() { return *sim_; }
  ObjectRow make(std::string_view name, Vec3 at) {
    const auto made = create::create_object(sim(), name, at, IDENTITY3);
    EXPECT_TRUE(made && std::holds_alternative<ObjectRow>(*made)) << name;
    return std::get<ObjectRow>(*made);
  }
  // A player of side one whose soldier has spawned.
  PlayerRow soldier_in_play() {
    const PlayerRow p = players::add_player(sim(), Side::One, false);
    for (int i = 0; i < 200 && !sim().players[p].in_play; ++i) tick(sim());
    EXPECT_TRUE(sim().players[p].in_play);
    return p;
  }
  // The soldier of a new player of `team`, once he has spawned.
  ObjectRow soldier_of_new_player(Side team) {
    const PlayerRow p = players::add_player(sim(), team, false);
    for (int i = 0; i < 200 && !sim().players[p].in_play; ++i) tick(sim());
    EXPECT_TRUE(sim().players[p].in_play && sim().players[p].soldier);
    return *sim().players[p].soldier;
  }
  float ground_at(float x, float z) const { return level_->world.height_normal(x, z).height_m; }

  std::unique_ptr<Level> level_;
  std::optional<Sim> sim_;
};

}  // namespace sim::testing
