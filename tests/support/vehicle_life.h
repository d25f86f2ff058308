// A life controller for the tests of bots with vehicles, packs and mines, until the bots' life step lands: installed
// as both sides' factory, each tick it offers the tick to the supply giving, then the sapper, then, on foot, the
// boarding once the sapper's board_after has passed, and in a driver's seat the sapper's vehicle stop and the
// driver toward the nearest flag its side does not hold; a bot on foot with nothing to do walks there with the
// sapper's walk. Its first tick seeds its stream, makes the mine plan and arms the boarding. Every list is kept.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bots/api/views.h"
#include "bots/body/world.h"
#include "bots/individual/boarding.h"
#include "bots/individual/driver.h"
#include "bots/individual/sapper.h"
#include "bots/individual/supply.h"
#include "sim/bot_controller.h"
#include "sim/sim.h"

namespace vehicle_tests {

// What the lives of a game share and what the tests watch of them.
struct LifePlan {
  std::shared_ptr<body::BodyWorld> world;
  life::VehicleTuning tuning;
  std::set<std::string> phases;  // every sapper phase and supply task seen, by name
  uint64_t mines_laid = 0;
  uint64_t heal_ticks = 0, repair_ticks = 0;  // ticks with a supply task that pressed the pack's trigger
  float nearest_way_mine_m = 1e9f;  // the least distance of a driver's way point from a mine of its side
  bool watch = true;
  bool walk = true;  // a bot on foot with nothing to do walks to its objective (over the mesh graph)
  uint64_t life_ticks = 0;  // ticks of bots with a soldier
  std::map<uint64_t, std::string> last;  // by player row: what its life did last, for the test's print
};

class VehicleLife final : public sim::BotController {
 public:
  VehicleLife(std::shared_ptr<LifePlan> plan, sim::PlayerRow player)
      : plan_(std::move(plan)), player_(player) {
    random_.state = 0xd21fe000u + player.value;
  }

  void tick(sim::BotView& view, std::vector<sim::ControlInput>& inputs) override {
    if (!view.soldier) return;
    plan_->life_ticks += 1;
    if (plan_->watch) {
      plan_->last[player_.value] = "kit " + std::to_string(view.kit) + " at " + std::to_string(int(view.position.x)) +
                                   "," + std::to_string(int(view.position.z)) + " sapper " +
                                   std::string(sapper::name(sapper_.phase)) + " supply " +
                                   std::to_string(int(supply_.task)) + (view.seat ? " seated" : "") +
                                   (vehicle_.chosen ? " chosen" : "") + " rs " + std::to_string(vehicle_.retry_set);
    }
    if (!started_) {
      started_ = true;
      sapper::init(sapper_, view, random_, plan_->tuning);
      vehicle_.retry_set = true;
      // Aircraft are the pilots' (this life flies nothing): left alone.
      bot_api::soldier_views(view, 0, view.sim->control_objects.size(), objects_);
      for (const bot_api::SoldierView& o : objects_) {
        if (craft::flies(o.kind)) life::add_row(vehicle_.leave_alone, o.row.value);
      }
    }
    choose_objective(view);
    if (view.seat) {
      if (view.seat->seat != 0) return;
      if (sapper::leave_check(sapper_, view, *view.seat)) {
        toggle_ = toggle_ ? 0 : 1;
        inputs.push_back({10, toggle_ ? 1.0f : 0.0f});  // c_PIUse
        return;
      }
      const driver::DriveParts parts{random_, plan_->tuning, *plan_->world, way_, walk_};
      driver::drive(vehicle_, view, *view.seat, inputs, parts, false,
                    driver::Objective{1, objective_, objective_radius_});
      if (plan_->watch) {
        plan_->phases.insert("driving");
        for (const body::WorldPoint& p : way_) {
          for (const body::GroundPoint& m : vehicle_.mines) {
            plan_->nearest_way_mine_m = std::min(plan_->nearest_way_mine_m, std::hypot(p[0] - m[0], p[2] - m[1]));
          }
        }
      }
      return;
    }
    if (life::seek_supply(out_, supply_, view, bot_api::player_views(view), plan_->tuning, vehicle_.leave_alone,
                          walk_, fire_)) {
      watch_supply(view);
      inputs.swap(out_);
      return;
    }
    const sapper::LifeParts parts{plan_->tuning, *plan_->world, fire_,   way_, walk_, vehicle_,
                                  sapper_objective_, board_toggle_, false};
    const uint32_t laid = sapper_.mines_laid;
    const bool sapped = sapper::step(sapper_, view, parts, fire_.has_target, out_);
    if (plan_->watch) {
      plan_->phases.insert(std::string("sapper ") + std::string(sapper::name(sapper_.phase)));
      plan_->mines_laid += sapper_.mines_laid - laid;
    }
    if (sapped) {
      inputs.swap(out_);
      return;
    }
    if (view.time >= sapper_.board_after &&
        life::board_vehicle(out_, vehicle_, view, plan_->tuning, board_toggle_)) {
      if (plan_->watch) plan_->phases.insert("boarding");
      inputs.swap(out_);
      return;
    }
    if (plan_->walk && sapper::walk_to(sapper_, view, parts, objective_, 10.0f, out_)) inputs.swap(out_);
  }
  std::optional<sim::RadioCall> radio(sim::BotView&) override { return std::nullopt; }
  sim::SpawnChoice spawn_choice(sim::SpawnInput&) override {
    return sim::SpawnChoice{.tag = sim::SpawnChoiceTag::NoChoice};
  }

