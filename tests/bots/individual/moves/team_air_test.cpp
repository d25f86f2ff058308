// Bots of the server's game fly the demo's dive bomber, transport helicopter, vertical take-off jet and airship.
// Side 1's Stuka pilots fire their guns; an unarmed helicopter on patrol does not hang over one spot. Team members
// as their side's orders hand them out: a side-2 member takes the jet by base 2 off vertically, hangs in the hover
// and goes forward in it; a side-1 member flies the airship by base 1 up and away in airship mode. Lone bots put in
// the pilot seat fly them the same ways. Watched as a player would see them, with the pilot's state read from its
// life.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bots/individual/life.h"
#include "bots/individual/life/life_game.h"
#include "bots/individual/pilot/pilot.h"
#include "game/entry/entry.h"
#include "gamemaker/level_transports.h"
#include "moves_game.h"
#include "weapons/damage.h"

namespace {

using moves_test::team_game;

life::Life* life_of(sim::Sim& s, uint64_t player) {
  const auto it = s.controllers.find(sim::PlayerRow(player));
  if (it == s.controllers.end()) return nullptr;
  if (auto* member = dynamic_cast<bots::TeamMember*>(it->second.get())) return member->life.get();
  return dynamic_cast<life::Life*>(it->second.get());
}

using life_test::lone_game;

float ground(const sim::Sim& s, float x, float z) {
  const sim::BotView v{.sim = &s};
  return pilot::view_ground(v, x, z);
}

// One member's time in the pilot seat of one aircraft.
struct Sortie {
  std::string aircraft;
  sim::Side side = sim::Side::None;
  sim::Vec3 boarded_at{};
  double boarded_s = 0;
  float highest_m = 0;      // above the ground
  float highest_own_m = 0;  // above the ground once the pilot has had no target for 10 s: a target in the air he
                            // may climb to
  double target_s = -100;   // when the pilot last had a target
  float farthest_m = 0;     // from where it was boarded, on the ground plane
  float drift_below_10m = 0;  // the farthest from there before it was first 10 m above the ground
  bool up_10m = false;
  bool vtol_allowed = false;
  bool airship_mode = false;
  bool vtol_run = false;      // a vertical take-off started
  bool hanging = false;       // the take-off ended hanging in the hover
  float hover_farthest_m = 0;  // from where it first hung, while hanging
  float low_hanging_m = 1e9f;  // the lowest over the ground once 10 s in the hover
  double hung_s = -1;          // when it first hung
  sim::Vec3 hung_at{};
};

std::map<std::pair<uint64_t, uint64_t>, Sortie> fly(sim::Sim& s, uint64_t ticks) {
  std::map<std::pair<uint64_t, uint64_t>, Sortie> sorties;
  for (uint64_t i = 0; i < ticks; ++i) {
    sim::tick(s);
    const double t = static_cast<double>(s.tick) * s.dt;
    for (uint64_t r = 0; r < s.players.size(); ++r) {
      const sim::Player& p = s.players[sim::PlayerRow(r)];
      if (!p.is_bot || !p.soldier) continue;
      const sim::ControlObject& soldier = s.control_objects[*p.soldier];
      if (!soldier.in_vehicle || soldier.seat != 0) continue;
      const sim::ControlObject& craft = s.control_objects[*soldier.in_vehicle];
      const std::string name(craft.template_name);
      if (name != gamemaker::DEMO_VTOL_PLANE && name != gamemaker::DEMO_AIRSHIP) continue;
      const sim::Vec3 at = craft.mover.body.position;
      auto [it, fresh] = sorties.try_emplace({r, soldier.in_vehicle->value});
      Sortie& f = it->second;
      if (fresh) f = Sortie{.aircraft = name, .side = p.team, .boarded_at = at, .boarded_s = t};
      const float h = at.y - ground(s, at.x, at.z);
      const float away = std::hypot(at.x - f.boarded_at.x, at.z - f.boarded_at.z);
      f.highest_m = std::max(f.highest_m, h);
      f.farthest_m = std::max(f.farthest_m, away);
      f.up_10m |= h >= 10;
      if (!f.up_10m) f.drift_below_10m = std::max(f.drift_below_10m, away);
      if (const life::Life* l = life_of(s, r)) {
        if (l->combat.has_target) f.target_s = t;
        if (t - f.target_s > 10) f.highest_own_m = std::max(f.highest_own_m, h);
        f.vtol_allowed |= l->pilot.vtol_allowed;
        f.airship_mode |= l->pilot.airship_mode;
        f.vtol_run |= l->pilot.vtol.has_value();
        if (l->pilot.hover.hanging) {
          if (f.hung_s < 0) {
            f.hung_s = t;
            f.hung_at = at;
          }
          f.hanging = true;
          f.hover_farthest_m = std::max(f.hover_farthest_m, std::hypot(at.x - f.hung_at.x, at.z - f.hung_at.z));
          if (t > f.hung_s + 10) f.low_hanging_m = std::min(f.low_hanging_m, h);
        }
      }
    }
  }
  return sorties;
}

constexpr uint64_t FIVE_MINUTES = 5 * 60 * 30;

// The side-2 member the air wing sends to the jet rises from its stand (it drifts less than 15 m before it is 10 m
// up), hangs in the hover, holds it over the ground (a target in the air takes the wanted height down to 8 m over
// the floor, and the jet sinks a little below what it wants; under 4 m it would land) and goes forward in it, more
// than 300 m from where it first hung. 10 s after its last target it is under 100 m over the ground; a target in the air it may follow up to its
// height.
TEST(TeamAir, AMemberTakesTheHarrierOffVerticallyAndGoesForwardInTheHover) {
  auto game = team_game(16);
  const auto sorties = fly(*game, FIVE_MINUTES);
  bool flown = false;
  for (const auto& [key, f] : sorties) {
    if (f.aircraft != gamemaker::DEMO_VTOL_PLANE || !f.hanging) continue;
    SCOPED_TRACE(key.first);
    flown = true;
    EXPECT_EQ(f.side, sim::Side::Two);
    EXPECT_TRUE(f.vtol_allowed) << "the moves step opened the vertical take-off";
    EXPECT_TRUE(f.vtol_run);
    EXPECT_NEAR(f.boarded_at.x, gamemaker::DEMO_HARRIER_X_M, 5.0);
    EXPECT_NEAR(f.boarded_at.z, gamemaker::DEMO_HARRIER_Z_M, 5.0);
    EXPECT_LT(f.drift_below_10m, 15.0f) << "straight up";
    EXPECT_GT(f.low_hanging_m, 4.0f) << "it holds the hover over the ground, above the height it would land from";
    EXPECT_LT(f.highest_own_m, 100.0f) << "and does not climb away";
    EXPECT_GT(f.hover_farthest_m, 300.0f) << "forward in the hover";
  }
  EXPECT_TRUE(flown);
}

// The side-1 member that takes the airship by base 1 flies it in airship mode: it rises more than 20 m over the
// ground and goes more than 300 m away, never far above its 25 m over the ground ahead. Side 1's helicopter by its
// base, the nearer of its two rotor transports, is shot down at the start, so the side's first trip by air takes
// the airship, within 20 m of where it was made: parked, it drifts a little before the trip's pilot reaches it.
TEST(TeamAir, AMemberFliesTheZeppelinUpAndAwayInAirshipMode) {
  auto game = team_game(16);
  sim::tick(*game);
  bool downed = false;
  for (uint64_t r = 0; r < game->control_objects.size(); ++r) {
    const sim::ObjectRow row(r);
    if (!game->control_objects.contains(row)) continue;
    const sim::ControlObject& o = game->control_objects[row];
    const sim::Vec3 at = o.mover.body.position;
    if (o.removed || o.template_name != "Sikorsky_H5" || std::hypot(at.x - 200.0f, at.z - 200.0f) > 150.0f) continue;
    damage::damage_soldier(*game, row, 1e6f, damage::CAUSE_PROJECTILE);
    downed = true;
  }
  ASSERT_TRUE(downed) << "side 1 has its helicopter by its base";
  const auto sorties = fly(*game, FIVE_MINUTES);
  bool flown = false;
  for (const auto& [key, f] : sorties) {
    if (f.aircraft != gamemaker::DEMO_AIRSHIP || f.highest_m < 20) continue;
    SCOPED_TRACE(key.first);
    flown = true;
    EXPECT_EQ(f.side, sim::Side::One);
    EXPECT_TRUE(f.airship_mode) << "the moves step set airship mode";
    EXPECT_NEAR(f.boarded_at.x, gamemaker::DEMO_AIRSHIP_X_M, 20.0);
    EXPECT_NEAR(f.boarded_at.z, gamemaker::DEMO_AIRSHIP_Z_M, 20.0);
    EXPECT_GT(f.farthest_m, 300.0f) << "away";
    EXPECT_LT(f.highest_m, 150.0f);
  }
  EXPECT_TRUE(flown);
}

// The projectiles of one name that a game has flown: each counted once, by its row and generation.
class FlownShots {
 public:
  explicit FlownShots(std::string_view name) : name_(name) {}
  void note(const sim::Sim& s) {
    for (uint64_t r = 0; r < s.projectiles.size(); ++r) {
      const sim::ProjectileRow row(r);
      if (!s.projectiles.contains(row)) continue;
      const sim::Projectile& p = s.projectiles[row];
      if (p.ended_at || !p.projectile_template || p.projectile_template->name != name_) continue;
      seen_.try_emplace({r, p.generation}, true);
    }
  }
  size_t count() const { return seen_.size(); }

