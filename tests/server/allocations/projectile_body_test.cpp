// A grenade on its full body, thrown by a soldier on the demo level, bounces off him and comes to lie at his feet;
// once the lists kept for its contacts and its hit record have grown to fit, its ticks allocate nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_projectiles.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/level_world.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/soldier_anims.h"
#include "sim/geometry.h"
#include "sim/spawn.h"
#include "support/counting_new.h"
#include "support/demo_game_suite.h"

namespace sim::testing {
namespace {

class BodyAllocations : public DemoGameSuite {};

TEST_F(BodyAllocations, ABouncingAndLyingGrenadeAllocatesNothing) {
  std::unique_ptr<Level> level = load("conquest");
  ASSERT_TRUE(level);
  Sim sim = Sim::create(*level, 1.0 / 30);
  start_round(sim);
  const auto ground = [](float x, float z) {
    return static_cast<float>(gamemaker::demo_height_m(gamemaker::DEMO_LEVEL_TERRAIN, x, z));
  };
  const Vec3 at{594, ground(594, 600), 600};
  const std::optional<ObjectRow> thrower = spawn_control_object(sim, gamemaker::DEMO_SOLDIER_1, at, Vec3{});
  ASSERT_TRUE(thrower);
  tick(sim);
  const Vec3 from = at + Vec3{0, 1.6f, 0};
  const firearms::Shot shot{.position = from, .frame = aim_basis(from, from + Vec3{1, 0, 0}, Vec3{0, 1, 0}),
                            .velocity = {7, 2, 0}};
  sim.control_objects[*thrower].soldier_anim->projectile_requests.push_back(
      {.template_name = std::string(gamemaker::DEMO_GRENADE_PROJECTILE), .shot = shot});
  tick(sim);
  ASSERT_FALSE(sim.projectiles.empty());
  const ProjectileRow grenade(sim.projectiles.size() - 1);
  ASSERT_TRUE(sim.projectiles[grenade].body);
  // It bounces off its thrower and comes to lie at his feet, touching the ground and him every tick.
  for (int t = 0; t < 30; ++t) tick(sim);
  uint64_t allocations = 0;
  int touching = 0;
  for (int t = 0; t < 70; ++t) {
    allocations += counting_new::allocations_of([&] { tick(sim); });
    touching += sim.projectiles[grenade].hits.empty() ? 0 : 1;
  }
  const Projectile& p = sim.projectiles[grenade];
  ASSERT_EQ(p.state, ProjectileState::Flying) << "its fuse still burns";
  EXPECT_EQ(touching, 70) << "it kept touching what it lies on";
  EXPECT_LE(p.hits.size(), 8u) << "the contacts of one step";
  EXPECT_NEAR(p.position.y, ground(p.position.x, p.position.z), 0.3f) << "lying on the ground";
  // Its hit record holds only its last step's contacts, in the room the earlier steps left.
  EXPECT_EQ(allocations, 0u);
}

}  // namespace
}  // namespace sim::testing
