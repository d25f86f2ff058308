// A tank gunner of a --bots 8 game of lone bots fires the coaxial gun of the demo tank at side 1's bots: the tank is
// made by the object factory beside side 2's base point, a side-2 human sits at its wheel holding no keys (so the
// driver's seat is taken and the tank stands), and a side-2 bot's soldier, put at the turret's entry point, takes
// the turret seat by the game's own seat search. Side 1's bots, spawned by the game, are moved in front of the
// tank and walk on from there. Shots are the spawn log's, looked at every tick (it keeps only its latest entries).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "base/unicode.h"
#include "bots/attach/attach.h"
#include "bots/body/ground_tests.h"
#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_vehicles.h"
#include "server/game.h"
#include "sim/create/object_factory.h"
#include "sim/frames.h"
#include "sim/sim.h"
#include "support/bot_demo.h"
#include "support/game_wait.h"

namespace {

using sim::PlayerRow;
using sim::Vec3;

constexpr size_t BOTS = 8;
constexpr float AHEAD_M = 45.0f;      // side 1's bots are put this far in front of the tank
constexpr float AIMED_DEG = 5.0f;     // a shot this near the line to a side-1 soldier is fired at him
constexpr uint64_t SHOTS_AT_THEM = 8;  // rounds of the coaxial gun fired at them

struct GunnerGame {
  std::unique_ptr<sim::Sim> sim;

  GunnerGame() {
    bot_api::set_team_bots(false);
    sim = std::make_unique<sim::Sim>(server::new_game(bot_demo::level(), BOTS));
    bot_api::set_team_bots(true);
    sim->start_countdown = 0;
    sim->round_running = true;
  }
  template <class Done>
  bool run_until(int ticks, Done done) {
    return game_wait::until(*sim, ticks, done);
  }
  // A soldier of the player that is in play and alive on foot.
  std::optional<sim::ObjectRow> on_foot(PlayerRow p) const {
    const sim::Player& player = sim->players[p];
    if (!player.in_play || !player.soldier || !sim->control_objects.contains(*player.soldier)) return std::nullopt;
    const sim::ControlObject& o = sim->control_objects[*player.soldier];
    if (o.removed || o.in_vehicle || !o.soldier_anim || o.soldier_anim->dead) return std::nullopt;
    return *player.soldier;
  }
  bool bots_in_play() const {
    for (uint64_t p = 0; p < sim->players.size(); ++p) {
      if (sim->players[PlayerRow{p}].is_bot && !on_foot(PlayerRow{p})) return false;
    }
    return sim->players.size() >= BOTS;
  }
  Vec3 ground(float x, float z, float up) const {
    return Vec3{x, body::terrain_height(sim->level, x, z).value_or(0) + up, z};
  }
};

bool coax_bullet(std::string_view name) {
  return base::ascii_iequals(name, gamemaker::DEMO_TANK_COAX_BULLET) ||
         base::ascii_iequals(name, gamemaker::DEMO_TANK_COAX_TRACER);
}

// The angle between the shot's flight and the line from its start to the nearest side-1 soldier on foot [deg].
float off_side_one(const sim::Sim& s, const sim::SpawnLogEntry& e) {
  const Vec3 v = e.shot.velocity;
  const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  float best = 180.0f;
  for (const sim::Player& p : s.players) {
    if (p.team != sim::Side::One || !p.soldier || !s.control_objects.contains(*p.soldier)) continue;
    const sim::ControlObject& o = s.control_objects[*p.soldier];
    if (o.removed || o.in_vehicle) continue;
    const Vec3 d = o.mover.body.position - e.shot.position;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(length > 1.0f) || !(speed > 1.0f)) continue;
    const float c = (d.x * v.x + d.y * v.y + d.z * v.z) / (length * speed);
    best = std::min(best, std::acos(std::clamp(c, -1.0f, 1.0f)) * 57.29578f);
  }
  return best;
}

