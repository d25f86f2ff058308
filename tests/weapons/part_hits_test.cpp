// Segment tests against the parts of objects made from their templates: each part placed by the body's turn and
// position and tested on its finer mesh, one-sided, with material 90 passed over; one record per part in part
// order; a soldier without a skeleton tested the same way; and a vehicle in the way of a restricted exit.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/entry/entry.h"
#include "gamemaker/mesh_writer.h"
#include "gamemaker/soldier_anims.h"
#include "physics/soldier_animation.h"
#include "sim/sim.h"
#include "sim/spawn.h"
#include "support/object_level.h"

namespace {

using sim::HitKind;
using sim::HitRecord;
using sim::Vec3;
using sim::testing::ObjectLevel;

// A standard mesh with one collision box per entry, each of its own material.
struct BoxSpec {
  base::Vec3f min, max;
  uint32_t material = 0;
};
base::Bytes boxes_file(std::vector<BoxSpec> boxes) {
  sm::StandardMesh mesh;
  mesh.bounds_min = boxes[0].min;
  mesh.bounds_max = boxes[0].max;
  for (const BoxSpec& b : boxes) mesh.collision.push_back(gamemaker::box_mesh(b.min, b.max, b.material));
  mesh.lods.push_back(gamemaker::box_lod(boxes[0].min, boxes[0].max, "box"));
  return gamemaker::sm_bytes(mesh);
}

// A cart: its hull (x ±1, y 0 to 2, z ±3, material 3); a mast on its deck at the front, a post of 0.5 × 1 × 0.5
// scaled twice (material 7); a skid under it all of material 90; a plate behind it whose first mesh is a 2 m cube
// and whose second, the one hits are measured on, a 0.5 m cube (material 5). A soldier whose skeleton file is
// missing, carrying a crate's box.
std::string cart_script() {
  return "ObjectTemplate.create PlayerControlObject Cart\r\n"
         "ObjectTemplate.geometry g_hull\r\n"
         "ObjectTemplate.setHasMobilePhysics 1\r\n"
         "ObjectTemplate.addTemplate Cart_Mast\r\n"
         "ObjectTemplate.setPosition 0/2/2\r\n"
         "ObjectTemplate.addTemplate Cart_Skid\r\n"
         "ObjectTemplate.setPosition 0/-1/0\r\n"
         "ObjectTemplate.addTemplate Cart_Plate\r\n"
         "ObjectTemplate.setPosition 0/1/-5\r\n"
         "ObjectTemplate.create SimpleObject Cart_Mast\r\n"
         "ObjectTemplate.geometry g_post\r\n"
         "ObjectTemplate.setHasCollisionPhysics 1\r\n"
         "ObjectTemplate.create SimpleObject Cart_Skid\r\n"
         "ObjectTemplate.geometry g_skid\r\n"
         "ObjectTemplate.setHasCollisionPhysics 1\r\n"
         "ObjectTemplate.create SimpleObject Cart_Plate\r\n"
         "ObjectTemplate.geometry g_plate\r\n"
         "ObjectTemplate.setHasCollisionPhysics 1\r\n"
         "ObjectTemplate.create PlayerControlObject Car\r\n"
         "ObjectTemplate.addTemplate Car_Seat\r\n"
         "ObjectTemplate.hasRestrictedExit 1\r\n"
         "ObjectTemplate.setSoldierExitLocation 3/0/0\r\n"
         "ObjectTemplate.create SeatObject Car_Seat\r\n"
         "ObjectTemplate.create BFSoldier Ghost\r\n"
         "ObjectTemplate.setHasMobilePhysics 1\r\n"
         "ObjectTemplate.geometry g_hull\r\n"
         "ObjectTemplate.createSkeleton Animations/skeletons/missing.ske\r\n"
         "ObjectTemplate.setSkeletonCollisionBone Bip01_Head 0.15\r\n"
         "ObjectTemplate.create BFSoldier Guy\r\n"
         "ObjectTemplate.setHasMobilePhysics 1\r\n"
         "ObjectTemplate.geometry g_hull\r\n"
         "ObjectTemplate.createSkeleton Animations/skeletons/soldier.ske\r\n"
         "ObjectTemplate.setSkeletonCollisionBone Bip01_Head 0.15\r\n"
         "GeometryTemplate.create StandardMesh g_hull\r\n"
         "GeometryTemplate.file vehicles/hull\r\n"
         "GeometryTemplate.create StandardMesh g_post\r\n"
         "GeometryTemplate.file vehicles/post\r\n"
         "GeometryTemplate.scale 2/2/2\r\n"
         "GeometryTemplate.create StandardMesh g_skid\r\n"
         "GeometryTemplate.file vehicles/skid\r\n"
         "GeometryTemplate.create StandardMesh g_plate\r\n"
         "GeometryTemplate.file vehicles/plate\r\n";
}

class PartHits : public ::testing::Test {
 protected:
  PartHits()
      : level_(cart_script(),
               {{"standardmesh/vehicles/hull.sm", boxes_file({{{-1, 0, -3}, {1, 2, 3}, 3}})},
                {"standardmesh/vehicles/post.sm", boxes_file({{{-0.25f, 0, -0.25f}, {0.25f, 1, 0.25f}, 7}})},
                {"standardmesh/vehicles/skid.sm", boxes_file({{{-1, -0.5f, -1}, {1, 0.5f, 1}, 90}})},
                {"animations/skeletons/soldier.ske", gamemaker::demo_skeleton_bytes()},
                {"standardmesh/vehicles/plate.sm",
                 boxes_file({{{-1, -1, -1}, {1, 1, 1}, 4}, {{-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}, 5}})}}),
        sim_(sim::Sim::create(level_.level(), 1.0 / 30)) {}

