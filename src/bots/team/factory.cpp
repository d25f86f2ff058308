// The team factory: one `Team` per side behind its mutex, the side's configuration provider, and the member each
// call makes with its life set up for team play.
#include "bots/team/member.h"

#include "bots/plans/presence.h"
#include "bots/team/lone_factory.h"
#include "sim/env_switches.h"

namespace bots {

std::unique_ptr<sim::BotController> TeamFactory::make_controller(sim::PlayerRow player) {
  return team::new_member(*this, player.value);
}

std::unique_ptr<sim::ControllerFactory> new_team_factory(std::string_view level_name, uint64_t seed,
                                                         std::shared_ptr<body::BodyWorld> world) {
  BotsConfig config{
      .name = "bots",
      .params = params::load(level_name, {}),
      .skill = profile_skill(sim::env_switches().bots_profile),
      .features = fixed_features(),
      .seed = seed,
  };
  return team_factory(level_name, std::move(world), fixed_team_switches(),
                      std::make_shared<const BotsConfig>(std::move(config)), {});
}

std::unique_ptr<sim::ControllerFactory> team_factory(std::string_view level_name,
                                                     std::shared_ptr<body::BodyWorld> world,
                                                     const TeamSwitches& switches, ConfigProvider provider,
                                                     std::vector<std::pair<std::string, float>> overrides) {
  const LevelTuning tuning = level_tuning(level_name);
  const BotsConfig taken = config(provider, 0);
  Team team = team::new_team(switches);
  team.params = taken.params;
  team.shape_overrides = std::move(overrides);
  team::set_shape(team, SquadShape{.size = 4, .targets = 0, .vehicle_if_far = 150, .vehicle_near = 50, .guard = true});
  return std::make_unique<TeamFactory>(std::string(level_name), tuning, std::move(provider),
                                       std::make_shared<SharedTeam>(std::move(team)), std::move(world), switches[4]);
}

std::shared_ptr<body::BodyWorld> shared_world(const sim::ControllerFactory& factory) {
  if (const auto* ours = dynamic_cast<const TeamFactory*>(&factory)) return ours->world();
  return lone_world(factory);
}

}  // namespace bots

namespace team {

std::unique_ptr<bots::TeamMember> new_member(const bots::TeamFactory& factory, uint64_t player) {
  const bots::BotsConfig taken = bots::config(factory.provider(), player);
  auto member = std::make_unique<bots::TeamMember>();
  member->auto_tune = factory.auto_tune() && bots::mod_family(factory.level_name());
  member->team = factory.team();
  member->body_world = factory.world();
  member->life = life::new_life(factory.tuning(), factory.world(), player, taken.seed);
  member->config = bots::MemberConfig{
      .name = taken.name, .params = taken.params, .skill = taken.skill, .features = taken.features};
  member->skill = taken.skill;

  // The life's team-play settings: its label, its combat switches (the first twelve on, the next three from the
  // features), the walking and spot switches, and the mark that lets it approach round obstacles.
  life::Life& life = *member->life;
  const bots::Features& f = member->config.features;
  life.trace_name = member->config.name;
  life.marks.fire_gate_enable = f[0];
  life.marks.close_crouch = f[1];
  life.marks.keep_target = f[2];
  life.marks.tank_cover = f[12];
  life.marks.aim_jam = f[13];
  life.marks.reason_gate = f[14];
  life.try_here = f[15];
  life.spot_mode = f[16];
  life.straight_way = f[17];
  life.prone_rule = f[18];
  life.combat_spots = f[34];
  life.use_cover = f[35];
  life.approach_around = true;
  return member;
}

}  // namespace team
