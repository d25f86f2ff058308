// A server game on the demo level with two bots whose controllers stand still (walking ones without a goal), run
// until both soldiers are in play: the views the bot phase built for them, and a world of its own whose mesh graph
// is the level's, watched, for the walker's steps. Tests move a view in time or place and hand it on.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "bots/attach/stand_in.h"
#include "bots/body/world.h"
#include "game/tick/tick.h"
#include "server/game.h"
#include "support/bot_demo.h"
#include "support/walking_controller.h"
#include "watched_graph.h"

namespace walk_tests {

class WalkFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_ = std::make_unique<sim::Sim>(server::new_game(bot_demo::level(), 2));
    sim_->start_countdown = 0;
    sim_->round_running = true;
    attached_ = bots::shared_world(*sim_->factories.at(sim::Side::One));
    auto plan = std::make_shared<WalkPlan>();
    plan->world = attached_;
    install_walkers(*sim_, plan);
    for (int t = 0; t < 90 && sim_->bot_slots.size() < 2; ++t) sim::tick(*sim_, false);
    for (int t = 0; t < 60; ++t) sim::tick(*sim_, false);  // both soldiers have landed
    ASSERT_EQ(sim_->bot_slots.size(), 2u);
    const body::PathGraph* mesh = query::world_query(attached_->graph, sim_->level);
    ASSERT_NE(mesh, nullptr);
    world_ = std::make_shared<body::BodyWorld>();
    world_->graph.get([&]() -> std::unique_ptr<body::PathGraph> {
      auto g = std::make_unique<WatchedGraph>(*mesh);
      graph_ = g.get();
      return g;
    });
  }

  // The bot phase's latest view of the first (or second) bot.
  sim::BotView view(size_t which = 0) const {
    auto it = sim_->bot_slots.begin();
    if (which > 0) ++it;
    return it->second.view;
  }
  // The same view at another time and position (the eye kept 0.6 m above it).
  static sim::BotView moved(sim::BotView v, double time, sim::Vec3 at) {
    v.time = time;
    v.position = at;
    v.eye = sim::Vec3{at.x, at.y + 0.6f, at.z};
    return v;
  }
  sim::ControlObject& soldier(size_t which = 0) { return sim_->control_objects[*view(which).soldier]; }

  std::unique_ptr<sim::Sim> sim_;
  std::shared_ptr<body::BodyWorld> attached_, world_;
  const WatchedGraph* graph_ = nullptr;
};

}  // namespace walk_tests
