// The squads of a game of eight team bots ride their base's armoured car to the village; once it is there, its
// riders get out and fight on foot, whatever their use presses were before (one leave press may be a release), and
// its driver, whose seat has no gun, follows them once an enemy is in sight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "bots/individual/life.h"
#include "team_game.h"

namespace {

constexpr float VILLAGE_NEAR_M = 50.0f;

// Plays 200 s of the game, handing each tick's time and every occupied armoured car (its row and record) to `look`.
template <class Look>
void watch_cars(sim::Sim& s, Look&& look) {
  for (int i = 0; i < 200 * 30; ++i) {
    sim::tick(s);
    const double t = static_cast<double>(s.tick) * s.dt;
    for (uint64_t r = 0; r < s.control_objects.size(); ++r) {
      const sim::ObjectRow row(r);
      if (!s.control_objects.contains(row)) continue;
      const sim::ControlObject& car = s.control_objects[row];
      if (car.removed || car.template_name != "Puma" || car.occupants.empty()) continue;
      look(t, r, car);
    }
  }
}

TEST(RideOut, TheRidersOfACarAtTheVillageGetOutWithinFiveSeconds) {
  auto game = team_test::team_game(8);
  sim::Sim& s = *game;
  ASSERT_TRUE(s.conquest && s.conquest->control_points.size() > 2);
  const sim::Vec3 village = s.conquest->control_points[2].position;
  std::map<uint64_t, double> near_since;  // by car row: since when it is near the village
  // By car row: the soldiers it brought, in the seats behind the driver's when it came near, while they stay in
  // them. A soldier who takes a seat of the car later, standing near it at a flag his side holds, is not one of
  // them, nor is one who got out and climbed back in.
  std::map<uint64_t, std::vector<sim::ObjectRow>> brought;
  uint32_t cars_near = 0, riders_seen = 0;
  watch_cars(s, [&](double t, uint64_t r, const sim::ControlObject& car) {
    const sim::Vec3 p = car.mover.body.position;
    if (std::hypot(p.x - village.x, p.z - village.z) >= VILLAGE_NEAR_M) {
      near_since.erase(r);
      brought.erase(r);
      return;
    }
    const auto [it, fresh] = near_since.try_emplace(r, t);
    cars_near += fresh ? 1 : 0;
    std::vector<sim::ObjectRow>& riders = brought[r];
    std::erase_if(riders, [&](sim::ObjectRow rider) {
      return std::find(car.occupants.begin() + 1, car.occupants.end(), std::optional(rider)) == car.occupants.end();
    });
    for (size_t seat = 1; seat < car.occupants.size(); ++seat) {
      if (!car.occupants[seat]) continue;
      if (fresh) riders.push_back(*car.occupants[seat]);
      if (std::find(riders.begin(), riders.end(), *car.occupants[seat]) == riders.end()) continue;
      ++riders_seen;
      EXPECT_LT(t - it->second, 5.0) << "a rider in seat " << seat << " of the car at row " << r;
    }
  });
  EXPECT_EQ(cars_near, 2u) << "both sides' cars reach the village";
  EXPECT_GT(riders_seen, 0u) << "the cars brought riders";
}

// The bot whose soldier sits in `row`, if it is a team member.
bots::TeamMember* member_in(sim::Sim& s, std::optional<sim::ObjectRow> row) {
  if (!row) return nullptr;
  for (uint64_t p = 0; p < s.players.size(); ++p) {
    const sim::Player& pl = s.players[sim::PlayerRow(p)];
    if (pl.is_bot && pl.soldier == row) return team_test::member_of(s, sim::PlayerRow(p));
  }
  return nullptr;
}

// A car stopped at the village with nobody aboard but its driver, who has an enemy in sight: within 2 s the driver
// is out as well. Seated at the wheel he could only wait to be shot.
TEST(RideOut, TheDriverOfACarStoppedAtTheVillageGetsOutOnceItsRidersAreOutAndAnEnemyIsInSight) {
  auto game = team_test::team_game(8);
  sim::Sim& s = *game;
  ASSERT_TRUE(s.conquest && s.conquest->control_points.size() > 2);
  const sim::Vec3 village = s.conquest->control_points[2].position;
  std::map<uint64_t, double> alone_since;  // by car row: since when its driver sits alone facing an enemy
  uint32_t seen = 0;
  watch_cars(s, [&](double t, uint64_t r, const sim::ControlObject& car) {
    const sim::Vec3 p = car.mover.body.position;
    const bool stopped = std::hypot(car.mover.body.velocity.x, car.mover.body.velocity.z) < 2.0f;
    bool riders = false;
    for (size_t seat = 1; seat < car.occupants.size(); ++seat) riders |= car.occupants[seat].has_value();
    const bots::TeamMember* driver = member_in(s, car.occupants[0]);
    const bool alone = driver && !riders && stopped && driver->life->combat.has_target &&
                       std::hypot(p.x - village.x, p.z - village.z) < VILLAGE_NEAR_M;
    if (!alone) {
      alone_since.erase(r);
      return;
    }
    const auto [it, fresh] = alone_since.try_emplace(r, t);
    seen += fresh ? 1 : 0;
    EXPECT_LT(t - it->second, 2.0) << "the driver of the car at row " << r;
  });
  EXPECT_GT(seen, 0u) << "a car's driver was left alone at the village with an enemy in sight";
}

}  // namespace
