// The stand-in controller and its two factories. Its kept lists are refilled every tick through the bots' views,
// and its walker keeps its own, so a bot on its way allocates nothing once the lists have their room.
#include "bots/attach/stand_in.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "bots/api/approach.h"
#include "bots/api/memory.h"
#include "bots/api/views.h"
#include "bots/body/walker.h"
#include "bots/individual/fight.h"
#include "bots/individual/walk_inputs.h"
#include "bots/individual/walk_stall.h"
#include "bots/params/params.h"
#include "bots/team/lone_factory.h"
#include "game/entry/entry.h"
#include "sim/frames.h"
#include "sim/sim.h"

namespace bots {
namespace {

inline constexpr size_t VILLAGE_FLAG = 2;           // the demo level's third control point, between the bases
inline constexpr double GROUND_APPROACH_S = 30.0;    // a ground vehicle not boarded by then is given up
inline constexpr double AIRCRAFT_APPROACH_S = 75.0;  // an aircraft's
inline constexpr float NEAR_BEYOND_M = 6.0f;        // standing within the object's size and this is near it
inline constexpr double STALL_S = 2.0;               // standing still so long without arriving is a stall
inline constexpr float STALL_MOVE_M = 1.0f;          // moving less than this is standing still
inline constexpr float SIDE_STEP_BEYOND_M = 1.5f;    // the side step's point lies so far beyond the object's size
inline constexpr float SIDE_STEP_ARRIVED_M = 1.0f;
inline constexpr size_t REFUSED_ROOM = 8;          // objects given up on before the list grows
inline constexpr double SIDE_STEP_S = 6.0;           // a side step that has not arrived by then ends
inline constexpr uint64_t WALK_SEED_MIX = 0x9e3779b97f4a7c15;  // the walker's stream apart from the fighter's

class StandIn final : public sim::BotController {
 public:
  StandIn(std::shared_ptr<body::BodyWorld> world, float death_m, uint64_t value, sim::PlayerRow player)
      : world_(std::move(world)),
        death_m_(death_m),
        walk_random_(~value ^ (player.value * WALK_SEED_MIX)),
        fighter_(life::new_fighter(value, player)) {
    refused_.reserve(REFUSED_ROOM);
  }

