// Explosions on the demo level: how much of a soldier the blast reaches past the demo's wall, and what that makes
// of the damage to a soldier and to a vehicle behind it.
#include <gtest/gtest.h>

#include "demo_level_queries.h"
#include "sim/explosion.h"

namespace sim {
namespace {

using testing::demo_point;

class DemoBlast : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game_ = new gamemaker::TempFolder;
    ASSERT_TRUE(gamemaker::make_demo_game(game_->path()));
    level_ = testing::load_demo_level(*game_).release();
  }
  static void TearDownTestSuite() {
    delete level_;
    delete game_;
  }
  static inline gamemaker::TempFolder* game_ = nullptr;
  static inline Level* level_ = nullptr;
};

TEST_F(DemoBlast, TheWallShieldsASoldierButNotAVehicle) {
  ASSERT_NE(level_, nullptr);
  const Vec3 centre = demo_point(0, {0, 1, -3});
  struct Case {
    const char* what;
    Vec3 soldier;  // local to the wall
    int stance;
    float exposure;
  };
  const Case cases[] = {
      {"standing behind the wall", {0, 1.6f, 2}, 0, 0},
      {"lying behind the wall", {0, 1.0f, 2}, 2, 0},
      {"standing on the blast's side", {0, 1.6f, -1}, 0, 0.5f},
      {"crouching on the blast's side", {0, 1.2f, -1}, 1, 1},
      {"lying on the blast's side", {0, 1.0f, -1}, 2, 1},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(damage::exposure(*level_, centre, demo_point(0, c.soldier), c.stance), c.exposure) << c.what;
  }
  sim::ArmorTemplate armour;
  const sim::Explosion e{.position = centre, .radius = 10, .material = 0, .damage = 100, .force = 100};
  const damage::TargetShape behind{.position = demo_point(0, {0, 1.6f, 2}), .orientation = IDENTITY3, .radius = 1};
  // The demo's material script gives no damage groups yet: a table where every pair counts fully.
  const MaterialTable all_count{.default_damage_mod = 1};
  const MaterialTable* table = &all_count;
  const float shielded = damage::exposure(*level_, centre, behind.position, 0);
  EXPECT_FALSE(damage::explosion_target(e, armour, *table, behind, {0, 1, 0}, shielded, damage::Medium::Land))
      << "no damage and no push";
  EXPECT_TRUE(damage::explosion_target(e, armour, *table, behind, {0, 1, 0}, shielded, damage::Medium::NotSoldier))
      << "a vehicle behind the same wall is hurt fully";
}

}  // namespace
}  // namespace sim
