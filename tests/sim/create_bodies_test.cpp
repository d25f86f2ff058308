// Moving bodies from templates: the rigid body's values and their defaults, which nodes make parts, the parts'
// grip, scale, serials and placement, and the two orders of the part list.
#include "sim/create/bodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sim/create/part_words.h"
#include "support/object_level.h"

namespace {

using sim::testing::box_mesh_file;
using sim::testing::ObjectLevel;

// Keeps the list's order, so one comparison checks both which parts were made and where they
// stand.
std::vector<std::string> names(const std::vector<sim::MoverPart>& parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.push_back(p.name);
  return out;
}

// Geometry templates g_<name> with a box mesh file each.
std::string geometry(const std::string& name) {
  // The file line carries the bare name; the tests supply the matching mesh under standardmesh/,
  // with the ending .sm. The two must agree for the mesh to be found.
  return "GeometryTemplate.create StandardMesh g_" + name + "\nGeometryTemplate.file " + name + "\n";
}

TEST(BodyPhysics, MassDragAndInertiaTable) {
  struct Case {
    const char* lines;
    float mass, drag;
    sim::Vec3 inertia;
  };
  // Each value falls back on its own: with mass x and drag 1e1 the mass stays 1 while the drag
  // becomes 10. Mass does not accept a leading space, but the inertia triple is more lenient: it
  // trims around the slashes and reads 3m as 3. A triple with a missing component is dropped
  // whole, so 1/2 gives 1, 1, 1 and not 1, 2, 1.
  for (const auto& c : std::vector<Case>{
           {"", 1.0f, 0.0f, {1, 1, 1}},
           {"ObjectTemplate.mass 5\nObjectTemplate.drag 0.5\n", 5.0f, 0.5f, {1, 1, 1}},
           {"ObjectTemplate.mass \" 5\"\n", 1.0f, 0.0f, {1, 1, 1}},  // read without trimming
           {"ObjectTemplate.mass x\nObjectTemplate.drag 1e1\n", 1.0f, 10.0f, {1, 1, 1}},
           {"ObjectTemplate.setMass 7\n", 7.0f, 0.0f, {1, 1, 1}},
           {"ObjectTemplate.inertiaModifier 1/2/3\n", 1.0f, 0.0f, {1, 2, 3}},
           {"ObjectTemplate.inertiaModifier 1/2\n", 1.0f, 0.0f, {1, 1, 1}},
           {"ObjectTemplate.inertiaModifier \" 2 / 3m / 4\"\n", 1.0f, 0.0f, {2, 3, 4}},
       }) {
    // Every row gets a level of its own, so neither templates nor cached mesh boxes carry over
    // from the row before.
    ObjectLevel o(std::string("ObjectTemplate.create SimpleObject Crate\n") + c.lines);
    auto body = create::body_physics(o.level(), "Crate");
    ASSERT_TRUE(body) << c.lines;
    EXPECT_EQ(body->mass, c.mass) << c.lines;
    EXPECT_EQ(body->drag, c.drag) << c.lines;
    EXPECT_EQ(body->inertia, c.inertia) << c.lines;
    EXPECT_EQ(body->gravity_scale, 1.0f);
    EXPECT_EQ(body->rest_counter, 100);
    EXPECT_EQ(body->orientation, sim::IDENTITY3);
    // Crate names no geometry in these rows, and a body is still made, just without a box.
    EXPECT_FALSE(body->box) << c.lines;
  }
  // A name with no template gives no body at all, rather than one filled with defaults.
  ObjectLevel none("");
  EXPECT_FALSE(create::body_physics(none.level(), "Crate"));
}

TEST(BodyPhysics, BoxComesFromTheGeometryMeshAndIsCached) {
  ObjectLevel o("ObjectTemplate.create SimpleObject Crate\nObjectTemplate.geometry g_crate\n" + geometry("crate"),
                {{"standardmesh/crate.sm", box_mesh_file({-1, 0, -2}, {1, 3, 2})}});
  auto body = create::body_physics(o.level(), "Crate");
  // The body is tested before its box, since reading the box of an empty result would be
  // undefined. The assertion also guards the two reads below.
  ASSERT_TRUE(body && body->box);
  EXPECT_EQ(body->box->min, (sim::Vec3{-1, 0, -2}));
  EXPECT_EQ(body->box->max, (sim::Vec3{1, 3, 2}));
  // Building the body has already put the one entry for Crate into the level's box cache.
  EXPECT_EQ(o.level().mesh_boxes.size(), 1u);
  // The failed lookup has a side effect that the next line checks, so these two must stay in this
  // order.
  EXPECT_FALSE(create::mesh_box(o.level(), "Missing"));
  EXPECT_EQ(o.level().mesh_boxes.size(), 2u);  // a none is stored too
}

TEST(Parts, ScaleTable) {
  struct Case {
    std::optional<std::string_view> value;
    sim::Vec3 scale;
  };
  // One number scales all three axes. A component that is unreadable, zero or negative spoils the
  // whole value, not just its own axis: 2/0/2 gives 1, 1, 1 and not 2, 1, 2. Spaces around the
  // components are allowed.
  for (const auto& c : std::vector<Case>{{"2/2/2", {2, 2, 2}},
                                         {"2", {2, 2, 2}},
                                         {"2/0/2", {1, 1, 1}},
                                         {"2/2", {1, 1, 1}},
                                         {"2/x/2", {1, 1, 1}},
                                         {" 1.5 / 2 / 3 ", {1.5f, 2, 3}},
                                         {"-2", {1, 1, 1}},
                                         {std::nullopt, {1, 1, 1}}}) {
    EXPECT_EQ(create::geometry_scale(c.value), c.scale) << c.value.value_or("(none)");
  }
}

TEST(Parts, GripTable) {
  struct Case {
    const char* value;
    // An empty result means the word could not be read, which differs from grip 0, the value of
    // c_PGFNoGrip.
    std::optional<uint8_t> grip;
  };
  // Grip words match in either letter case but must not carry spaces. Plain numbers work too if
  // they fit in eight bits, so 255 is taken while 300 and -1 are refused. The values are bits that
  // can be joined: c_PGFEngineDummyGrip is 36, which is 4 for the engine grip plus 32 for the
  // dummy grip.
  for (const auto& c : std::vector<Case>{{"c_PGFRollGrip", 2},
                                         {"C_PGFNOGRIP", 0},
                                         {"c_pgfcontactgrip", 1},
                                         {"c_PGFEngineGrip", 4},
                                         {"c_PGFRollGripWhenOccupied", 8},
                                         {"c_PGFDummyGrip", 32},
                                         {"c_PGFEngineDummyGrip", 36},
                                         {"c_PGFStaticFriction", 128},
                                         {" c_PGFRollGrip", std::nullopt},  // untrimmed
                                         {"300", std::nullopt},
                                         {"+7", 7},
                                         {"255", 255},
                                         {"-1", std::nullopt},
                                         {"", std::nullopt}}) {
    EXPECT_EQ(create::grip_flags(c.value), c.grip) << c.value;
  }
}

// A root R (mobile) with children A (below it A1, A2) and B (below it B1); every node has collision geometry.
std::string order_tree() {
  // Children are named by addTemplate before their own create lines. That works because the tree
  // is read only after the whole script has run.
  std::string s =
      "ObjectTemplate.create PlayerControlObject R\nObjectTemplate.geometry g_box\n"
      "ObjectTemplate.setHasMobilePhysics 1\n"
      "ObjectTemplate.addTemplate A\nObjectTemplate.addTemplate B\n"
      "ObjectTemplate.create Bundle A\nObjectTemplate.addTemplate A1\nObjectTemplate.addTemplate A2\n"
      "ObjectTemplate.create Bundle B\nObjectTemplate.addTemplate B1\n"
      "ObjectTemplate.create SimpleObject A1\nObjectTemplate.create SimpleObject A2\n"
      "ObjectTemplate.create SimpleObject B1\n";
  // The active line selects a template made earlier, so the geometry and collision lines after it
  // go to that node and not to the last one created. R is not in this list because it got its
  // geometry and mobile physics above.
  for (const char* n : {"A", "B", "A1", "A2", "B1"}) {
    s += std::string("ObjectTemplate.active ") + n +
         "\nObjectTemplate.geometry g_box\nObjectTemplate.setHasCollisionPhysics 1\n";
  }
  return s + geometry("box");
}

TEST(Parts, ContactOrderAndPlainDepthFirstOrder) {
  ObjectLevel o(order_tree(), {{"standardmesh/box.sm", box_mesh_file({-1, -1, -1}, {1, 1, 1})}});
  // With true, the children of a node are listed side by side before anything below them, and the
  // later branch is opened first: R, then A and B, then B1, then A1 and A2.
  auto on = create::physics_parts(o.level(), "R", true);
  EXPECT_EQ(names(on), (std::vector<std::string>{"R", "A", "B", "B1", "A1", "A2"}));
  auto off = create::physics_parts(o.level(), "R", false);
  EXPECT_EQ(names(off), (std::vector<std::string>{"R", "A", "A1", "A2", "B", "B1"}));
  // Serials count in the order the parts are made, whatever order the list ends in.
  std::vector<uint64_t> serials;
  for (const auto& p : on) serials.push_back(p.contact_rank);
  // The parts are made depth first, so R, A, A1, A2, B, B1 get 1 to 6. Read in the contact order
  // R, A, B, B1, A1, A2, those serials become 1, 2, 5, 6, 3, 4.
  EXPECT_EQ(serials, (std::vector<uint64_t>{1, 2, 5, 6, 3, 4}));
  EXPECT_TRUE(on[0].root);
  EXPECT_FALSE(on[1].root);
  // An unknown root gives an empty list, not an error.
  EXPECT_TRUE(create::physics_parts(o.level(), "Missing").empty());
}

TEST(Parts, WhichNodesMakeParts) {
  // Shell is the root projectile and makes a part without a collision line. Of its four children
  // only Plain has both the collision setting and a mesh to collide with, and its quoted 1 shows
  // that this flag is trimmed before it is read.
  std::string s =
      "ObjectTemplate.create Projectile Shell\nObjectTemplate.geometry g_box\n"
      "ObjectTemplate.addTemplate Fin\nObjectTemplate.addTemplate Loose\nObjectTemplate.addTemplate Bare\n"
      "ObjectTemplate.addTemplate Plain\n"
      "ObjectTemplate.create Projectile Fin\nObjectTemplate.geometry g_box\n"              // a child projectile
      "ObjectTemplate.create SimpleObject Loose\nObjectTemplate.geometry g_box\n"
      "ObjectTemplate.setHasMobilePhysics 1\n"                                             // mobile, no collision
      "ObjectTemplate.create SimpleObject Bare\nObjectTemplate.geometry g_render\n"
      "ObjectTemplate.setHasCollisionPhysics 1\n"                                          // no collision mesh
      "ObjectTemplate.create SimpleObject Plain\nObjectTemplate.geometry g_box\n"
      "ObjectTemplate.setHasCollisionPhysics \" 1 \"\nObjectTemplate.grip c_PGFRollGrip\n" +
      geometry("box") + geometry("render");
  // Both meshes have the same bounds, so the lack of collision geometry is what keeps Bare out,
  // not its size.
  ObjectLevel o(s, {{"standardmesh/box.sm", box_mesh_file({-1, -1, -1}, {1, 1, 1})},
                    {"standardmesh/render.sm", sim::testing::render_only_mesh_file({-1, -1, -1}, {1, 1, 1})}});
  auto parts = create::physics_parts(o.level(), "Shell");
  ASSERT_EQ(names(parts), (std::vector<std::string>{"Shell", "Plain"}));
  EXPECT_TRUE(parts[0].ignores_soldiers);
  EXPECT_EQ(parts[0].contact_points.size(), 8u);  // the root projectile is mobile
  // Shell sets no grip and gets 1, while Plain's roll grip gives 2, the same number the grip table
  // has for that word.
  EXPECT_EQ(parts[0].contact_flag, 1);
  EXPECT_EQ(parts[1].contact_flag, 2);
  EXPECT_TRUE(parts[1].contact_points.empty());  // collision without mobile physics: no contact points
  // There is one material entry for each of the eight contact points, so the two lists can be
  // walked together.
  EXPECT_EQ(parts[0].point_materials, std::vector<uint32_t>(8, 0));
}

TEST(Parts, MovingPartsSpringsAndPlacement) {
  // A position or rotation line applies to the child added just before it, so 0/2/0 places Turret
  // inside Tank and 0/1/0 places Hatch inside Turret.
  std::string s =
      "ObjectTemplate.create PlayerControlObject Tank\nObjectTemplate.geometry g_box\n"
      "ObjectTemplate.setHasMobilePhysics 1\n"
      "ObjectTemplate.addTemplate Turret\nObjectTemplate.setPosition 0/2/0\n"
      "ObjectTemplate.addTemplate Spring1\nObjectTemplate.setRotation 90/0/0\nObjectTemplate.setPosition 1/0/0\n"
      "ObjectTemplate.addTemplate Side\nObjectTemplate.setRotation 90/0/0\n"
      "ObjectTemplate.create RotationalBundle Turret\nObjectTemplate.addTemplate Hatch\n"
      "ObjectTemplate.setPosition 0/1/0\nObjectTemplate.addTemplate Gun\n"
      "ObjectTemplate.create SimpleObject Hatch\n"
      "ObjectTemplate.create Engine Gun\nObjectTemplate.addTemplate Barrel\n"
      "ObjectTemplate.create SimpleObject Barrel\n"
      "ObjectTemplate.create Spring Spring1\nObjectTemplate.setStrength 3\nObjectTemplate.setDamping x\n"
      "ObjectTemplate.create SimpleObject Side\n";
  // Turret and Gun are left out of this list on purpose for the checks below: without geometry
  // they make no parts themselves, yet they still place and number what hangs below them.
  for (const char* n : {"Hatch", "Barrel", "Spring1", "Side"}) {
    s += std::string("ObjectTemplate.active ") + n +
         "\nObjectTemplate.geometry g_box\nObjectTemplate.setHasCollisionPhysics 1\n";
  }
  ObjectLevel o(s + geometry("box"), {{"standardmesh/box.sm", box_mesh_file({-1, -1, -1}, {1, 1, 1})}});
  // False asks for plain depth-first order, so the indexes used below follow the tree as written.
  auto parts = create::physics_parts(o.level(), "Tank", false);
  ASSERT_EQ(names(parts), (std::vector<std::string>{"Tank", "Hatch", "Barrel", "Spring1", "Side"}));

  // The turret is moving part 0, the gun (an engine) part 1; the barrel lies below the engine.
  ASSERT_TRUE(parts[1].moving_part);
  EXPECT_EQ(parts[1].moving_part->index, 0u);
  // The frame is measured from the moving part, the placement from the root. Hatch is 1 above
  // Turret and Turret is 2 above Tank, so the frame has 1 and the placement 3.
  EXPECT_EQ(parts[1].moving_part->frame.position, (sim::Vec3{0, 1, 0}));
  EXPECT_EQ(parts[1].placement.position, (sim::Vec3{0, 3, 0}));
  ASSERT_TRUE(parts[2].moving_part);
  // Barrel belongs to the nearest moving part above it, Gun, and not to Turret further up.
  EXPECT_EQ(parts[2].moving_part->index, 1u);
  EXPECT_TRUE(parts[2].under_engine);
  EXPECT_FALSE(parts[1].under_engine);
  // The root has no moving part above it.
  EXPECT_FALSE(parts[0].moving_part);

  // A spring turned by a yaw of 90 keeps its parent's orientation; another child so placed is turned.
  const auto& spring = parts[3];
  EXPECT_EQ(spring.placement.rotation, sim::IDENTITY3);
  EXPECT_EQ(spring.rotation_z, (sim::Vec3{0, 0, 1}));
  // This is the x of the spring's own 1/0/0 position.
  EXPECT_EQ(spring.own_x, 1.0f);
  ASSERT_TRUE(spring.spring);
  EXPECT_EQ(spring.spring->strength, 3.0f);
  // The damping word x is not a number, so it reads as 0, while the strength of the same spring is
  // still taken.
  EXPECT_EQ(spring.spring->damping, 0.0f);
  EXPECT_EQ(spring.spring->chain.size(), 0u);  // hangs from the root: no step above its own
  const auto& side = parts[4];
  // The matrix is stored axis by axis, three numbers each, so element 2 is the z of the local x
  // axis and element 6 the x of the local z axis. The checks allow a small error because the sine
  // and cosine of 90 degrees are not exact in floating point.
  EXPECT_NEAR(side.placement.rotation[2], -1.0f, 1e-6f);  // local x axis turned to (0, 0, -1)
  EXPECT_NEAR(side.placement.rotation[6], 1.0f, 1e-6f);   // local z axis turned to (1, 0, 0)
  // This is not the local z axis of the placement, which is (1, 0, 0). It matches elements 2, 5
  // and 8 of the matrix, the z row of the inverse rotation, hence the opposite sign.
  EXPECT_NEAR(side.rotation_z.x, -1.0f, 1e-6f);
  EXPECT_NEAR(side.rotation_z.y, 0.0f, 1e-6f);
  EXPECT_NEAR(side.rotation_z.z, 0.0f, 1e-6f);
}

TEST(VehicleBody, CraftPartsGroupsAndWaterLevel) {
  // Prop is created but never added to Boat, so it must not turn up among the craft's parts.
  std::string s =
      "ObjectTemplate.create PlayerControlObject Boat\nObjectTemplate.geometry g_box\n"
      "ObjectTemplate.addTemplate Hull\nObjectTemplate.addTemplate Gunner\n"
      "ObjectTemplate.create Bundle Hull\nObjectTemplate.geometry g_box\nObjectTemplate.addTemplate Float\n"
      "ObjectTemplate.setPosition 1/0/0\n"
      "ObjectTemplate.create FloatingBundle Float\n"
      "ObjectTemplate.create PlayerControlObject Gunner\nObjectTemplate.addTemplate Mg\n"
      "ObjectTemplate.create FireArms Mg\n"
      "ObjectTemplate.create Engine Prop\n" +
      geometry("box");
  ObjectLevel o(s, {{"standardmesh/box.sm", box_mesh_file({-1, 0, -3}, {1, 2, 3})}});
  // The level has to be set before the craft is made, because the craft carries its own copy of
  // the value.
  o.mutable_level().world.water_level = 12.5;
  auto v = create::craft_from_template(o.level(), "Boat");
  ASSERT_TRUE(v);
  // Only Float and Mg become craft parts; Boat, Hull and Gunner hold them but are not listed.
  ASSERT_EQ(v->craft.parts.size(), 2u);
  EXPECT_EQ(v->craft.parts[0].kind, sim::CraftPartKind::FloatingBundle);
  // The pointer is null when the part holds another kind of data, so it is checked before the host
  // fields are read.
  const auto* floating = std::get_if<sim::FloatingBundlePart>(&v->craft.parts[0].data);
  ASSERT_NE(floating, nullptr);
  EXPECT_EQ(floating->host_name, "Hull");
  EXPECT_TRUE(floating->host_box_found);
  // Width is the x extent of Hull's mesh box, 1 - (-1) = 2, and length is the z extent, 3 - (-3) =
  // 6.
  EXPECT_EQ(floating->host_width, 2.0f);
  EXPECT_EQ(floating->host_length, 6.0f);
  EXPECT_EQ(v->craft.parts[0].position, (sim::Vec3{1, 0, 0}));
  EXPECT_EQ(v->craft.parts[1].kind, sim::CraftPartKind::Firearms);
  // Mg sits below Gunner, a second PlayerControlObject inside Boat, and so gets group 1. There is
  // just one entry in group_inputs, so the group number cannot be used directly as an index into
  // it.
  EXPECT_EQ(v->craft.parts[1].group, 1u);
  EXPECT_EQ(v->craft.group_inputs.size(), 1u);
  EXPECT_EQ(v->craft.water_level, 12.5f);
  EXPECT_FALSE(create::craft_from_template(o.level(), "Missing"));
}

}  // namespace
