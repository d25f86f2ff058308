// The spawn pass of the players' phase: every third tick the first waiting player for whom a spawn group of his
// side has a usable position gets a new soldier there, with his side's kit and soldier template; a bot first
// makes its spawn choice. The position within the group is drawn from the Sim's random source.
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/tick/tick.h"
#include "physics/anim/soldier_motion.h"
#include "sim/bot_view.h"
#include "sim/create/kit_parts.h"
#include "sim/create/object_factory.h"
#include "sim/create/soldiers.h"
#include "sim/frames.h"
#include "sim/spawn.h"
#include "weapons/soldier/weapons.h"

namespace sim {
namespace {

inline constexpr float SPAWN_LIFT_M = 1.0f;           // a soldier appears this far above a spawn point
inline constexpr float AIR_DROP_FALL_SPEED = -3.0f;  // metres per second
inline constexpr float BOT_SEAT_RADIUS_M = 15.0f;
inline constexpr float HUMAN_SEAT_RADIUS_M = 3.0f;
// Bot aim skills run in 32 steps from 0.7 to 1.0.
inline constexpr float AIM_SKILL_LOW = 0.7f;
inline constexpr float AIM_SKILL_STEP = 0.3f / 31.0f;

bool group_open(const SpawnGroup& g, const Player& p) {
  if (g.team != p.team || g.spawn_points.empty()) return false;
  return p.is_bot ? !g.only_for_human : !g.only_for_ai;
}

bool group_usable(const Sim& sim, const SpawnGroup& g, const Player& p) {
  return std::any_of(g.spawn_points.begin(), g.spawn_points.end(), [&](const SpawnPoint& s) {
    return players::spawn_point_usable(sim, s, p.team, p.is_bot);
  });
}

// The chosen group first, when the choice was allowed and the group still exists, then every group by id.
std::optional<int64_t> find_group(const Sim& sim, const Player& p) {
  const auto& groups = sim.conquest->spawn_groups;
  if (p.spawn_point && p.spawn_point_allowed) {
    const auto it = groups.find(static_cast<int64_t>(*p.spawn_point));
    if (it != groups.end() && group_open(it->second, p) && group_usable(sim, it->second, p)) return it->first;
  }
  for (const auto& [id, g] : groups) {
    if (group_open(g, p) && group_usable(sim, g, p)) return id;
  }
  return std::nullopt;
}

float health_share(const ControlObject& o) {
  if (!o.armour || !(o.armour->max_hit_points > 0)) return 1.0f;
  return std::clamp(o.armour->hit_points / o.armour->max_hit_points, 0.0f, 1.0f);
}

bool standing(const Sim& sim, std::optional<ObjectRow> row) {
  return row && sim.control_objects.contains(*row) && !sim.control_objects[*row].removed;
}

SpawnPointView point_view(const Sim& sim, int64_t id, const SpawnGroup& g, Side team) {
  SpawnPointView v{.id = static_cast<uint64_t>(id), .spawners = g.spawn_points.size()};
  Vec3 sum{};
  for (const SpawnPoint& s : g.spawn_points) {
    sum = sum + s.position;
    if (s.enter_on_spawn || s.ai_enter_on_spawn) v.marked = 1;
    // A group kept for human players is never usable for a bot.
    if (!g.only_for_human && players::spawn_point_usable(sim, s, team, true)) v.open = 1;
  }
  if (!g.spawn_points.empty()) v.position = sum * (1.0f / static_cast<float>(g.spawn_points.size()));
  return v;
}

// The other players in play as a bot choosing its spawn sees them: a seated one where his vehicle is.
void fill_players(const Sim& sim, PlayerRow row, Side team, std::vector<PlayerView>& out) {
  out.clear();
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    const Player& m = sim.players[PlayerRow(r)];
    if (r == row.value || m.vacated || !m.in_play || !standing(sim, m.soldier)) continue;
    const ControlObject& s = sim.control_objects[*m.soldier];
    const bool seated = standing(sim, s.in_vehicle);
    const bool friendly = m.team == team;
    out.push_back(PlayerView{.vehicle_known = seated && friendly,
                             .vehicle = seated ? *s.in_vehicle : ObjectRow{},
                             .friendly = friendly,
                             .kit = m.kit,
                             .health = friendly ? std::optional<float>(health_share(s)) : std::nullopt,
                             .player = PlayerRow(r),
                             .team = m.team,
                             .position = seated ? sim.control_objects[*s.in_vehicle].mover.body.position
                                                : s.mover.body.position,
                             .in_vehicle = seated});
  }
}

// Refills the Sim's spawn input for the waiting bot of row `row`.
void fill_spawn_input(Sim& sim, PlayerRow row) {
  const Player& p = sim.players[row];
  SpawnInput& in = sim.spawn_input;
  in.player = row;
  in.team = p.team;
  in.time = sim.time;
  const std::optional<size_t> side = side_index(p.team);
  in.kit_count = std::max<uint64_t>(1, side ? sim.conquest->kits[*side].size() : 0);
  in.points.clear();
  for (const auto& [id, g] : sim.conquest->spawn_groups) {
    if (g.team == p.team) in.points.push_back(point_view(sim, id, g, p.team));
  }
  in.flags.clear();
  for (const ControlPointState& c : sim.conquest->control_points) in.flags.push_back(c.position);
  fill_players(sim, row, p.team, in.players);
  in.objects.clear();
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const ControlObject& o = sim.control_objects[ObjectRow(r)];
    if (o.removed || o.in_vehicle) continue;
    in.objects.push_back(SpawnObjectView{.row = ObjectRow(r), .position = o.mover.body.position});
  }
}

