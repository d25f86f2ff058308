// The pair routine, the obstacle resolver, the grip, the springs and the drive on small hand-made bodies: the
// mass shares, three points against four, the finer shape of a small tester, slow contacts, obstacles of kind
// "Obstacle", sticking and sliding, a reversing wheel, a resting body's spring, and which engine each wheel feeds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "gamemaker/mesh_writer.h"
#include "physics/contact_pass.h"
#include "physics/craft_drive.h"

namespace {

using sim::Vec3;

// The mesh comes back as a shared pointer to const because both a mover part and an obstacle hold
// their meshes in lists of such pointers, so a test can hand one box to either and still read its
// min and max.
std::shared_ptr<const sim::CollisionMesh> box(Vec3 lo, Vec3 hi) {
  return std::make_shared<const sim::CollisionMesh>(sim::collision_mesh(gamemaker::box_mesh(lo, hi)));
}

// A tester at the origin moving along x whose points lie inside the other's box [0.5, 3] x [0, 2] x [-1, 1].
sim::Mover tester(size_t points, float mass, float speed, float radius) {
  sim::Mover m;
  m.body.mass = mass;
  m.body.velocity = {speed, 0, 0};
  m.body.rest_counter = sim::REST_COUNTER_AWAKE;
  m.radius = radius;
  sim::MoverPart p;
  const Vec3 all[] = {{1, 0.5f, 0}, {1, 1, 0}, {1, 0.5f, 0.5f}, {1, 1, 0.5f}};
  // The points are taken in the order of the array, so the first one is {1, 0.5, 0}, and points
  // may be at most 4. With x = 1 each lies 0.5 behind the other box's face at x = 0.5, which the
  // tester crosses when it moves along +x.
  for (size_t i = 0; i < points; ++i) p.contact_points.push_back(all[i]);
  m.parts.push_back(std::move(p));
  return m;
}

// This body has shapes but no contact points, so in collide() it can only be the one that is
// tested against. It stands still, which makes the tester's speed the whole relative velocity.
sim::Mover other(float mass, bool two_shapes) {
  sim::Mover m;
  m.body.mass = mass;
  m.body.rest_counter = sim::REST_COUNTER_AWAKE;
  m.radius = 3;
  sim::MoverPart p;
  p.collision_meshes = {box({0.5f, 0, -1}, {3, 2, 1})};
  // The second shape starts at x = 50, where no tester point can reach it. A test that sees no
  // contact at all therefore shows that the second shape was used and not the first.
  if (two_shapes) p.collision_meshes.push_back(box({50, 0, -1}, {51, 2, 1}));  // the finer shape, far away
  m.parts.push_back(std::move(p));
  return m;
}

// Runs the pair routine one way only, with a's points against b's shapes. The rows 0 and 1 are
// what each side's contact log must report as the other body.
void collide(sim::Mover& a, sim::Mover& b, float scale) {
  contact::collide_pair({.mover = &a, .part = 0, .row = sim::ObjectRow(0)},
                        {.mover = &b, .part = 0, .row = sim::ObjectRow(1)}, nullptr, 1.0f / 30, scale);
}

TEST(ContactPair, TheLighterBodyTakesTheShareOfThePush) {
  struct Case {
    float mass_a, mass_b;
    float share_a, share_b;  // of the relative velocity, as the impulse logs show it
  };
  // The shares are not the plain mass ratio: 1 against 99 would give 0.99 by that rule, but the
  // lighter body is expected to take exactly 1.0 and the heavier one nothing. Equal masses split
  // the push in halves with opposite signs, so an impulse of 2.5 at speed 5 reads as 0.5.
  const Case cases[] = {{1, 99, 1.0f, 0}, {99, 1, 0, -1.0f}, {1, 1, 0.5f, -0.5f}};
  for (const Case& c : cases) {
    sim::Mover a = tester(4, c.mass_a, 5, 1);
    sim::Mover b = other(c.mass_b, false);
    collide(a, b, 1.0f);
    // A body that takes no share may have an empty impulse log, so that counts as 0 and the first
    // entry is read only when there is one. The 5 is the tester's speed, which must match the
    // speed given to tester() above.
    const auto share = [](const sim::MoverPart& p) { return p.impulse_log.empty() ? 0.0f : p.impulse_log[0].impulse.x / 5; };
    EXPECT_FLOAT_EQ(share(a.parts[0]), c.share_a) << c.mass_a << " " << c.mass_b;
    EXPECT_FLOAT_EQ(share(b.parts[0]), c.share_b) << c.mass_a << " " << c.mass_b;
    // The contact log is separate from the push: both bodies log all four points even when one of
    // them takes no share. Each log names the opposite row.
    EXPECT_EQ(a.parts[0].contact_log.size(), 4u);
    EXPECT_EQ(b.parts[0].contact_log.size(), 4u);
    EXPECT_EQ(a.parts[0].contact_log[0].other_row, 1u);
    EXPECT_EQ(b.parts[0].contact_log[0].other_row, 0u);
  }
}

TEST(ContactPair, PointsShapesAndSpeedDecideWhatIsTested) {
  struct Case {
    const char* what;
    size_t points;
    float radius;
    bool two_shapes;
    float speed;
    size_t logged, pushed;
  };
  // Each pair of rows brackets one rule. Three points yield one contact and four yield four.
  // Between radius 3.9 and 4.0 the choice moves from the second shape to the first, but only if
  // there is a second shape. At speed 0.3 the four pushes remain while the contact log stays
  // empty.
  const Case cases[] = {
      {"3 points test only the first", 3, 1, false, 5, 1, 1},
      {"4 points test all", 4, 1, false, 5, 4, 4},
      {"radius 3.9 uses the finer shape", 4, 3.9f, true, 5, 0, 0},
      {"radius 4.0 uses the normal shape", 4, 4.0f, true, 5, 4, 4},
      {"one shape serves a small tester too", 4, 3.9f, false, 5, 4, 4},
      {"a slow contact pushes but is not logged", 4, 1, false, 0.3f, 0, 4},
  };
  for (const Case& c : cases) {
    sim::Mover a = tester(c.points, 1, c.speed, c.radius);
    // With a mass of a million the other body leaves the whole push to the tester, so the tester's
    // impulse log has one entry for each point that pushed.
    sim::Mover b = other(1e6f, c.two_shapes);
    collide(a, b, 1.0f);
    EXPECT_EQ(a.parts[0].contact_log.size(), c.logged) << c.what;
    EXPECT_EQ(a.parts[0].impulse_log.size(), c.pushed) << c.what;
  }
}

TEST(ContactPair, AFixedTesterMakesNoContactsAndAFixedOtherTakesNoShare) {
  sim::Mover a = tester(4, 1, 5, 1);
  sim::Mover b = other(1, false);
  a.fixed = true;
  collide(a, b, 1.0f);
  EXPECT_TRUE(a.parts[0].impulse_log.empty());
  EXPECT_TRUE(b.parts[0].impulse_log.empty());
  // The same two bodies are used again. Their impulse logs were just shown to be empty, so the
  // four entries expected below come from the second call alone. The masses are equal, so without
  // the fixed flag b would take half of the push.
  a.fixed = false;
  b.fixed = true;
  collide(a, b, 1.0f);
  EXPECT_EQ(a.parts[0].impulse_log.size(), 4u);
  EXPECT_TRUE(b.parts[0].impulse_log.empty());
}

TEST(ContactObstacle, AnObstacleOfKindObstacleIsLoggedButNeverPushes) {
  for (bool soldier : {false, true}) {
    sim::Mover a = tester(4, 1, 5, 1);
    a.parts[0].soldier_body = soldier;
    const auto mesh = box({0.5f, 0, -1}, {3, 2, 1});
    // The bounds are copied from the mesh and the sphere is worked out from the same box: its
    // centre is the midpoint, (0.5 + 3) / 2 = 1.75 along x, and its half diagonal is about 1.89,
    // so a radius of 2 encloses it. If the box changes, centre and radius must change with it.
    const sim::Obstacle wall{.template_name = "Wall", .meshes = {mesh}, .local_min = mesh->min,
                             .local_max = mesh->max, .position = {}, .centre = {1.75f, 1, 0}, .radius = 2,
                             .damage = 7, .is_obstacle = true};
    // The 3 is the obstacle's number, which comes back as other_row in the contact log.
    contact::resolve_obstacles(a.parts[0], a.body, wall, 3, false, nullptr, {}, 1.0f / 30);
    const sim::MoverPart& p = a.parts[0];
    ASSERT_FALSE(p.contact_log.empty()) << soldier;
    EXPECT_EQ(p.contact.count, 0) << soldier;
    EXPECT_TRUE(p.impulse_log.empty()) << soldier;
    EXPECT_EQ(p.contact_log[0].kind, sim::ContactKind::Obstacle);
    EXPECT_EQ(p.contact_log[0].other_row, 3u);
    // Only a soldier's part is hurt and slowed by the touch. The same wall with damage 7 gives
    // another part neither the flag nor the damage, though the contact is logged for both.
    EXPECT_EQ(p.contact_log[0].flags, soldier ? sim::CONTACT_HURTS : 0u) << soldier;
    EXPECT_EQ(p.contact_log[0].touch_damage, soldier ? 7.0f : 0.0f) << soldier;
    EXPECT_EQ(p.contact.slowed, soldier);
  }
}

// The velocity change the grip asks for a part sliding at `speed` along x on level ground (friction 1).
float grip_change(sim::MoverPart& part, float speed, uint8_t flag) {
  part.contact_flag = flag;
  contact::accumulate(part.contact, part.grip_state, {}, {speed, 0, 0}, {0, 1, 0}, 0, {}, {}, flag, {});
  // A fresh body for each call means that contact_accel holds this one grip alone, while the part
  // belongs to the caller and carries its grip_state from call to call.
  sim::BodyState body;
  contact::grip(part, body, 0, std::nullopt);
  // The grip is stored as an acceleration, and a tick lasts 1/30 s, so dividing by 30 gives the
  // change of velocity in one tick. A slide of 0.5 that is fully cancelled shows as an
  // acceleration of 15.
  return std::sqrt(dot(body.contact_accel, body.contact_accel)) / 30;
}

TEST(ContactGrip, APartSticksSlidesAndSticksAgain) {
  // ls is about 0.737 and lk about 0.491, both as velocity changes per tick. A sticking part holds
  // up to ls, and a part that already slides must fall below lk before it sticks again.
  const float ls = 2.25f * 9.82f / 30, lk = 1.5f * 9.82f / 30;
  sim::MoverPart part;
  // The part has to start out sticking. The first speed, 0.5, is just above lk, so a part that
  // began by sliding would be expected to go on sliding there.
  part.grip_state = 0x80;
  struct Step {
    float speed;
    bool sticking;
    float change;
  };
  // 0.5 is below ls and is cancelled in full. 1.0 is above ls, so the part slides and gets only
  // lk. 0.6 lies between the limits and stays sliding because of the step before it. 0.4 is below
  // lk and sticks again. The order of the steps matters, since the state is carried over.
  const Step steps[] = {{0.5f, true, 0.5f}, {1.0f, false, lk}, {0.6f, false, lk}, {0.4f, true, 0.4f}};
  for (const Step& s : steps) {
    const float change = grip_change(part, s.speed, 1);
    EXPECT_EQ((part.grip_state & 0x80) != 0, s.sticking) << s.speed;
    EXPECT_NEAR(change, s.change, 1e-5) << s.speed;
  }
  EXPECT_GT(ls, lk);
}

TEST(ContactGrip, AReversingWheelCancelsItsSliding) {
  sim::MoverPart part;
  part.under_engine = true;
  part.contact_flag = 0x04;
  // The drive is running, with an output of 1 and a ratio of 2, yet the expected force is exactly
  // the negative of the slide on both axes, so neither number shows in it.
  const sim::DriveInfo reversing{.drive_ratio = 2, .output = 1, .reversing = true, .kind = sim::DriveKind::Wheeled};
  contact::accumulate(part.contact, part.grip_state, {}, {0.2f, 0, 0.1f}, {0, 1, 0}, 0, {}, {}, 0x04, {});
  sim::BodyState body;
  const contact::GripResult g = contact::grip(part, body, 0, reversing);
  ASSERT_TRUE(g.hit);
  EXPECT_FLOAT_EQ(g.force.x, -0.2f);
  EXPECT_FLOAT_EQ(g.force.z, -0.1f);
  EXPECT_EQ(g.axis, (Vec3{0, 0, 1}));
}

TEST(ContactGrip, AnEngineGripAboveNoEngineNeitherGripsNorDemands) {
  sim::MoverPart part;
  // The part is not marked as under an engine and no drive is passed. The same slide of 0.3 with
  // flag 1 would be below the sticking limit and be cancelled in full, so the zero comes from the
  // mode.
  EXPECT_FLOAT_EQ(grip_change(part, 0.3f, 0x04), 0.0f);
}

TEST(ContactSpring, OnlyAnActiveBodyGetsItsSpringForce) {
  // A rest counter of 0 means a resting body and 100 an active one. Everything else is the same in
  // both runs, so the counter alone decides between 0 and 3.
  for (int32_t rest : {0, 100}) {
    sim::Mover m;
    m.body.rest_counter = rest;
    m.parts.emplace_back();
    m.parts[0].spring = sim::SpringAnchor{.strength = 10};
    contact::accumulate(m.parts[0].contact, m.parts[0].grip_state, {}, {}, {0, 1, 0}, -0.2f, {}, {}, 1, {});
    contact::part_pass(m, contact::GRAVITY, 1.0f / 30, std::nullopt);
    // The contact pushed the wheel up by 0.2 m: the spring pushes the body up by 1.5 × 10 × 0.2.
    EXPECT_NEAR(m.body.accel.y, rest > 0 ? 3.0f : 0.0f, 1e-4) << rest;
  }
}

sim::CraftPart engine_part(uint32_t type, std::optional<uint64_t> parent = std::nullopt) {
  return {.parent = parent, .bundle = sim::RotationalBundle{}, .name = "Engine", .kind = sim::CraftPartKind::Engine,
          .data = sim::EnginePart{.engine_type = type}};
}
sim::CraftPart wheel_part(uint64_t parent) {
  return {.parent = parent, .bundle = sim::RotationalBundle{}, .name = "Axle",
          .kind = sim::CraftPartKind::RotationalBundle};
}
sim::MoverPart bound_to(uint64_t index) {
  sim::MoverPart p;
  p.moving_part = sim::MovingPartRef{.index = index, .frame = {}};
  return p;
}

TEST(ContactDrive, WheelsFeedTheEnginesTheyHangFrom) {
  struct Case {
    const char* what;
    std::vector<sim::CraftPart> craft;
    std::vector<uint64_t> wheels;  // craft parts the wheels are bound to
    sim::DriveKind default_kind;
    std::vector<sim::DriveKind> wheel_kinds;
    std::vector<uint64_t> wheel_engines;
  };
  // Engines are named by their index in the craft's part list, not by their order among engines:
  // in the second case the engines are parts 0 and 2, and the axles 1 and 3 hang from them. With a
  // single engine the wheels keep the kind None, and the kind returned for the whole mover speaks
  // for them.
  const Case cases[] = {
      {"one engine takes every wheel", {engine_part(sim::ENGINE_WHEELS), wheel_part(0), wheel_part(0)}, {1, 2},
       sim::DriveKind::Wheeled, {sim::DriveKind::None, sim::DriveKind::None}, {0, 0}},
      {"two engines take their axles",
       {engine_part(sim::ENGINE_WHEELS), wheel_part(0), engine_part(sim::ENGINE_TRACKS), wheel_part(2)}, {1, 3},
       sim::DriveKind::Wheeled, {sim::DriveKind::Wheeled, sim::DriveKind::Tracked}, {0, 2}},
      {"none takes none", {wheel_part(0)}, {0}, sim::DriveKind::None, {sim::DriveKind::None}, {0}},
      {"a plane's wheels take its engine", {engine_part(sim::ENGINE_THRUST), wheel_part(0)}, {1},
       sim::DriveKind::Wheeled, {sim::DriveKind::None}, {0}},
  };
  for (const Case& c : cases) {
    sim::Mover m;
    m.craft.parts = c.craft;
    for (uint64_t w : c.wheels) m.parts.push_back(bound_to(w));
    const sim::DriveInfo d = craft::part_contact(m);
    EXPECT_EQ(d.kind, c.default_kind) << c.what;
    for (size_t i = 0; i < c.wheels.size(); ++i) {
      EXPECT_EQ(m.parts[i].drive.kind, c.wheel_kinds[i]) << c.what << " wheel " << i;
      // The engine index is compared only for a wheel with a drive of its own, so the zeros listed
      // beside None are mere fillers.
      if (c.wheel_kinds[i] != sim::DriveKind::None) {
        EXPECT_EQ(m.parts[i].drive.engine, c.wheel_engines[i]) << c.what;
      }
    }
  }
  // A demand naming no engine goes to the first one; one naming an engine goes to that one.
  std::vector<sim::CraftPart> parts = {engine_part(sim::ENGINE_WHEELS), wheel_part(0), engine_part(sim::ENGINE_WHEELS)};
  // The last demand names part 1, which is an axle and not an engine. Four demands go in but the
  // engines count 1 and 2, so that one reaches neither of them.
  craft::deliver_wheel_demands(parts, {{.demand = {1, 0, 0}, .axis = {1, 0, 0}, .engine = std::nullopt},
                                       {.demand = {1, 0, 0}, .axis = {1, 0, 0}, .engine = 2},
                                       {.demand = {1, 0, 0}, .axis = {1, 0, 0}, .engine = 2},
                                       {.demand = {1, 0, 0}, .axis = {1, 0, 0}, .engine = 1}});
  EXPECT_EQ(sim::engine_of(parts[0])->state.load_samples, 1.0f);
  EXPECT_EQ(sim::engine_of(parts[2])->state.load_samples, 2.0f);
}

}  // namespace