  sim::ObjectRow spawn(std::string_view name, Vec3 position, float yaw_deg) {
    const auto row = sim::spawn_control_object(sim_, name, position, {yaw_deg, 0, 0});
    EXPECT_TRUE(row) << name;
    return row.value_or(sim::ObjectRow(0));
  }

  ObjectLevel level_;
  sim::Sim sim_;
};

void expect_near(Vec3 got, Vec3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST_F(PartHits, EveryPartIsPlacedByTheBodyAndAddsItsNearestHitInPartOrder) {
  // At (10, 5, 20) turned by a yaw of 90 the cart's forward axis points along world x: a body point (x, y, z)
  // lies at (10 + z, 5 + y, 20 - x). The hull spans x 7 to 13, y 5 to 7; the mast (the post scaled twice) x 11.5
  // to 12.5, y 7 to 9, z 19.5 to 20.5; the skid y 3.5 to 4.5; the plate's fine cube x 4.75 to 5.25, y 5.75 to
  // 6.25, its coarse cube x 4 to 6.
  const sim::ObjectRow cart = spawn("Cart", {10, 5, 20}, 90);
  const sim::ControlObject& o = sim_.control_objects[cart];
  ASSERT_EQ(o.mover.parts.size(), 4u);
  struct Case {
    const char* what;
    Vec3 start, delta;
    std::vector<HitRecord> want;
  };
  const Case cases[] = {
      {"down through the mast onto the deck", {12, 20, 20}, {0, -20, 0},
       {{.kind = HitKind::Part, .point = {12, 7, 20}, .normal = {0, 1, 0}, .material = 3},
        {.kind = HitKind::Part, .point = {12, 9, 20}, .normal = {0, 2, 0}, .material = 7}}},
      {"down at the stern, where an unturned mast would stand", {8, 20, 20}, {0, -20, 0},
       {{.kind = HitKind::Part, .point = {8, 7, 20}, .normal = {0, 1, 0}, .material = 3}}},
      {"along x under the plate's fine cube into the hull's back", {0, 5.5f, 20}, {20, 0, 0},
       {{.kind = HitKind::Part, .point = {7, 5.5f, 20}, .normal = {-1, 0, 0}, .material = 3}}},
      {"from inside the hull out through its deck", {8, 6, 20}, {0, 2, 0}, {}},
      {"through the skid, whose faces are of material 90", {0, 4, 20}, {20, 0, 0}, {}},
      {"down through the plate's coarse cube beside its fine one", {5.5f, 20, 20}, {0, -20, 0}, {}},
      {"down onto the plate's fine cube", {5, 20, 20}, {0, -20, 0},
       {{.kind = HitKind::Part, .point = {5, 6.25f, 20}, .normal = {0, 1, 0}, .material = 5}}},
      {"over it all", {0, 10, 20}, {20, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<HitRecord> got = skeleton::collect_part_hits(o.mover.parts, o.mover.body, c.start, c.delta);
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, HitKind::Part) << c.what;
      EXPECT_EQ(got[i].bone_flag, 0) << c.what;
      expect_near(got[i].point, c.want[i].point, std::string(c.what) + " point");
      expect_near(got[i].normal, c.want[i].normal, std::string(c.what) + " normal");
      EXPECT_EQ(got[i].material, c.want[i].material) << c.what;
    }
    // An object without a soldier state is tested part by part.
    const std::vector<HitRecord> object = skeleton::soldier_segment_hit(o, c.start, c.delta);
    ASSERT_EQ(object.size(), got.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(object[i].point, got[i].point) << c.what;
  }
  // The appending form adds to what the list holds.
  std::vector<HitRecord> kept(1);
  skeleton::collect_part_hits(o.mover.parts, o.mover.body, {12, 20, 20}, {0, -20, 0}, kept);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].kind, HitKind::None);
}

TEST_F(PartHits, ASoldierWithoutASkeletonIsTestedPartByPart) {
  // Two soldiers of one build, one of whose skeleton file is missing. A segment at head height (the head's joint
  // 1.67 m above the root, which the default character height puts 0.9 m below the body) hits the other's head;
  // the one without bones is tested by his parts, and his body part carries no collision mesh (a soldier's body
  // is its fixed box, whatever his geometry), so nothing is hit.
  const sim::ObjectRow guy = spawn("Guy", {0, 5, 0}, 0);
  const sim::ObjectRow ghost = spawn("Ghost", {0, 5, 0}, 0);
  const Vec3 start{0, 5 + 1.67f - 0.9f, -1}, delta{0, 0, 2};
  const sim::ControlObject& with = sim_.control_objects[guy];
  ASSERT_TRUE(with.soldier_anim && with.soldier_anim->skeleton);
  const std::vector<HitRecord> bone = skeleton::soldier_segment_hit(with, start, delta);
  ASSERT_EQ(bone.size(), 1u);
  EXPECT_EQ(bone[0].kind, HitKind::Bone);
  EXPECT_EQ(bone[0].bone, gamemaker::DEMO_HEAD_BONE);
  const sim::ControlObject& without = sim_.control_objects[ghost];
  ASSERT_TRUE(without.soldier_anim);
  ASSERT_FALSE(without.soldier_anim->skeleton);
  ASSERT_EQ(without.mover.parts.size(), 1u);
  EXPECT_TRUE(without.mover.parts[0].collision_meshes.empty());
  EXPECT_TRUE(skeleton::soldier_segment_hit(without, start, delta).empty());
  EXPECT_TRUE(skeleton::collect_part_hits(without.mover.parts, without.mover.body, start, delta).empty());
}

TEST_F(PartHits, ATurnedVehicleBlocksARestrictedExitByItsParts) {
  // The car's exit runs from its position (0, 5, 20) to the probe (3, 0.5, 0) beside it: to (3, 5.5, 20).
  const sim::ObjectRow car = spawn("Car", {0, 5, 20}, 0);
  const sim::ControlObject& v = sim_.control_objects[car];
  ASSERT_EQ(v.seats.size(), 1u);
  ASSERT_TRUE(v.seats[0].restricted_exit);
  const sim::SeatTemplate seat = v.seats[0];
  const Vec3 probe{3, 0.5f, 0};
  EXPECT_TRUE(entry::exit_clear(sim_, car, seat, probe));
  // Lengthwise along z the cart's hull spans x 3.5 to 5.5, past the exit's end; turned across, x 1.5 to 7.5,
  // the segment meets its back at x 1.5.
  const sim::ObjectRow along = spawn("Cart", {4.5f, 4, 20}, 0);
  EXPECT_TRUE(entry::exit_clear(sim_, car, seat, probe));
  sim_.control_objects[along].removed = true;
  spawn("Cart", {4.5f, 4, 20}, 90);
  EXPECT_FALSE(entry::exit_clear(sim_, car, seat, probe));
  // A probe higher up passes over the hull (its deck at y 6 lies below the segment there).
  EXPECT_TRUE(entry::exit_clear(sim_, car, seat, {3, 3, 0}));
}

}  // namespace