// A waiting bot's spawn choice, asked of its own controller or of a new one its side's factory makes.
void spawn_choice(Sim& sim, PlayerRow row) {
  fill_spawn_input(sim, row);
  auto factories = std::exchange(sim.factories, {});
  auto controllers = std::exchange(sim.controllers, {});
  // The controller's own map node goes back in, so a bot that keeps its controller costs no allocation.
  auto node = controllers.extract(row);
  if (!node) {
    std::unique_ptr<BotController> made = factories.at(sim.players[row].team)->make_controller(row);
    if (made) {
      controllers.emplace(row, std::move(made));
      node = controllers.extract(row);
    }
  }
  const SpawnChoice choice = node && node.mapped() ? node.mapped()->spawn_choice(sim.spawn_input) : SpawnChoice{};
  if (node && choice.tag != SpawnChoiceTag::NoChoice) controllers.insert(std::move(node));
  sim.factories = std::move(factories);
  sim.controllers = std::move(controllers);
  if (choice.tag == SpawnChoiceTag::NoChoice) return;
  Player& p = sim.players[row];
  const auto& points = sim.spawn_input.points;
  const bool listed = std::any_of(points.begin(), points.end(),
                                  [&](const SpawnPointView& c) { return c.id == choice.spawn_group; });
  p.spawn_point_allowed = choice.tag == SpawnChoiceTag::AtPoint && listed;
  if (choice.tag == SpawnChoiceTag::AtPoint) p.spawn_point = choice.spawn_group;
  p.kit = players::clamp_kit(sim, p.team, choice.kit);
}

float bot_aim_skill(Sim& sim) {
  const uint32_t r = random(sim);
  const double skill = static_cast<double>(AIM_SKILL_LOW) +
                       static_cast<double>(r % 32) * static_cast<double>(AIM_SKILL_STEP);
  return std::min(1.0f, static_cast<float>(skill));
}