namespace {

// A body of one immersing part: a 1 m box with eight contact points just inside its x faces.
sim::ControlObject cube(float x, float speed, float radius) {
  sim::ControlObject o;
  o.mover.body.position = {x, 10, 0};
  o.mover.body.velocity = {speed, 0, 0};
  o.mover.body.rest_counter = sim::REST_COUNTER_AWAKE;
  o.mover.radius = radius;
  sim::MoverPart p;
  p.immersing = true;
  p.bound_radius = 1;
  // The eight points lie on the x faces but well inside in y and z. With a second cube 0.9 m
  // further along x the two overlap by 0.1 m, so just the four points on the facing side of each
  // cube lie inside the other.
  for (float px : {-0.5f, 0.5f}) {
    for (float py : {-0.4f, 0.4f}) {
      for (float pz : {-0.4f, 0.4f}) p.contact_points.push_back({px, py, pz});
    }
  }
  p.collision_meshes = {box({-0.5f, -1, -1}, {0.5f, 1, 1})};
  o.mover.parts.push_back(std::move(p));
  return o;
}

TEST(ContactStep, TheSmallerBodyTestsAloneOnlyWhenFourTimesSmaller) {
  struct Case {
    float radius_a, radius_b;
    size_t entries;  // impulse log entries of each part
  };
  // One cube's points against the other give 4 entries in both logs, and testing both ways gives
  // 8. Radii 1 and 4 reach the factor of four, so only the smaller cube tests, whichever row it is
  // in; 1 and 2 do not, so both test.
  const Case cases[] = {{1, 4, 4}, {4, 1, 4}, {1, 2, 8}, {2, 1, 8}};
  for (const Case& c : cases) {
    base::Table<sim::ControlObject, sim::ControlObjectTag> objects;
    objects.push_back(cube(0, 5, c.radius_a));
    objects.push_back(cube(0.9f, 0, c.radius_b));
    for (uint64_t r = 0; r < 2; ++r) objects[sim::ObjectRow(r)].own_row = sim::ObjectRow(r);
    contact::step(objects, contact::Context{}, 1.0f / 30);
    EXPECT_EQ(objects[sim::ObjectRow(0)].mover.parts[0].impulse_log.size(), c.entries) << c.radius_a << " " << c.radius_b;
    EXPECT_EQ(objects[sim::ObjectRow(1)].mover.parts[0].impulse_log.size(), c.entries) << c.radius_a << " " << c.radius_b;
  }
}

TEST(ContactStep, ARestingBodyIsOnlyThePartnerOfAnActiveOne) {
  base::Table<sim::ControlObject, sim::ControlObjectTag> objects;
  objects.push_back(cube(0, 0, 1));
  objects.push_back(cube(0.9f, 0, 1));
  objects[sim::ObjectRow(0)].mover.body.rest_counter = 0;
  objects[sim::ObjectRow(1)].mover.body.rest_counter = 0;
  contact::step(objects, contact::Context{}, 1.0f / 30);
  EXPECT_TRUE(objects[sim::ObjectRow(0)].mover.parts[0].impulse_log.empty()) << "two resting bodies meet nothing";
  // The two cubes overlapped from the start, so waking one of them and sending it towards the
  // other is all that changes between the two steps.
  objects[sim::ObjectRow(1)].mover.body.rest_counter = sim::REST_COUNTER_AWAKE;
  objects[sim::ObjectRow(1)].mover.body.velocity = {-5, 0, 0};
  contact::step(objects, contact::Context{}, 1.0f / 30);
  EXPECT_FALSE(objects[sim::ObjectRow(0)].mover.parts[0].impulse_log.empty()) << "the active body pushes the resting one";
}

}  // namespace

