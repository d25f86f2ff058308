// Skeletons posed from animations and tested against segments: frame pairs at and past the ends of an animation,
// a one-frame animation, the wrap of a looping one, blend weights, the rotation of a bone against a hand-computed
// matrix, the aim's turns with the prone limits, the first capsule in list order winning, capsules parallel to the
// segment, shifted capsules, and the legs collapsed into the pelvis for a seat.
#include "sim/skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "gamemaker/anim_writer.h"
#include "physics/soldier_animation.h"

namespace {

using sim::Vec3;

// A y-up test skeleton (the root bone undoes the file's z-up turn); joints in the skeleton's frame with the
// character height 0: pelvis 1.0, spine 1.2, spine1 1.4, spine2 1.6, neck 1.7, head 1.8, left thigh at x -0.1.
std::shared_ptr<const anim::SkeletonFile> test_file() {
  struct B {
    const char* name;
    int16_t parent;
    float x, y, z;
  };
  const B bones[] = {
      {"Bip01", -1, 0, 0, 0},           {"Bip01 Pelvis", 0, 0, 1.0f, 0}, {"Bip01 Spine", 1, 0, 0.2f, 0},
      {"Bip01 Spine1", 2, 0, 0.2f, 0},  {"Bip01 Spine2", 3, 0, 0.2f, 0}, {"Bip01 Neck", 4, 0, 0.1f, 0},
      {"Bip01 Head", 5, 0, 0.1f, 0},    {"Bip01 L Thigh", 1, -0.1f, 0, 0}, {"Bip01 L Calf", 7, 0, -0.5f, 0},
  };
  std::vector<gamemaker::SkeBoneSpec> specs;
  for (const B& b : bones) {
    std::array<float, 12> m{1, 0, 0, b.x, 0, 1, 0, b.y, 0, 0, 1, b.z};
    if (b.parent < 0) m = {1, 0, 0, b.x, 0, 0, 1, b.y, 0, -1, 0, b.z};
    specs.push_back({.name_field = b.name, .parent = b.parent, .m = m});
  }
  auto file = anim::read_ske(gamemaker::ske_bytes(specs));
  EXPECT_TRUE(file);
  return std::make_shared<const anim::SkeletonFile>(std::move(*file));
}

constexpr uint64_t SPINE = 2, SPINE1 = 3, HEAD = 6, THIGH = 7, CALF = 8, PELVIS = 1;

sim::Skeleton test_skeleton(std::vector<sim::CollisionBone> bones = {}) {
  return skeleton::create(test_file(), std::move(bones), 0.0f);
}

Vec3 joint(const sim::Skeleton& s, uint64_t bone) {
  const auto& m = s.world[bone];
  return {m[12], m[13], m[14]};
}

int16_t raw(float v) { return static_cast<int16_t>(std::lround(v * 32767.0f)); }

// An animation of the spine: per frame a rotation quaternion (x, y, z, w) and a position.
anim::Animation spine_animation(const std::vector<std::array<float, 7>>& frames) {
  gamemaker::BafBoneSpec bone{.name_field = "BIP01 SPINE"};
  for (const auto& f : frames) {
    for (size_t c = 0; c < 7; ++c) bone.frames[c].push_back(raw(f[c]));
  }
  std::vector<gamemaker::BafBoneSpec> bones{bone};
  auto a = anim::read_baf(gamemaker::baf_bytes(static_cast<uint32_t>(frames.size()), 15, bones));
  EXPECT_TRUE(a);
  return std::move(*a);
}

TEST(SkeletonPose, RestPoseComposesFromTheRootAtTheCharacterHeight) {
  auto s = skeleton::create(test_file(), {}, -0.9f);
  EXPECT_NEAR(joint(s, HEAD).y, 1.8f - 0.9f, 1e-5f);
  EXPECT_NEAR(joint(s, CALF).x, -0.1f, 1e-6f);
  EXPECT_NEAR(joint(s, CALF).y, 0.5f - 0.9f, 1e-5f);
  EXPECT_EQ(s.spine, SPINE);
}

TEST(SkeletonPose, FramePairsOfAPhase) {
  // Positions x = 0, 0.5, 1 over three frames; the spine's local translation shows which frames were blended.
  const auto a = spine_animation({{0, 0, 0, 1, 0, 0, 0}, {0, 0, 0, 1, 0.5f, 0, 0}, {0, 0, 0, 1, 1, 0, 0}});
  const float half = raw(0.5f) / 32767.0f;
  struct Case {
    const char* what;
    float phase;
    bool looping;
    float x;
  } cases[] = {
      {"past the end shows the last frame", 2.0f, false, 1.0f},
      {"before the start shows the first", -1.0f, false, 0.0f},
      {"the middle of three frames", 0.5f, false, half},
      {"between frames 0 and 1", 0.25f, false, 0.5f * half},
      {"exactly 1 reads as 0", 1.0f, false, 0.0f},
      {"looping wraps from the last frame to the first", 0.9f, true, 0.3f},
      {"looping past 1 takes the fraction", 1.9f, true, 0.3f},
      {"looping below 0 counts from the end", -0.1f, true, 0.3f},
  };
  for (const Case& c : cases) {
    auto s = test_skeleton();
    skeleton::pose(s, a, c.phase, 1.0f, c.looping);
    EXPECT_NEAR(s.local[SPINE][12], c.x, 1e-5f) << c.what;
  }
  // A one-frame animation shows frame 0 at any phase.
  const auto one = spine_animation({{0, 0, 0, 1, 0.25f, 0, 0}});
  for (float phase : {-3.0f, 0.0f, 0.5f, 7.0f}) {
    for (bool looping : {false, true}) {
      auto s = test_skeleton();
      skeleton::pose(s, one, phase, 1.0f, looping);
      EXPECT_NEAR(s.local[SPINE][12], raw(0.25f) / 32767.0f, 1e-6f) << phase << " " << looping;
    }
  }
}

TEST(SkeletonPose, RotationsInterpolateAlongTheShorterArc) {
  const float h = std::sqrt(0.5f);
  // Identity, then 90 degrees about z written with the opposite sign (the same turn): half way is 45 degrees.
  const auto a = spine_animation({{0, 0, 0, 1, 0, 0.2f, 0}, {0, 0, -h, -h, 0, 0.2f, 0}});
  auto s = test_skeleton();
  skeleton::pose(s, a, 0.5f, 1.0f, false);
  const float c = std::cos(0.25f * 3.14159265f), n = std::sin(0.25f * 3.14159265f);
  // Row-vector rows: the image of x is (cos, sin, 0), of y (-sin, cos, 0).
  const float want[16] = {c, n, 0, 0, -n, c, 0, 0, 0, 0, 1, 0, 0, raw(0.2f) / 32767.0f, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(s.local[SPINE][i], want[i], 1e-4f) << i;
}

TEST(SkeletonPose, WeightsBlendOverTheHeldPose) {
  const auto a = spine_animation({{0, 0, 0, 1, 0.5f, 0, 0}});
  const float x = raw(0.5f) / 32767.0f;
  struct Case {
    float weight;
    float want_x;  // the rest translation x is 0
  } cases[] = {{0.0f, 0.0f}, {0.5f, 0.5f * x}, {1.0f, x}, {2.0f, x}};
  for (const Case& c : cases) {
    auto s = test_skeleton();
    const auto before = s.local[SPINE];
    skeleton::pose(s, a, 0.0f, c.weight, false);
    EXPECT_NEAR(s.local[SPINE][12], c.want_x, 1e-6f) << c.weight;
    EXPECT_NEAR(s.local[SPINE][13], c.weight >= 1 ? 0.0f : (1 - c.weight) * before[13], 1e-6f) << c.weight;
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(s.local[SPINE][i], before[i], 1e-6f) << c.weight;  // both identity
  }
}

TEST(SkeletonPose, AimTurnsTheSpineWithinItsLimits) {
  auto s = test_skeleton();
  s.pitch_limits[1] = sim::PitchLimits{.min_deg = -15, .max_deg = 25};
  struct Case {
    const char* what;
    sim::Aim aim;
    double pitch;  // d
    double side;
  } cases[] = {
      {"looking down far, standing", {.look_pitch_deg = -60}, 20, 0},
      {"looking down far, prone", {.look_pitch_deg = -60, .prone = true}, 25, 0},
      {"looking up far, prone", {.look_pitch_deg = 60, .prone = true}, -15, 0},
      {"free look locked", {.look_pitch_deg = -10, .look_yaw_deg = 30, .no_aim = true}, 0, 0},
      {"yaw turns the upper body", {.look_pitch_deg = -10, .look_yaw_deg = 30}, 10, -30},
      {"a lean replaces the yaw", {.look_yaw_deg = 30, .lean = 0.5f}, 0, -15},
  };
  for (const Case& c : cases) {
    const auto o = skeleton::aim_overrides(s, c.aim);
    ASSERT_EQ(o.size(), 4u) << c.what;
    EXPECT_EQ(o[1].bone, SPINE + 1);
    EXPECT_EQ(o[3].bone, SPINE + 5);
    const double d = c.pitch * std::numbers::pi / 180, y = c.side * std::numbers::pi / 180;
    // Rx(d) x Ry(y) by hand.
    const double want[9] = {std::cos(y), 0, -std::sin(y), std::sin(d) * std::sin(y), std::cos(d),
                            std::sin(d) * std::cos(y), std::cos(d) * std::sin(y), -std::sin(d), std::cos(d) * std::cos(y)};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(o[1].rows[i], want[i], 1e-6) << c.what << " " << i;
  }
  // Overrides for bones past the end are dropped; no spine, no overrides.
  auto file = test_file();
  auto short_file = std::make_shared<anim::SkeletonFile>(*file);
  short_file->bones.resize(6);
  EXPECT_EQ(skeleton::aim_overrides(skeleton::create(short_file, {}, 0), {}).size(), 3u);
  short_file->bones.resize(2);
  EXPECT_TRUE(skeleton::aim_overrides(skeleton::create(short_file, {}, 0), {}).empty());
}

TEST(SkeletonPose, AnOverrideTurnsTheBoneAboutItsJoint) {
  auto s = test_skeleton();
  // Turning spine1 by 90 degrees about x: its joint stays, the joints above it swing forward.
  sim::BoneOverride o{.bone = SPINE1, .rows = {1, 0, 0, 0, 0, 1, 0, -1, 0}};
  const std::vector<sim::BoneOverride> overrides{o};
  skeleton::compose(s, overrides, 0);
  EXPECT_NEAR(joint(s, SPINE1).y, 1.4f, 1e-5f);
  EXPECT_NEAR(joint(s, HEAD).y, 1.4f, 1e-5f);
  EXPECT_NEAR(std::fabs(joint(s, HEAD).z), 0.4f, 1e-5f);
}

TEST(SkeletonHits, TheFirstCapsuleInListOrderWithinReach) {
  const sim::Mat3 identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  const Vec3 at{10, 0, 5};
  struct Case {
    const char* what;
    std::vector<sim::CollisionBone> bones;
    Vec3 start, delta;
    bool hit;
    uint64_t bone;
  } cases[] = {
      {"through the head", {{.bone = HEAD, .reach = 0.01f, .material = 7}}, {9, 1.75f, 5}, {2, 0, 0}, true, HEAD},
      {"0.3 m off with reach 0.1", {{.bone = HEAD, .reach = 0.1f}}, {9, 1.75f, 5.3f}, {2, 0, 0}, true, HEAD},
      {"0.3 m off with reach 0.09: not below", {{.bone = HEAD, .reach = 0.09f}}, {9, 1.75f, 5.3f}, {2, 0, 0}, false,
       0},
      {"parallel to the neck, 0.1 m beside", {{.bone = HEAD, .reach = 0.0101f}}, {10.1f, 0, 5}, {0, 3, 0}, true, HEAD},
      {"parallel, 0.1 m beside, reach 0.0099", {{.bone = HEAD, .reach = 0.0099f}}, {10.1f, 0, 5}, {0, 3, 0}, false, 0},
      {"the first listed wins over the nearer",
       {{.bone = SPINE1, .reach = 1.0f}, {.bone = HEAD, .reach = 1.0f}}, {9, 1.75f, 5}, {2, 0, 0}, true, SPINE1},
      {"a root bone is no capsule", {{.bone = 0, .reach = 100.0f}}, {9, 0, 5}, {2, 0, 0}, false, 0},
      {"shift 1 moves the capsule beyond the head", {{.bone = HEAD, .reach = 0.001f, .shift = 1.0f}}, {9, 1.85f, 5},
       {2, 0, 0}, true, HEAD},
      {"shift 1 leaves the neck", {{.bone = HEAD, .reach = 0.001f, .shift = 1.0f}}, {9, 1.72f, 5}, {2, 0, 0}, false,
       0},
      {"too short to reach", {{.bone = HEAD, .reach = 0.01f}}, {9, 1.75f, 5}, {0.5f, 0, 0}, false, 0},
  };
  for (const Case& c : cases) {
    const auto s = test_skeleton(c.bones);
    const sim::BoneHit hit = skeleton::segment_hit(s, identity, at, c.start, c.delta);
    EXPECT_EQ(hit.hit, c.hit) << c.what;
    if (!hit.hit || !c.hit) continue;
    EXPECT_EQ(hit.bone, c.bone) << c.what;
    EXPECT_EQ(hit.material, c.bones.front().material) << c.what;
    // The point is the bone's joint before any shift, in the world.
    EXPECT_NEAR(hit.point.y, joint(s, c.bone).y, 1e-5f) << c.what;
    EXPECT_NEAR(hit.point.x, 10.0f, 1e-5f) << c.what;
  }
  // A soldier turned by 90 degrees: the segment is taken into his frame.
  const sim::Mat3 turned{0, 0, -1, 0, 1, 0, 1, 0, 0};
  auto leg = test_skeleton({{.bone = CALF, .reach = 0.001f}});
  // The calf hangs at local x -0.1, which the turn carries to world z +0.1.
  EXPECT_TRUE(skeleton::segment_hit(leg, turned, at, {9, 0.7f, 5.1f}, {2, 0, 0}).hit);
  EXPECT_FALSE(skeleton::segment_hit(leg, turned, at, {9, 0.7f, 4.9f}, {2, 0, 0}).hit);
}

TEST(SkeletonHits, ASeatCollapsesTheLegsIntoThePelvis) {
  sim::SoldierAnim soldier;
  soldier.skeleton = test_skeleton({{.bone = CALF, .reach = 0.01f}});
  for (bool collapse : {false, true}) {
    auto s = soldier::posed_skeleton(soldier, "Lb_Sit", "Ub_Sit", collapse);
    ASSERT_TRUE(s);
    EXPECT_EQ(joint(*s, PELVIS).y, 1.0f);
    EXPECT_EQ(joint(*s, 0).y, 0.0f);
    EXPECT_NEAR(joint(*s, CALF).y, collapse ? 1.0f : 0.5f, 1e-6f);
    EXPECT_NEAR(joint(*s, THIGH).x, collapse ? 0.0f : -0.1f, 1e-6f);
    EXPECT_EQ(joint(*s, HEAD).y == joint(*s, PELVIS).y, collapse) << "the spine lies below the pelvis too";
  }
  EXPECT_FALSE(soldier::posed_skeleton(sim::SoldierAnim{}, "Lb_Sit", "Ub_Sit", false));
}

}  // namespace
