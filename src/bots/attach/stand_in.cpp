// The stand-in controller and its two factories. Its kept lists are refilled every tick through the bots' views,
// and its walker keeps its own, so a bot on its way allocates nothing once the lists have their room.
#include "bots/attach/stand_in.h"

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
#include "sim/sim.h"

namespace bots {
namespace {

inline constexpr size_t VILLAGE_FLAG = 2;           // the demo level's third control point, between the bases
inline constexpr uint64_t WALK_SEED_MIX = 0x9e3779b97f4a7c15;  // the walker's stream apart from the fighter's

class StandIn final : public sim::BotController {
 public:
  StandIn(std::shared_ptr<body::BodyWorld> world, float death_m, uint64_t value, sim::PlayerRow player)
      : world_(std::move(world)),
        death_m_(death_m),
        walk_random_(~value ^ (player.value * WALK_SEED_MIX)),
        fighter_(life::new_fighter(value, player)) {}

  void tick(sim::BotView& view, std::vector<sim::ControlInput>& inputs) override {
    if (!started_) {
      started_ = true;
      memory::world_memory(world_->memory, view, death_m_);
    }
    use_ = !use_;
    // It fights when it has a target; the fire trace observes last.
    const bool fought = life::fight(fighter_, view, inputs);
    if (fought || view.seat) {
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
      const sim::Vec3 d = o.position - view.position;
      const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
      if (!(sq <= best_sq) || (best && !(sq < best_sq))) continue;
      best = &o;
      best_sq = sq;
    }
    if (best) {
      bot_api::approach(view, best->row, best->free_seats.front(), use_ ? 1 : 0, inputs);
    } else if (flags_.size() > VILLAGE_FLAG) {
      walk_to(view, flags_[VILLAGE_FLAG], inputs);
    }
    life::observe(fighter_, view, best ? "vehicle" : "walk", inputs);
  }
  std::optional<sim::RadioCall> radio(sim::BotView&) override { return std::nullopt; }
  sim::SpawnChoice spawn_choice(sim::SpawnInput&) override {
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
