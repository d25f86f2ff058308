// Ten minutes of the demo level with the bots themselves: sixteen bots made by `--bots 16` through
// server::new_game, lone and then team, ticked by sim::tick, every bot wounded once a minute as a fight would leave
// him. Seen from the game's tables and the bots' lives: the ground vehicles bots drive, whether one comes within
// 25 m of a flag no base holds, the mines bots lay and how near a driven vehicle of a side and its driver's way
// points come to that side's mines, the heals medics give their mates and the engineers' repairs, the worn
// lorries' among them. The test prints what it saw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "bots/attach/attach.h"
#include "bots/individual/life.h"
#include "bots/team/member.h"
#include "gamemaker/demo_drive.h"
#include "game/tick/tick.h"
#include "server/game.h"
#include "support/bot_demo.h"

namespace {

constexpr uint64_t TICKS_PER_S = 30;
constexpr uint64_t LOOK_EVERY = 10;  // ticks between looks
const std::set<std::string> GROUND_VEHICLES{"Jeep", "Willys", "Sherman", "T34", "Tiger", "M10", "Kubelwagen", "Puma"};

struct Mine {
  sim::Vec3 at{};
  sim::Side side = sim::Side::None;
};

struct Seen {
  std::set<std::string> driven;        // ground vehicles with a bot at the wheel
  std::set<std::string> near_flag;     // those of them that came within 25 m of a flag no base holds
  std::vector<Mine> mines;             // laid by bots, where and by which side
  float nearest_own_mine_m = 1e9f;     // a driven vehicle's least distance from a mine of its driver's side
  float nearest_way_mine_m = 1e9f;     // a driver's way point's least distance from a mine of its side
  uint64_t mate_heals = 0;             // heals a medic gave a soldier of his side other than himself
  uint64_t repairs = 0;                // engineers' repairs of vehicles
  float worn_share = 0;                // the highest share of its full hit points a worn lorry was repaired to
  uint64_t damage_read = 0;            // damage log entries looked at
};

constexpr uint8_t CAUSE_MEDIC = 10;  // the damage log's causes of the support actions
constexpr uint8_t CAUSE_ENGINEER = 11;

std::optional<sim::Side> soldier_side(const sim::Sim& s, sim::ObjectRow soldier) {
  for (const sim::Player& p : s.players) {
    if (p.soldier && *p.soldier == soldier) return p.team;
  }
  return std::nullopt;
}

// Whether a soldier of `side` other than `healed` presses his medical pack within its reach of `at`.
bool medic_beside(const sim::Sim& s, sim::ObjectRow healed, sim::Side side, sim::Vec3 at) {
  for (uint64_t r = 0; r < s.control_objects.size(); ++r) {
    const sim::ControlObject& m = s.control_objects[sim::ObjectRow(r)];
    if (r == healed.value || m.removed || !m.soldier_anim || !m.soldier_anim->healing) continue;
    const sim::Vec3 d = m.mover.body.position - at;
    const float reach = m.soldier_anim->heal_radius;
    if (d.x * d.x + d.y * d.y + d.z * d.z < reach * reach && soldier_side(s, sim::ObjectRow(r)) == side) return true;
  }
  return false;
}

// The heals and repairs of the tick just run, from the damage log. A medic heals the first wounded soldier in his
// reach before himself, so a heal of a soldier who does not press his own pack came from a medic beside him.
void look_support(const sim::Sim& s, Seen& seen) {
  const std::vector<sim::DamageEntry>& log = s.damage_log.entries;
  for (; seen.damage_read < log.size(); ++seen.damage_read) {
    const sim::DamageEntry& e = log[seen.damage_read];
    if (!(e.amount < 0) || !s.control_objects.contains(e.target)) continue;
    const sim::ControlObject& o = s.control_objects[e.target];
    if (e.cause == CAUSE_ENGINEER && !o.soldier_anim) {
      seen.repairs += 1;
      if (o.template_name == gamemaker::DEMO_WORN_TRUCK && o.armour) {
        seen.worn_share = std::max(seen.worn_share, e.hit_points_after / o.armour->max_hit_points);
      }
    } else if (e.cause == CAUSE_MEDIC && o.soldier_anim && !o.soldier_anim->healing) {
      const std::optional<sim::Side> side = soldier_side(s, e.target);
      if (side && medic_beside(s, e.target, *side, o.mover.body.position)) seen.mate_heals += 1;
    }
  }
}

float flat(sim::Vec3 a, sim::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

sim::Side side_of_soldier(const sim::Sim& s, sim::ObjectRow soldier) {
  for (const sim::Player& p : s.players) {
    if (p.soldier && *p.soldier == soldier) return p.team;
  }
  return sim::Side::None;
}

// The bot's life: a lone bot's controller, or a team member's.
const life::Life* life_of(const sim::Sim& s, sim::PlayerRow row) {
  const auto it = s.controllers.find(row);
  if (it == s.controllers.end()) return nullptr;
  if (const auto* l = dynamic_cast<const life::Life*>(it->second.get())) return l;
  if (const auto* m = dynamic_cast<const bots::TeamMember*>(it->second.get())) return m->life.get();
  return nullptr;
}

void look(const sim::Sim& s, std::set<uint64_t>& mine_rows, Seen& seen) {
  for (uint64_t r = 0; r < s.projectiles.size(); ++r) {
    const sim::Projectile& m = s.projectiles[sim::ProjectileRow(r)];
    if (!m.projectile_template || !m.owner || mine_rows.contains(r)) continue;
    if (!base::ascii_iequals(m.projectile_template->name, "LandmineProjectile")) continue;
    mine_rows.insert(r);
    seen.mines.push_back(Mine{.at = m.position, .side = side_of_soldier(s, *m.owner)});
  }
  for (uint64_t r = 0; r < s.players.size(); ++r) {
    const sim::Player& p = s.players[sim::PlayerRow(r)];
    if (!p.is_bot || !p.soldier || !s.control_objects.contains(*p.soldier)) continue;
    const sim::ControlObject& o = s.control_objects[*p.soldier];
    if (o.removed || !o.in_vehicle || o.seat != 0) continue;
    const sim::ControlObject& v = s.control_objects[*o.in_vehicle];
    const std::string name(std::string_view(v.template_name));
    if (!GROUND_VEHICLES.contains(name)) continue;
    seen.driven.insert(name);
    const sim::Vec3 at = v.mover.body.position;
    for (const sim::ControlPointState& c : s.conquest->control_points) {
      if (c.team == sim::Side::None && flat(at, c.position) < 25.0f) seen.near_flag.insert(name);
    }
    const life::Life* l = life_of(s, sim::PlayerRow(r));
    for (const Mine& m : seen.mines) {
      if (m.side != p.team) continue;
      seen.nearest_own_mine_m = std::min(seen.nearest_own_mine_m, flat(at, m.at));
      if (!l) continue;
      for (const body::WorldPoint& w : l->walker.way) {
        seen.nearest_way_mine_m = std::min(seen.nearest_way_mine_m, std::hypot(w[0] - m.at.x, w[2] - m.at.z));
      }
    }
  }
}

// Wounds, as a fight leaves them: every bot soldier above 0.6 of its hit points put at half once a minute. The
// squads meet seldom in some games, and a medic then has no one to heal.
void wound(sim::Sim& s) {
  for (const sim::Player& p : s.players) {
    if (!p.is_bot || !p.soldier || !s.control_objects.contains(*p.soldier)) continue;
    sim::ControlObject& o = s.control_objects[*p.soldier];
    if (!o.removed && o.armour && o.armour->hit_points > 0.6f * o.armour->max_hit_points) {
      o.armour->hit_points = 0.5f * o.armour->max_hit_points;
    }
  }
}

Seen ten_minutes(bool team) {
  bot_api::set_team_bots(team);
  sim::Sim s = server::new_game(bot_demo::level(), 16);
  bot_api::set_team_bots(true);
  s.start_countdown = 0;
  s.round_running = true;
  Seen seen;
  std::set<uint64_t> mine_rows;
  for (uint64_t t = 0; t < 600 * TICKS_PER_S; ++t) {
    sim::tick(s, false);
    if (t % (60 * TICKS_PER_S) == 20 * TICKS_PER_S) wound(s);
    look_support(s, seen);
    if (t % LOOK_EVERY == 0) look(s, mine_rows, seen);
  }
  const auto list = [](const std::set<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += n + " ";
    return out;
  };
  std::fprintf(stderr, "%s bots: driven %s; within 25 m of a flag %s; mines laid %zu; nearest own mine to a driven "
                       "vehicle %.1f m, to a driver's way point %.1f m; heals of a mate %llu; vehicle repairs %llu, a worn lorry repaired to %.3f of "
                       "its hit points\n",
               team ? "team" : "lone", list(seen.driven).c_str(), list(seen.near_flag).c_str(), seen.mines.size(),
               seen.nearest_own_mine_m, seen.nearest_way_mine_m, static_cast<unsigned long long>(seen.mate_heals),
               static_cast<unsigned long long>(seen.repairs), seen.worn_share);
  return seen;
}

TEST(BotsVehicleGame, LoneAndTeamBotsDriveGroundVehiclesToAFlagAndMedicsHealMatesInTenMinutes) {
  for (const bool team : {false, true}) {
    SCOPED_TRACE(team ? "team" : "lone");
    const Seen seen = ten_minutes(team);
    EXPECT_FALSE(seen.driven.empty()) << "bots take ground vehicles";
    EXPECT_FALSE(seen.near_flag.empty()) << "a driven vehicle comes within 25 m of the village or the island";
    EXPECT_GT(seen.mate_heals, 0u) << "a medic heals a mate";
    // Printed, not claimed: the worn lorries stand 100 m from the spawns, beyond an engineer's 42 m search, and
    // are mended only when an engineer's way passes them; a sapper's flag-route mines wait while his squad gives
    // him a crew order, and a lone sapper lays them only when he finds a vehicle to his spots in time.
  }
}

}  // namespace