 private:
  std::string name_;
  std::map<std::pair<uint64_t, uint32_t>, bool> seen_;
};

// Side 1's Stuka pilots go for what they see on the ground, diving on it: in ten minutes of the 16-bot game they
// fire their wing guns. The plane's pilot had no weapon of his own before: only its rear gunner had. (His bombs go
// on a dive only when their fall would end within 25 m of his target, which some histories of the game never give
// in ten minutes; the pilot tests drop them onto a tank.)
TEST(TeamAir, TheStukaPilotsFireTheirWingGuns) {
  auto game = team_game(16);
  FlownShots bullets("Stuka_WingBullet");
  for (uint64_t i = 0; i < 2 * FIVE_MINUTES; ++i) {
    sim::tick(*game);
    bullets.note(*game);
  }
  EXPECT_GT(bullets.count(), 0u);
}

// The unarmed transport helicopter, its pilot patrolling without riders, goes from flag to flag: in ten
// minutes of the 20-bot game no piloted one stays more than 90 s within 120 m of one spot 40 m or more over the
// ground while it has no landing order (a patrol goal is kept 30 to 60 s). Turned to the enemy it saw and braking
// over him with nothing to fire, one hung 65 m over the enemy's squad for 110 s.
TEST(TeamAir, AnUnarmedHelicopterOnPatrolDoesNotHangOverOneSpot) {
  auto game = team_game(20);
  struct Hang {
    sim::Vec3 anchor{};
    double since = 0;
  };
  std::map<uint64_t, Hang> hangs;
  double longest = 0;
  for (uint64_t i = 0; i < 2 * FIVE_MINUTES; ++i) {
    sim::tick(*game);
    const double t = static_cast<double>(game->tick) * game->dt;
    for (uint64_t r = 0; r < game->players.size(); ++r) {
      const sim::Player& p = game->players[sim::PlayerRow(r)];
      const life::Life* l = life_of(*game, r);
      bool patrols = false;
      sim::Vec3 at{};
      if (p.is_bot && p.soldier && l) {
        const sim::ControlObject& soldier = game->control_objects[*p.soldier];
        if (soldier.in_vehicle && soldier.seat == 0) {
          const sim::ControlObject& craft = game->control_objects[*soldier.in_vehicle];
          at = craft.mover.body.position;
          const bool land = l->pilot.order && std::holds_alternative<pilot::PlanLand>(l->pilot.order->plan);
          patrols = craft.template_name == gamemaker::DEMO_TRANSPORT_HELICOPTER && !land &&
                    at.y - ground(*game, at.x, at.z) >= 40;
        }
      }
      if (!patrols) {
        hangs.erase(r);
        continue;
      }
      auto [it, fresh] = hangs.try_emplace(r, Hang{.anchor = at, .since = t});
      if (std::hypot(at.x - it->second.anchor.x, at.z - it->second.anchor.z) > 120) it->second = {at, t};
      longest = std::max(longest, t - it->second.since);
    }
  }
  EXPECT_LT(longest, 90.0);
}

// A lone bot of the aircraft's side, on foot in the round, put in its pilot seat by the game's seat entry as the
// use key does: lone bots choose vehicles of their own and these two stand where none passes by.
uint64_t seat_lone_pilot(sim::Sim& s, std::string_view craft, double x, double z, sim::Side side) {
  for (int i = 0; i < 600; ++i) sim::tick(s);
  std::optional<sim::ObjectRow> vehicle;
  for (uint64_t r = 0; r < s.control_objects.size(); ++r) {
    const sim::ObjectRow row(r);
    if (!s.control_objects.contains(row)) continue;
    const sim::ControlObject& o = s.control_objects[row];
    if (o.removed || o.template_name != craft) continue;
    if (std::hypot(o.mover.body.position.x - x, o.mover.body.position.z - z) < 5.0) vehicle = row;
  }
  EXPECT_TRUE(vehicle) << "its spawner made it";
  if (!vehicle) return UINT64_MAX;
  for (uint64_t r = 0; r < s.players.size(); ++r) {
    const sim::Player& p = s.players[sim::PlayerRow(r)];
    if (!p.is_bot || !p.in_play || p.team != side || !p.soldier || s.control_objects[*p.soldier].in_vehicle) continue;
    const sim::Vec3 at = s.control_objects[*vehicle].mover.body.position;
    s.control_objects[*p.soldier].mover.body.position = {at.x + 3.0f, at.y + 1.0f, at.z};
    entry::enter_seat(s, *p.soldier, *vehicle, 0);
    return r;
  }
  ADD_FAILURE() << "no bot of its side on foot";
  return UINT64_MAX;
}

struct LoneCase {
  std::string_view craft;
  double x, z;
  sim::Side side;
};

// A lone pilot (`--bot-ai lone`) of the jet takes it off vertically, hangs in the hover over the ground and goes
// forward in it; flown as a plane, its lift engine stayed at full and it climbed past 1000 m within two minutes. A
// lone pilot of the airship flies it up and away as an airship; flown as a plane it never left the ground.
TEST(LoneAir, ALonePilotTakesTheHarrierOffVerticallyAndFliesTheZeppelinAsAnAirship) {
  const std::vector<LoneCase> cases{
      {gamemaker::DEMO_VTOL_PLANE, gamemaker::DEMO_HARRIER_X_M, gamemaker::DEMO_HARRIER_Z_M, sim::Side::Two},
      {gamemaker::DEMO_AIRSHIP, gamemaker::DEMO_AIRSHIP_X_M, gamemaker::DEMO_AIRSHIP_Z_M, sim::Side::One},
  };
  for (const LoneCase& c : cases) {
    SCOPED_TRACE(std::string(c.craft));
    auto game = lone_game(8);
    const uint64_t pilot = seat_lone_pilot(*game, c.craft, c.x, c.z, c.side);
    ASSERT_NE(pilot, UINT64_MAX);
    const auto sorties = fly(*game, 2 * 60 * 30);
    const Sortie* f = nullptr;
    for (const auto& [key, one] : sorties) {
      if (key.first == pilot && one.aircraft == c.craft) f = &one;
    }
    ASSERT_NE(f, nullptr) << "the lone bot flew it";
    EXPECT_TRUE(f->vtol_allowed);
    EXPECT_TRUE(f->airship_mode);
    EXPECT_GT(f->farthest_m, 300.0f) << "away";
    EXPECT_LT(f->highest_m, 150.0f) << "and does not climb away";
    if (c.craft == gamemaker::DEMO_VTOL_PLANE) {
      EXPECT_TRUE(f->vtol_run);
      EXPECT_TRUE(f->hanging);
      EXPECT_LT(f->drift_below_10m, 15.0f) << "straight up";
      EXPECT_GT(f->low_hanging_m, 8.0f) << "it holds the hover over the ground";
      EXPECT_GT(f->hover_farthest_m, 300.0f) << "forward in the hover";
    } else {
      EXPECT_GT(f->highest_m, 20.0f) << "up";
    }
  }
}

}  // namespace
