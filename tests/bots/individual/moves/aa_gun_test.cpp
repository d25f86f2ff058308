// Team bots of the server's game man the fixed anti-aircraft gun by their base flag while an enemy plane is near:
// an enemy bot sits in a plane 300 m from side 1's gun just as a side-1 bot that its side orders to lead or follow
// (no crew order: a bot sent to a squad's car or to an aircraft boards that, not a gun of its own choice) stands
// beside it; the same enemy standing there on foot without the plane (farther than the 120 m in which an enemy on
// foot would make the gun worth manning) does not make it man the gun. Left beside an empty plane he would board it
// at once by his own boarding. At the start every side-1 bot gets a crew order of its
// squad's ride or of the air wing; the case comes when a bot respawns at the base after those vehicles left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "game/entry/entry.h"
#include "gamemaker/demo_aa_guns.h"
#include "moves_game.h"
#include "physics/craft_drive.h"
#include "sim/create/object_factory.h"
#include "bots/body/ground_tests.h"
#include "sim/level.h"

namespace {

using moves_test::team_game;

std::optional<sim::ObjectRow> object_near(const sim::Sim& s, std::string_view name, float x, float z, float within) {
  for (uint64_t r = 0; r < s.control_objects.size(); ++r) {
    const sim::ObjectRow row(r);
    if (!s.control_objects.contains(row)) continue;
    const sim::ControlObject& o = s.control_objects[row];
    if (o.removed || o.template_name != name) continue;
    if (std::hypot(o.mover.body.position.x - x, o.mover.body.position.z - z) < within) return row;
  }
  return std::nullopt;
}

bool all_spawned(const sim::Sim& s) {
  for (const sim::Player& p : s.players) {
    if (p.is_bot && !p.in_play) return false;
  }
  return !s.players.empty();
}

constexpr float OWN_PICK_M = 20.0f;  // a bot mans a gun of its own choice within 20 m of it
constexpr float OWN_AIR_M = 400.0f;  // an enemy aircraft this near the gun makes it worth manning

// The first side-1 bot on foot within 20 m of the gun, free of crew orders, while nobody sits in the gun. A bot
// that has sat in it (`sat`) is passed: he does not pick a gun of his own choice twice.
std::optional<uint64_t> free_bot_by_gun(sim::Sim& s, sim::ObjectRow gun, const std::vector<uint64_t>& sat) {
  const sim::ControlObject& g = s.control_objects[gun];
  if (g.removed || g.occupants.empty() || g.occupants[0]) return std::nullopt;
  for (uint64_t r = 0; r < s.players.size(); ++r) {
    const sim::Player& p = s.players[sim::PlayerRow(r)];
    if (p.team != sim::Side::One || !p.soldier || std::find(sat.begin(), sat.end(), r) != sat.end()) continue;
    const sim::Vec3 at = s.control_objects[*p.soldier].mover.body.position;
    if (std::hypot(at.x - g.mover.body.position.x, at.z - g.mover.body.position.z) >= OWN_PICK_M) continue;
    if (moves_test::walks_without_crew_order(s, r)) return r;
  }
  return std::nullopt;
}

// Whether an enemy aircraft other than `placed` is within 400 m of the gun: a reason of its own to man it.
bool other_enemy_aircraft_near(const sim::Sim& s, sim::Vec3 gun, sim::ObjectRow placed,
                               std::vector<craft::PartPose>& poses) {
  for (const sim::Player& p : s.players) {
    if (p.team != sim::Side::Two || !p.soldier) continue;
    const std::optional<sim::ObjectRow> vehicle = s.control_objects[*p.soldier].in_vehicle;
    if (!vehicle || *vehicle == placed) continue;
    const sim::ControlObject& v = s.control_objects[*vehicle];
    const craft::VehicleKind kind = craft::vehicle_class(v, poses);
    const bool flies = kind == craft::VehicleKind::Plane || kind == craft::VehicleKind::Helicopter ||
                       kind == craft::VehicleKind::Airship;
    const sim::Vec3 at = v.mover.body.position;
    if (flies && std::hypot(at.x - gun.x, at.z - gun.z) < OWN_AIR_M) return true;
  }
  return false;
}

// Whether a side-1 bot sits in side 1's gun within 20 s, while the plane stands within 400 m of it. A watch in
// which another enemy aircraft comes within 400 m of the gun proves nothing either way (that one is reason enough
// to man it): the enemy is put back 300 m east when the next bot free of crew orders who has not sat in the gun
// stands by it, five times at most.
bool manned_with(bool pilot_seated) {
  auto game = team_game(16);
  sim::Sim& s = *game;
  for (int i = 0; i < 600 && !all_spawned(s); ++i) sim::tick(s);
  EXPECT_TRUE(all_spawned(s));
  const float gx = static_cast<float>(gamemaker::DEMO_AA_GUN_1_X_M), gz = static_cast<float>(gamemaker::DEMO_AA_GUN_1_Z_M);
  const std::optional<sim::ObjectRow> gun = object_near(s, gamemaker::DEMO_AA_GUN, gx, gz, 5.0f);
  EXPECT_TRUE(gun) << "the gun's spawner made it at the start";
  if (!gun) return false;
  // The first minute: the squads board their rides and the pilots their planes and leave the base (a bot that
  // leads before the side's first rides are made gets its crew order a few seconds later).
  for (int i = 0; i < 60 * 30; ++i) sim::tick(s);
  // An enemy pilot in a plane on the ground 300 m east of the gun, or the same enemy standing there on foot.
  std::optional<sim::ObjectRow> pilot;
  for (const sim::Player& p : s.players) {
    if (p.team == sim::Side::Two && p.in_play && p.soldier && !s.control_objects[*p.soldier].in_vehicle) {
      pilot = p.soldier;
    }
  }
  EXPECT_TRUE(pilot);
  if (!pilot) return false;
  const float px = gx + 300.0f, pz = gz;
  const float ground = body::terrain_height(s.level, px, pz).value_or(40.0f);
  std::optional<sim::ObjectRow> plane;
  std::vector<craft::PartPose> poses;
  std::vector<uint64_t> sat;  // the players that sat in the gun
  constexpr int TRIES = 5;
  for (int attempt = 0; attempt < TRIES; ++attempt) {
    SCOPED_TRACE(attempt);
    std::optional<uint64_t> gunner;
    for (int i = 0; i < 10 * 60 * 30 && !(gunner = free_bot_by_gun(s, *gun, sat)); ++i) sim::tick(s);
    EXPECT_TRUE(gunner) << "within ten minutes a side-1 bot free of crew orders stands by the gun";
    if (!gunner) return false;
    const bool plays = s.control_objects.contains(*pilot) && !s.control_objects[*pilot].removed;
    EXPECT_TRUE(plays) << "the enemy is still in the game";
    if (!plays) return pilot_seated;
    sim::ObjectRow enemy = *pilot;  // what stands 300 m away
    if (pilot_seated) {
      if (!plane) {
        auto made = create::create_object(s, "Spitfire", {px, ground + 1.5f, pz}, sim::Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1});
        EXPECT_TRUE(made);
        if (!made) return false;
        plane = std::get<sim::ObjectRow>(*made);
        entry::enter_seat(s, *pilot, *plane, 0);
      }
      if (s.control_objects[*pilot].in_vehicle != plane) return false;
      enemy = *plane;
    }
    s.control_objects[enemy].mover.body.position = {px, ground + (pilot_seated ? 1.5f : 1.0f), pz};
    s.control_objects[enemy].mover.body.velocity = {};
    bool manned_near = false;
    bool other_reason = false;
    for (int i = 0; i < 20 * 30 && !manned_near; ++i) {
      sim::tick(s);
      other_reason |= other_enemy_aircraft_near(s, {gx, 0, gz}, enemy, poses);
      // An enemy on foot may board a vehicle of his own choice: from then on he is no enemy on foot.
      if (!pilot_seated && s.control_objects[*pilot].in_vehicle) return false;
      const sim::ControlObject& g = s.control_objects[*gun];
      const bool manned = !g.occupants.empty() && g.occupants[0].has_value();
      if (!manned) continue;
      const sim::Vec3 at = s.control_objects[enemy].mover.body.position;
      bool gunner_side_one = false;
      for (uint64_t r = 0; r < s.players.size(); ++r) {
        const sim::Player& p = s.players[sim::PlayerRow(r)];
        if (p.soldier != g.occupants[0]) continue;
        gunner_side_one |= p.team == sim::Side::One;
        if (std::find(sat.begin(), sat.end(), r) == sat.end()) sat.push_back(r);
      }
      manned_near = gunner_side_one && std::hypot(at.x - gx, at.z - gz) < OWN_AIR_M;
    }
    if (!other_reason) return manned_near;
  }
  ADD_FAILURE() << "in each of " << TRIES << " watches another enemy aircraft came within 400 m of the gun";
  return pilot_seated;
}

TEST(AAGunGame, ASideOneBotMansItsGunWhileAnEnemyPlaneIsWithinFourHundredMetres) {
  EXPECT_TRUE(manned_with(true));
  EXPECT_FALSE(manned_with(false)) << "an enemy on foot 300 m away is no reason";
}

}  // namespace
