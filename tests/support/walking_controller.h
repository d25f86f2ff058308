// A walking controller for the tests of bots on foot, until the bots' lives land: installed as both sides'
// factory where attach_bots puts them, each tick it walks its soldier toward the goal the test set for its player,
// as the life step's walk path does with no target: the walker's step in its first call form, the pitch, the turn
// and throttle, the ladder and link inputs and the stall handling. It keeps every list, so a warm walking bot
// allocates nothing, and it leaves the spawn to the game.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "bots/api/views.h"
#include "bots/body/walker.h"
#include "bots/body/world.h"
#include "bots/individual/walk_inputs.h"
#include "bots/individual/walk_stall.h"
#include "sim/bot_controller.h"
#include "sim/sim.h"

namespace walk_tests {

// Where a bot walks: the goal point (x and z used) and its radius.
struct WalkGoal {
  sim::Vec3 point{};
  float radius = 10;
};

// What the walking bots of a game share: their world, their routes by side (goals in turn: the next once the bot
// stands within the goal's radius of one) and what the tests watch of every walker after its tick.
struct WalkPlan {
  std::shared_ptr<body::BodyWorld> world;
  std::map<sim::Side, std::vector<WalkGoal>> by_side;
  uint8_t team_walk = 0;
  std::map<uint64_t, walker::WalkerState> seen;  // a copy of each walker after its latest tick, when `watch`
  bool watch = false;
};

class WalkingController final : public sim::BotController {
 public:
  WalkingController(std::shared_ptr<WalkPlan> plan, sim::PlayerRow player)
      : plan_(std::move(plan)), player_(player), rng_(0x5eed0000u + player.value * 0x9e3779b97f4a7c15u) {
    walker_.team_walk = plan_->team_walk;
  }

  void tick(sim::BotView& view, std::vector<sim::ControlInput>& inputs) override {
    if (view.seat || !view.soldier) return;
    if (!started_) {
      started_ = true;
      walker::start(walker_, view);
    }
    const std::optional<WalkGoal> goal = goal_of(view);
    if (!goal) return;
    const std::optional<body::GroundPoint> point =
        walker::step(walker_, view, rng_, *plan_->world, 1, goal->point, goal->radius, 1, 0);
    inputs.push_back({life::INPUT_LOOK_Y, life::climb_pitch(walker_, view).look});
    const sim::Vec3 f = walker::facing(view);
    std::optional<body::GroundPoint> offset;
    if (point) offset = body::GroundPoint{(*point)[0] - view.position.x, (*point)[1] - view.position.z};
    life::steer_inputs({f.x, f.z}, offset, inputs);
    life::ladder_inputs(walker_, view, inputs);
    life::link_jump(walker_, view, *plan_->world, inputs);
    if (life::walk_fight_step(walker_, view, rng_, view.player.value, point, point.has_value(), true, inputs, out_,
                              soldiers_)) {
      inputs.swap(out_);
    }
    if (plan_->watch) plan_->seen[player_.value] = walker_;
  }
  std::optional<sim::RadioCall> radio(sim::BotView&) override { return std::nullopt; }
  sim::SpawnChoice spawn_choice(sim::SpawnInput&) override {
    return sim::SpawnChoice{.tag = sim::SpawnChoiceTag::NoChoice};
  }

 private:
  std::optional<WalkGoal> goal_of(const sim::BotView& view) {
    const auto it = plan_->by_side.find(view.team);
    if (it == plan_->by_side.end() || it->second.empty()) return std::nullopt;
    const std::vector<WalkGoal>& route = it->second;
    if (leg_ + 1 < route.size()) {
      const WalkGoal& g = route[leg_];
      if (std::hypot(view.position.x - g.point.x, view.position.z - g.point.z) < g.radius) {
        leg_ += 1;
        walker::reset(walker_);
      }
    }
    return route[std::min(leg_, route.size() - 1)];
  }

  std::shared_ptr<WalkPlan> plan_;
  sim::PlayerRow player_;
  uint64_t rng_ = 0;
  walker::WalkerState walker_;
  bool started_ = false;
  size_t leg_ = 0;
  std::vector<sim::ControlInput> out_;
  std::vector<bot_api::SoldierView> soldiers_;
};

class WalkingFactory final : public sim::ControllerFactory {
 public:
  explicit WalkingFactory(std::shared_ptr<WalkPlan> plan) : plan_(std::move(plan)) {}
  std::unique_ptr<sim::BotController> make_controller(sim::PlayerRow player) override {
    return std::make_unique<WalkingController>(plan_, player);
  }

 private:
  std::shared_ptr<WalkPlan> plan_;
};

// Replaces both sides' factories (before any bot was made) with walking ones sharing `plan`.
inline void install_walkers(sim::Sim& sim, const std::shared_ptr<WalkPlan>& plan) {
  for (const sim::Side side : {sim::Side::One, sim::Side::Two}) {
    sim.factories[side] = std::make_unique<WalkingFactory>(plan);
  }
}

}  // namespace walk_tests
