// Ten minutes of the demo level with the bots themselves: sixteen bots made by `--bots 16` through
// server::new_game, lone and then team, ticked by sim::tick. Seen from the game's tables only: the ground vehicles
// bots drive, whether one comes within 25 m of a flag no base holds, the mines bots lay and how near a driven
// vehicle of a side comes to that side's mines. The test prints what it saw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "bots/attach/attach.h"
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
};

float flat(sim::Vec3 a, sim::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

sim::Side side_of_soldier(const sim::Sim& s, sim::ObjectRow soldier) {
  for (const sim::Player& p : s.players) {
    if (p.soldier && *p.soldier == soldier) return p.team;
  }
  return sim::Side::None;
}

void look(const sim::Sim& s, std::set<uint64_t>& mine_rows, Seen& seen) {
  for (uint64_t r = 0; r < s.projectiles.size(); ++r) {
    const sim::Projectile& m = s.projectiles[sim::ProjectileRow(r)];
    if (!m.projectile_template || !m.owner || mine_rows.contains(r)) continue;
    if (!base::ascii_iequals(m.projectile_template->name, "LandmineProjectile")) continue;
    mine_rows.insert(r);
    seen.mines.push_back(Mine{.at = m.position, .side = side_of_soldier(s, *m.owner)});
  }
  for (const sim::Player& p : s.players) {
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
    for (const Mine& m : seen.mines) {
      if (m.side == p.team) seen.nearest_own_mine_m = std::min(seen.nearest_own_mine_m, flat(at, m.at));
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
    if (t % LOOK_EVERY == 0) look(s, mine_rows, seen);
  }
  const auto list = [](const std::set<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += n + " ";
    return out;
  };
  std::fprintf(stderr, "%s bots: driven %s; within 25 m of a flag %s; mines laid %zu; nearest own mine to a driven "
                       "vehicle %.1f m\n",
               team ? "team" : "lone", list(seen.driven).c_str(), list(seen.near_flag).c_str(), seen.mines.size(),
               seen.nearest_own_mine_m);
  return seen;
}

TEST(BotsVehicleGame, LoneAndTeamBotsDriveGroundVehiclesToAFlagInTenMinutes) {
  for (const bool team : {false, true}) {
    SCOPED_TRACE(team ? "team" : "lone");
    const Seen seen = ten_minutes(team);
    EXPECT_FALSE(seen.driven.empty()) << "bots take ground vehicles";
    EXPECT_FALSE(seen.near_flag.empty()) << "a driven vehicle comes within 25 m of the village or the island";
  }
}

}  // namespace
