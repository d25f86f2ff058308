// The stand-in team factory and its members. A member owns its life and the move step's records, rebuilds its step
// context every tick from its view and the simulation's player table, and answers the spawn choice as a lone bot
// does (the game's own choice), so each life of its soldier starts a fresh member. Its lists keep their room and a
// kit's role is read once per kit index, so a warm member allocates nothing outside its life.
#include "bots/team/stand_in_team.h"

#include <array>
#include <utility>
#include <vector>

#include "bots/api/kit_role.h"
#include "bots/api/views.h"
#include "bots/individual/life.h"
#include "bots/individual/moves/moves.h"
#include "bots/params/params.h"
#include "bots/plans/flags.h"
#include "bots/team/level_tuning.h"
#include "sim/env_switches.h"
#include "sim/sim.h"

namespace bots {
namespace {

constexpr uint8_t UNKNOWN_ROLE = 255;

// The role byte of a player's kit, from the names of his soldier's weapons; 255 without a soldier.
uint8_t soldier_kit_role(const sim::Sim& sim, sim::PlayerRow player) {
  if (player.value >= sim.players.size()) return UNKNOWN_ROLE;
  const std::optional<sim::ObjectRow> soldier = sim.players[player].soldier;
  if (!soldier || !sim.control_objects.contains(*soldier)) return UNKNOWN_ROLE;
  const std::optional<sim::SoldierAnim>& anim = sim.control_objects[*soldier].soldier_anim;
  if (!anim) return UNKNOWN_ROLE;
  std::vector<sim::WeaponSummary> weapons;
  auto add = [&](const firearms::WeaponState& w) {
    if (w.tmpl) weapons.push_back(sim::WeaponSummary{.name = w.tmpl->name});
  };
  if (anim->active_weapon) add(*anim->active_weapon);
  for (const firearms::WeaponState& w : anim->carried_weapons) add(w);
  if (weapons.empty()) return UNKNOWN_ROLE;
  return static_cast<uint8_t>(bot_api::kit_role(weapons));
}

class StandInMember final : public sim::BotController {
 public:
  StandInMember(std::unique_ptr<life::Life> life, const params::BotParams& params, uint8_t skill)
      : life_(std::move(life)), params_(params), skill_(skill) {}

  void tick(sim::BotView& view, std::vector<sim::ControlInput>& inputs) override {
    derive_context(view, context_, lists_);
    moves::step(inputs,
                moves::Member{.life = *life_,
                              .step_state = step_state,
                              .step_marks = step_marks,
                              .params = params_,
                              .switches = moves::MEMBER_SWITCHES,
                              .skill = skill_,
                              .slot_state = slot_state},
                view, context_);
    flag_slot_ = slot_state.slot;
  }
  std::optional<sim::RadioCall> radio(sim::BotView&) override { return std::nullopt; }
  sim::SpawnChoice spawn_choice(sim::SpawnView&) override {
    return sim::SpawnChoice{.tag = sim::SpawnChoiceTag::NoChoice};
  }
  uint8_t flag_slot() override { return flag_slot_; }

  moves::MoveState step_state;
  moves::StepMarks step_marks;
  moves::SlotState slot_state;

 private:
  std::unique_ptr<life::Life> life_;
  params::BotParams params_;
  uint8_t skill_ = 1;
  uint8_t flag_slot_ = 255;
  moves::StepContext context_;
  ContextLists lists_;
};

class StandInTeamFactory final : public sim::ControllerFactory {
 public:
  StandInTeamFactory(std::string_view level, uint64_t seed, std::shared_ptr<body::BodyWorld> world)
      : tuning_(level_tuning(level)), params_(params::load(level, {})), seed_(seed), world_(std::move(world)) {
    const std::optional<std::string>& profile = sim::env_switches().bots_profile;
    if (profile) {
      const uint8_t s = params::parse_skill(*profile);
      skill_ = s == 255 ? 1 : s;
    }
  }