TEST(TankGunnerGame, ATurretRiderFiresTheCoaxialGunAtSideOnesBots) {
  GunnerGame g;
  sim::Sim& s = *g.sim;
  ASSERT_TRUE(g.run_until(600, [&] { return g.bots_in_play(); })) << "every bot has a soldier on foot";
  // The driver: a human of side 2 who holds no keys.
  const PlayerRow human = players::join(s, sim::Side::Two);
  ASSERT_TRUE(g.run_until(600, [&] { return g.on_foot(human).has_value(); }));
  ASSERT_TRUE(s.conquest && s.conquest->control_points.size() > 1);
  const Vec3 base = s.conquest->control_points[1].position;
  const auto made = create::create_object(s, gamemaker::DEMO_TANK, g.ground(base.x, base.z + 20.0f, 1.5f),
                                          sim::IDENTITY3);
  ASSERT_TRUE(made && std::holds_alternative<sim::ObjectRow>(*made));
  const sim::ObjectRow tank = std::get<sim::ObjectRow>(*made);
  ASSERT_EQ(s.control_objects[tank].seats.size(), 2u);
  entry::enter_seat(s, *g.on_foot(human), tank, 0);
  // The gunner: a side-2 bot's soldier at the turret's entry point, where the use key's seat search finds the
  // turret.
  std::optional<PlayerRow> gunner;
  for (uint64_t p = 0; p < s.players.size() && !gunner; ++p) {
    if (s.players[PlayerRow{p}].is_bot && s.players[PlayerRow{p}].team == sim::Side::Two && g.on_foot(PlayerRow{p})) {
      gunner = PlayerRow{p};
    }
  }
  ASSERT_TRUE(gunner);
  const sim::ObjectRow gunner_soldier = *g.on_foot(*gunner);
  {
    const sim::ControlObject& t = s.control_objects[tank];
    ASSERT_FALSE(t.seats[1].entry_points.empty()) << "the turret can be entered from outside";
    const Vec3 entry = t.seats[1].entry_points[0].position;
    s.control_objects[gunner_soldier].mover.body.position =
        t.mover.body.position + sim::multiply(t.mover.body.orientation, entry);
  }
  const std::optional<entry::SeatRef> reach = entry::seat_in_reach(s, gunner_soldier);
  ASSERT_TRUE(reach);
  EXPECT_EQ(reach->vehicle, tank);
  ASSERT_EQ(reach->seat, 1u);
  entry::enter_seat(s, gunner_soldier, tank, 1);
  // Side 1's bots in front of the tank, a few metres apart.
  const Vec3 at = s.control_objects[tank].mover.body.position;
  float across = -6.0f;
  for (uint64_t p = 0; p < s.players.size(); ++p) {
    const std::optional<sim::ObjectRow> o = g.on_foot(PlayerRow{p});
    if (!o || s.players[PlayerRow{p}].team != sim::Side::One) continue;
    s.control_objects[*o].mover.body.position = g.ground(at.x + across, at.z + AHEAD_M, 1.0f);
    across += 4.0f;
  }
  // Side 1's bots fire back and wear the tank down within half a minute, and its gunner gets out of the wreck:
  // the shots counted are those of the turret while he holds it.
  uint64_t coax = 0, at_side_one = 0;
  uint64_t from_tick = s.tick + 1;
  bool seated = true;
  g.run_until(60 * 30, [&] {
    const sim::ControlObject& r = s.control_objects[gunner_soldier];
    seated = r.in_vehicle == tank && r.seat == 1;
    for (const sim::SpawnLogEntry& e : s.spawn_log.entries) {
      if (e.tick < from_tick || !seated) continue;
      if (e.source != tank && e.source != gunner_soldier) continue;
      if (!coax_bullet(std::string_view(e.template_name))) continue;
      coax += 1;
      at_side_one += off_side_one(s, e) < AIMED_DEG ? 1 : 0;
    }
    from_tick = s.tick + 1;
    return !seated || at_side_one >= SHOTS_AT_THEM;
  });
  EXPECT_TRUE(seated) << "the gunner held the turret until he had fired at them";
  EXPECT_GE(at_side_one, SHOTS_AT_THEM) << coax << " rounds of the coaxial gun";
}

}  // namespace