// Brings player `row` back at a usable position of `group`; false when no soldier could be made.
bool spawn_player(Sim& sim, PlayerRow row, int64_t group_id) {
  const Player& p = sim.players[row];
  const SpawnGroup& group = sim.conquest->spawn_groups.at(group_id);
  std::vector<uint64_t> usable;
  for (uint64_t i = 0; i < group.spawn_points.size(); ++i) {
    if (players::spawn_point_usable(sim, group.spawn_points[i], p.team, p.is_bot)) usable.push_back(i);
  }
  const uint64_t index = usable[random(sim) % usable.size()];
  const SpawnPoint point = sim.conquest->spawn_groups.at(group_id).spawn_points[index];
  Vec3 at = point.position;
  if (!point.spawn_as_paratrooper) at.y += SPAWN_LIFT_M;

  std::string soldier_template = sim.players[row].soldier_template;
  std::optional<std::string> kit_name;
  if (const std::optional<size_t> i = side_index(sim.players[row].team)) {
    // A side's soldier template from the scripts, when it names one; a name that makes no soldier would keep the
    // whole side from ever spawning, so the player's own template stands in for it.
    const std::optional<std::string>& skin = sim.conquest->team_skins[*i];
    if (skin && create::is_soldier_template(sim.level, *skin)) soldier_template = *skin;
    const auto& kits = sim.conquest->kits[*i];
    if (sim.players[row].kit < kits.size()) kit_name = kits[sim.players[row].kit];
  }
  const std::optional<ObjectRow> made = spawn_control_object(sim, soldier_template, at, point.rotation);
  if (!made) return false;
  const ObjectRow soldier = *made;
  const bool bot = sim.players[row].is_bot;
  sim.control_objects[soldier].team = sim.players[row].team;
  if (kit_name) {
    if (SoldierAnim* anim = sim.control_objects[soldier].soldier_anim ? &*sim.control_objects[soldier].soldier_anim
                                                                       : nullptr) {
      anim->kit_items = create::read_active_kit_parts(sim.level.registry, *kit_name);
    }
    const ControlObject& s = sim.control_objects[soldier];
    const std::optional<ObjectRef> kit =
        create::create_object(sim, *kit_name, s.mover.body.position, s.mover.body.orientation);
    if (kit && std::holds_alternative<PlacedRow>(*kit) && sim.control_objects[soldier].soldier_anim) {
      sim.placed_objects[std::get<PlacedRow>(*kit)].carrier = soldier;
      sim.control_objects[soldier].soldier_anim->kit_object = std::get<PlacedRow>(*kit);
    }
    // The kit's firearms become the soldier's weapons, the first in his hands.
    (void)soldier::update(sim, soldier, soldier::kit_firearms(sim.level, *kit_name), std::nullopt);
  }
  if (SoldierAnim* anim = sim.control_objects[soldier].soldier_anim ? &*sim.control_objects[soldier].soldier_anim
                                                                       : nullptr) {
    anim->player_controlled = true;
    anim->human = !bot;
    anim->spawned = true;
    // Soldiers differ a little in pace: from 0.7 to 1 of the full speed, in 32 steps.
    anim->speed_factor = std::min(1.0f, 0.7f + static_cast<float>(random(sim) % 32) * 0.3f / 31.0f);
  }
  const float skill = bot ? bot_aim_skill(sim) : 1.0f;
  if (sim.control_objects[soldier].soldier_anim) sim.control_objects[soldier].soldier_anim->aim_skill = skill;
  if (point.spawn_as_paratrooper) {
    sim.control_objects[soldier].mover.body.velocity = Vec3{0, AIR_DROP_FALL_SPEED, 0};
    if (SoldierAnim* anim = sim.control_objects[soldier].soldier_anim ? &*sim.control_objects[soldier].soldier_anim
                                                                         : nullptr) {
      anim::set_parachute(*anim, true);
    }
  }

  Player& pl = sim.players[row];
  pl.soldier = soldier;
  pl.in_play = true;
  if (point.enter_on_spawn || (point.ai_enter_on_spawn && bot)) {
    const std::optional<SeatRef> seat =
        entry::nearest_free_seat(sim.control_objects, at, pl.team, bot ? BOT_SEAT_RADIUS_M : HUMAN_SEAT_RADIUS_M, !bot);
    if (seat) entry::enter_seat(sim, soldier, seat->vehicle, seat->seat);
  }
  sim.player_events.entries.push_back(PlayerEvent{.tick = sim.tick, .player = row, .kind = PlayerEventKind::Spawn,
                                                  .other = soldier,
                                                  .spawn_group = static_cast<uint64_t>(group_id),
                                                  .spawn_position = index});
  return true;
}

}  // namespace

void spawn_pass(Sim& sim) {
  if (sim.spawn_pass_in != 0) {
    sim.spawn_pass_in -= 1;
    return;
  }
  sim.spawn_pass_in = SPAWN_PASS_EVERY;
  if (!sim.conquest) return;
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    const PlayerRow row(r);
    const Player& p = sim.players[row];
    if (p.in_play || p.vacated || p.hold || p.respawn_in > 0) continue;
    if (p.is_bot && sim.factories.contains(p.team)) spawn_choice(sim, row);
    const std::optional<int64_t> group = find_group(sim, sim.players[row]);
    if (!group) continue;
    if (spawn_player(sim, row, *group)) return;
  }
}

}  // namespace sim