  std::unique_ptr<sim::BotController> make_controller(sim::PlayerRow player) override {
    std::unique_ptr<life::Life> life = life::new_life(tuning_, world_, player.value, seed_);
    // A member's life: the team's combat switches, prone exits, and approaching round obstacles.
    life->marks.fire_gate_enable = true;
    life->marks.close_crouch = true;
    life->marks.keep_target = true;
    life->prone_rule = true;
    life->approach_around = true;
    return std::make_unique<StandInMember>(std::move(life), params_, skill_);
  }
  const std::shared_ptr<body::BodyWorld>& world() const { return world_; }

 private:
  LevelTuning tuning_;
  params::BotParams params_;
  uint64_t seed_ = 0;
  std::shared_ptr<body::BodyWorld> world_;
  uint8_t skill_ = 1;
};

}  // namespace

std::unique_ptr<sim::ControllerFactory> new_team_factory(std::string_view level, uint64_t seed,
                                                         std::shared_ptr<body::BodyWorld> world) {
  return std::make_unique<StandInTeamFactory>(level, seed, std::move(world));
}

std::shared_ptr<body::BodyWorld> team_world(const sim::ControllerFactory& factory) {
  const auto* ours = dynamic_cast<const StandInTeamFactory*>(&factory);
  return ours ? ours->world() : nullptr;
}

Role paired_role(const sim::Sim& sim, sim::PlayerRow player) {
  if (player.value >= sim.players.size()) return Role{.tag = RoleTag::Leader};
  const sim::Side side = sim.players[player].team;
  std::optional<uint64_t> leader;
  bool leads = true;
  for (uint64_t row = 0; row < player.value; ++row) {
    const sim::Player& p = sim.players[sim::PlayerRow(row)];
    if (!p.is_bot || !sim::active(p) || p.team != side) continue;
    leads = !leads;
    leader = row;
  }
  if (leads || !leader) return Role{.tag = RoleTag::Leader};
  return Role{.tag = RoleTag::Follow, .id = *leader};
}

void derive_context(const sim::BotView& view, moves::StepContext& context, ContextLists& lists) {
  context = moves::StepContext{};
  if (!view.sim) return;
  const sim::Sim& sim = *view.sim;
  context.orders.role = paired_role(sim, view.player);
  // The nearest flag the side does not hold; with every flag held, the nearest of them.
  std::vector<bot_api::FlagView>& flags = lists.flags;
  std::vector<Vec3>& positions = lists.positions;
  std::vector<uint64_t>& open = lists.open;
  bot_api::flag_views(view, flags);
  positions.clear();
  open.clear();
  for (size_t i = 0; i < flags.size(); ++i) {
    positions.push_back(flags[i].position);
    if (flags[i].owner != view.team) open.push_back(i);
  }
  if (open.empty()) {
    for (size_t i = 0; i < flags.size(); ++i) open.push_back(i);
  }
  if (!open.empty()) {
    const uint64_t nearest = flags::nearest_flag(positions, view.position.x, view.position.z, open[0],
                                                 std::span(open).subspan(1));
    context.orders.goal = flag_goal(nearest);
  }
  for (const sim::PlayerView& p : bot_api::player_views(view)) {
    if (p.team != view.team || p.in_vehicle) continue;
    uint8_t role = UNKNOWN_ROLE;
    if (p.kit < lists.kit_roles.size()) {
      uint8_t& cached = lists.kit_roles[p.kit];
      if (cached == UNKNOWN_ROLE) cached = soldier_kit_role(sim, p.player);
      role = cached;
    } else {
      role = soldier_kit_role(sim, p.player);
    }
    if (role == static_cast<uint8_t>(bot_api::KitRole::Medic)) moves::add_player(context.medics, p.player.value);
    if (role == static_cast<uint8_t>(bot_api::KitRole::Engineer)) {
      moves::add_player(context.engineers, p.player.value);
    }
  }
}

}  // namespace bots