  void tick(sim::BotView& view, std::vector<sim::ControlInput>& inputs) override {
    if (!started_) {
      started_ = true;
      memory::world_memory(world_->memory, view, death_m_);
    }
    use_ = !use_;
    // It fights when it has a target; the fire trace observes last.
    const bool fought = life::fight(fighter_, view, inputs);
    if (board_soldier_ != view.soldier) {  // a new life forgets the objects the last one gave up on
      board_soldier_ = view.soldier;
      refused_.clear();
      approaching_ = false;
    }
    if (fought || view.seat) {
      approaching_ = false;
      life::observe(fighter_, view, fought ? "fight" : "vehicle", inputs);
      return;
    }
    const sim::Sim& sim = *view.sim;
    bot_api::player_views(view);  // the tick's player views, in the view's cache
    bot_api::flag_views(view, flags_);
    bot_api::events_near(view, STAND_IN_HEARING_M, shots_);
    bot_api::soldier_views(view, 0, sim.control_objects.size(), objects_);
    const bot_api::SoldierView* best = nullptr;
    float best_sq = STAND_IN_REACH_M * STAND_IN_REACH_M;
    for (const bot_api::SoldierView& o : objects_) {
      if (o.still || !(o.health > 0) || o.free_seats.empty()) continue;
      if (o.team != sim::Side::None && o.team != view.team) continue;
      if (std::find(refused_.begin(), refused_.end(), o.row.value) != refused_.end()) continue;
      const sim::Vec3 d = o.position - view.position;
      const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
      if (!(sq <= best_sq) || (best && !(sq < best_sq))) continue;
      best = &o;
      best_sq = sq;
    }
    if (best) {
      board(view, *best, inputs);
    } else {
      approaching_ = false;
      if (flags_.size() > VILLAGE_FLAG) walk_to(view, flags_[VILLAGE_FLAG], inputs);
    }
    life::observe(fighter_, view, best ? "vehicle" : "walk", inputs);
  }
  // The way to a seat: the approach with its walk round the object, as the team bots approach. The hull stops a
  // soldier who walks at it from an end (an entry point inside the hull is reached from a side only), so a soldier
  // who stands still for 2 s without arriving steps out to one side of the object, the other side the next time,
  // and then walks in again; a ground vehicle not boarded within 30 s of standing near it (an aircraft 75 s) is
  // given up for the rest of the life, as the life's boarding gives up a vehicle.
  void board(const sim::BotView& view, const bot_api::SoldierView& target, std::vector<sim::ControlInput>& inputs) {
    const double t = view.time;
    if (approach_row_ != target.row.value || !approaching_) {
      approaching_ = true;
      approach_row_ = target.row.value;
      approach_since_ = t;
      moved_from_ = view.position;
      moved_at_ = t;
      side_step_.reset();
    }
    const float away = std::hypot(view.position.x - target.position.x, view.position.z - target.position.z);
    if (away > target.size + NEAR_BEYOND_M) approach_since_ = t;  // the clock runs once he stands by the object
    const bool aircraft = target.kind == craft::VehicleKind::Plane || target.kind == craft::VehicleKind::Helicopter ||
                          target.kind == craft::VehicleKind::Airship;
    if (t - approach_since_ > (aircraft ? AIRCRAFT_APPROACH_S : GROUND_APPROACH_S)) {
      refused_.push_back(target.row.value);
      approaching_ = false;
      return;
    }
    const float moved = std::hypot(view.position.x - moved_from_.x, view.position.z - moved_from_.z);
    if (moved > STALL_MOVE_M) {
      moved_from_ = view.position;
      moved_at_ = t;
    }
    const bot_api::Flat at{view.position.x, view.position.z};
    if (side_step_) {
      const bot_api::Flat d{side_step_->x - at.x, side_step_->z - at.z};
      if (std::hypot(d.x, d.z) > SIDE_STEP_ARRIVED_M && t < side_step_until_) {
        const sim::Vec3 f = walker::facing(view);
        life::steer_inputs({f.x, f.z}, body::GroundPoint{d.x, d.z}, inputs);
        return;
      }
      side_step_.reset();
      moved_from_ = view.position;
      moved_at_ = t;
    }
    bot_api::approach_around(view, target.row, target.free_seats.front(), use_ ? 1 : 0, inputs);
    bool arrived = !inputs.empty() && inputs.back().input == bot_api::INPUT_USE && inputs.back().value > 0;
    if (!arrived && use_ && seat_in_reach(view, target)) {
      // The approach arrives within a share of the entry radius on the ground, which an entry point inside a
      // wide hull never gives; the use key takes the seat as soon as the soldier stands within its radius, so he
      // stops and presses it, as a player does who sees he may enter.
      for (sim::ControlInput& c : inputs) {
        if (c.input == bot_api::INPUT_THROTTLE) c.value = 0;
        if (c.input == bot_api::INPUT_USE) c.value = 1;
      }
      arrived = true;
    }
    if (arrived || t - moved_at_ <= STALL_S) return;
    // Stalled: the point beside the object at right angles to the line from it to the soldier.
    const bot_api::Flat from{at.x - target.position.x, at.z - target.position.z};
    const float g = std::hypot(from.x, from.z);
    if (!(g > 0.001f)) return;
    side_sign_ = -side_sign_;
    const float k = (std::max(target.size, g) + SIDE_STEP_BEYOND_M) * side_sign_ / g;
    side_step_ = bot_api::Flat{target.position.x - from.z * k, target.position.z + from.x * k};
    side_step_until_ = t + SIDE_STEP_S;
  }

  // Whether the use key would seat the soldier in a free seat of `target`: an entry point of one lies within its
  // radius of him, and within the key's search radius.
  static bool seat_in_reach(const sim::BotView& view, const bot_api::SoldierView& target) {
    if (!view.sim->control_objects.contains(target.row)) return false;
    const sim::ControlObject& o = view.sim->control_objects[target.row];
    for (const uint64_t k : target.free_seats) {
      if (k >= o.seats.size()) continue;
      for (const sim::SeatEntryPoint& e : o.seats[k].entry_points) {
        const sim::Vec3 d = sim::multiply(o.mover.body.orientation, e.position) + o.mover.body.position - view.position;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (distance < e.radius && distance <= entry::USE_SEARCH_RADIUS_M) return true;
      }
    }
    return false;
  }