namespace {

TEST(ContactGrip, RollGripWhenOccupiedRollsOnlyWithADriver) {
  // A wheel sliding both along its first axis (x) and across it (z): with a driver (the seat code has switched
  // its mode to 0x0A) only the slide along x is resisted; an empty vehicle's wheel (0x08) resists both, so it does
  // not roll away.
  struct Case {
    uint8_t flag;
    float change_x, change_z;
  };
  // Flag 0x0A leaves the z slide of 0.1 alone, while 0x08 cancels it. Both cancel the x slide of
  // 0.2, which the body holds as an acceleration of -6 before the division by 30.
  const Case cases[] = {{0x0A, -0.2f, 0}, {0x08, -0.2f, -0.1f}};
  for (const Case& c : cases) {
    sim::MoverPart part;
    part.contact_flag = c.flag;
    contact::accumulate(part.contact, part.grip_state, {}, {0.2f, 0, 0.1f}, {0, 1, 0}, 0, {}, {}, c.flag, {});
    sim::BodyState body;
    contact::grip(part, body, 0, std::nullopt);
    // The braces turn the flag into an int for the message, since a uint8_t would be streamed as a
    // character.
    EXPECT_NEAR(body.contact_accel.x / 30, c.change_x, 1e-6) << int{c.flag};
    EXPECT_NEAR(body.contact_accel.z / 30, c.change_z, 1e-6) << int{c.flag};
  }
}

}  // namespace