 private:
  // The nearest flag the bot's side does not hold; its own flag when it holds them all.
  void choose_objective(const sim::BotView& view) {
    bot_api::flag_views(view, flags_);
    const bot_api::FlagView* best = nullptr;
    float best_d = 0;
    for (const bot_api::FlagView& f : flags_) {
      if (f.owner == view.team) continue;
      const float d = std::hypot(f.position.x - view.position.x, f.position.z - view.position.z);
      if (!best || d < best_d) best = &f, best_d = d;
    }
    if (!best && !flags_.empty()) best = &flags_.front();
    if (!best) return;
    objective_ = {best->position.x, best->position.z};
    objective_radius_ = best->radius;
    sapper_objective_.point = objective_;
  }

  void watch_supply(const sim::BotView& view) {
    if (!plan_->watch) return;
    const bool pressed = !out_.empty() && out_.back().input == life::INPUT_FIRE;
    if (supply_.task == life::SupplyTask::HealMate || supply_.task == life::SupplyTask::HealSelf) {
      plan_->phases.insert("supply heal");
      plan_->heal_ticks += pressed ? 1 : 0;
    } else if (supply_.task == life::SupplyTask::Repair) {
      plan_->phases.insert("supply repair");
      plan_->repair_ticks += pressed ? 1 : 0;
    }
    (void)view;
  }

  std::shared_ptr<LifePlan> plan_;
  sim::PlayerRow player_;
  bool started_ = false;
  life::RandomStream random_;
  std::vector<body::WorldPoint> way_;
  life::WalkRecord walk_;
  life::VehicleState vehicle_;
  life::SupplyState supply_;
  life::FireState fire_;
  sapper::SapperState sapper_;
  sapper::Objective sapper_objective_;
  uint8_t toggle_ = 0, board_toggle_ = 0;
  body::GroundPoint objective_{};
  float objective_radius_ = 0;
  std::vector<bot_api::FlagView> flags_;
  std::vector<bot_api::SoldierView> objects_;
  std::vector<sim::ControlInput> out_;
};

class VehicleLifeFactory final : public sim::ControllerFactory {
 public:
  explicit VehicleLifeFactory(std::shared_ptr<LifePlan> plan) : plan_(std::move(plan)) {}
  std::unique_ptr<sim::BotController> make_controller(sim::PlayerRow player) override {
    return std::make_unique<VehicleLife>(plan_, player);
  }

 private:
  std::shared_ptr<LifePlan> plan_;
};

// Replaces both sides' factories (before any bot was made) with vehicle lives sharing `plan`.
inline void install_lives(sim::Sim& sim, const std::shared_ptr<LifePlan>& plan) {
  for (const sim::Side side : {sim::Side::One, sim::Side::Two}) {
    sim.factories[side] = std::make_unique<VehicleLifeFactory>(plan);
  }
}

}  // namespace vehicle_tests