  std::optional<sim::RadioCall> radio(sim::BotView&) override { return std::nullopt; }
  sim::SpawnChoice spawn_choice(sim::SpawnView&) override {
    return sim::SpawnChoice{.tag = sim::SpawnChoiceTag::NoChoice};
  }

 private:
  // The walk of a life with no target and no seat to take: the walker's step toward the control point, then the
  // pitch, turn and throttle, ladder and link inputs and the stall handling, as the life's walk path gives them.
  // A new soldier (the bot spawned again) starts the walker afresh where it stands.
  void walk_to(const sim::BotView& view, const bot_api::FlagView& flag, std::vector<sim::ControlInput>& inputs) {
    if (walking_soldier_ != view.soldier) {
      walking_soldier_ = view.soldier;
      walker::reset(walker_);
      walker::start(walker_, view);
    }
    const std::optional<body::GroundPoint> point =
        walker::step(walker_, view, walk_random_, *world_, 1, flag.position, flag.radius, 1, 0);
    inputs.push_back({life::INPUT_LOOK_Y, life::climb_pitch(walker_, view).look});
    const sim::Vec3 f = walker::facing(view);
    std::optional<body::GroundPoint> offset;
    if (point) offset = body::GroundPoint{(*point)[0] - view.position.x, (*point)[1] - view.position.z};
    life::steer_inputs({f.x, f.z}, offset, inputs);
    life::ladder_inputs(walker_, view, inputs);
    life::link_jump(walker_, view, *world_, inputs);
    if (life::walk_fight_step(walker_, view, walk_random_, view.player.value, point, point.has_value(), true,
                              inputs, stuck_inputs_, soldiers_)) {
      inputs.swap(stuck_inputs_);
    }
  }

  std::shared_ptr<body::BodyWorld> world_;
  float death_m_ = 0;
  uint64_t walk_random_ = 0;
  walker::WalkerState walker_;
  std::optional<sim::ObjectRow> walking_soldier_;  // the soldier the walker was started for
  std::vector<sim::ControlInput> stuck_inputs_;
  std::vector<bot_api::SoldierView> soldiers_;
  std::vector<bot_api::FlagView> flags_;
  std::vector<bot_api::ShotView> shots_;
  std::vector<bot_api::SoldierView> objects_;
  std::vector<uint64_t> refused_;  // objects given up on, for the life
  std::optional<sim::ObjectRow> board_soldier_;  // the soldier of that life
  bool approaching_ = false;
  uint64_t approach_row_ = 0;
  double approach_since_ = 0;
  sim::Vec3 moved_from_{};
  double moved_at_ = 0;
  std::optional<bot_api::Flat> side_step_;
  double side_step_until_ = 0;
  float side_sign_ = 1.0f;
  bool started_ = false;
  bool use_ = false;
  life::Fighter fighter_;
};

class StandInFactory final : public sim::ControllerFactory {
 public:
  StandInFactory(uint64_t value, std::shared_ptr<body::BodyWorld> world, float death_m)
      : value_(value), world_(std::move(world)), death_m_(death_m) {}
  std::unique_ptr<sim::BotController> make_controller(sim::PlayerRow player) override {
    return std::make_unique<StandIn>(world_, death_m_, value_, player);
  }
  const std::shared_ptr<body::BodyWorld>& world() const { return world_; }

 private:
  uint64_t value_ = 0;  // the bots' random streams seed from it
  std::shared_ptr<body::BodyWorld> world_;
  float death_m_ = 0;
};

float death_metres(std::string_view level) { return params::load(level, {}).memory_death_m; }

}  // namespace

std::unique_ptr<sim::ControllerFactory> new_team_factory(std::string_view level, uint64_t value,
                                                         std::shared_ptr<body::BodyWorld> world) {
  return std::make_unique<StandInFactory>(value, std::move(world), death_metres(level));
}

std::shared_ptr<body::BodyWorld> shared_world(const sim::ControllerFactory& factory) {
  const auto* ours = dynamic_cast<const StandInFactory*>(&factory);
  return ours ? ours->world() : lone_world(factory);
}

}  // namespace bots
