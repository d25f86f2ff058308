// Control objects, soldiers and projectiles from templates: what each builder takes from its template, the
// defaults it falls back on, and the soldier's skeleton read from a skeleton file through the level's files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamemaker/anim_writer.h"
#include "gamemaker/soldier_anims.h"
#include "sim/create/armor_reader.h"
#include "sim/create/projectiles.h"
#include "sim/create/soldiers.h"
#include "sim/create/vehicles.h"
#include "support/object_level.h"

namespace {

using sim::testing::ObjectLevel;

// The level is a local that ends with this call, so whatever a test reads from the result later,
// such as a mounted weapon's template name, has to outlive the level it was built from.
std::optional<sim::ControlObject> build(std::string_view script, std::string_view name) {
  ObjectLevel o(script);
  return create::build_control_object(o.level(), name);
}

// The kind of the template picks the builder, and the three kinds here show the difference: a
// soldier gets animation state, a PlayerControlObject gets seats, and a plain SimpleObject gets
// neither but still builds.
TEST(ControlObjects, SoldierTemplatesGoToTheSoldierBuilder) {
  // The submarine property is given both with and without "set" and with seven numbers each time,
  // so its absence from the result comes from the soldier kind and not from a bad value. The odd
  // capitals in the kind show that it is matched without regard to case.
  auto soldier = build("ObjectTemplate.create bfSOLDIER Guy\nObjectTemplate.submarineData 1/2/3/4/5/6/7\n"
                       "ObjectTemplate.setSubmarineData 1 2 3 4 5 6 7\n",
                       "Guy");
  ASSERT_TRUE(soldier);
  EXPECT_TRUE(soldier->soldier_anim);
  EXPECT_FALSE(soldier->submarine);  // vehicle properties are not read for a soldier
  auto vehicle = build("ObjectTemplate.create PlayerControlObject Jeep\n", "Jeep");
  ASSERT_TRUE(vehicle);
  EXPECT_FALSE(vehicle->soldier_anim);
  // The root of a PlayerControlObject is its driver's seat, even without a seat object or entry point.
  ASSERT_EQ(vehicle->seats.size(), 1u);
  // Each seat has one occupant slot, and an empty slot is nullopt. Seats and occupants have to
  // keep the same length, which is why the crate below is checked for both being empty.
  EXPECT_EQ(vehicle->occupants, std::vector<std::optional<sim::ObjectRow>>{std::nullopt});
  auto crate = build("ObjectTemplate.create SimpleObject Crate\n", "Crate");
  ASSERT_TRUE(crate);
  EXPECT_TRUE(crate->seats.empty());
  EXPECT_TRUE(crate->occupants.empty());
  // A name that no script line created gives no object at all, not an object with defaults.
  EXPECT_FALSE(build("", "Jeep"));
}

// Words that are not numbers are skipped, and then the first seven numbers are taken. So "a 1 2 3
// 4 5 6 7" still gives 1 to 7 and the 8 of a longer list is dropped, but "1 2 x 4 5 6 7" leaves
// only six numbers and the vehicle is no submarine.
TEST(ControlObjects, SubmarineDataTable) {
  struct Case {
    const char* values;
    // Nullopt means that the vehicle is still built but has no submarine part; there is no
    // half-filled state.
    std::optional<std::vector<float>> seven;
  };
  for (const auto& c : std::vector<Case>{
           {"1 2 3 4 5 6", std::nullopt},
           {"1 2 3 4 5 6 7 8", std::vector<float>{1, 2, 3, 4, 5, 6, 7}},
           {"a 1 2 3 4 5 6 7", std::vector<float>{1, 2, 3, 4, 5, 6, 7}},
           {"1 2 x 4 5 6 7", std::nullopt},
       }) {
    auto v = build(std::string("ObjectTemplate.create PlayerControlObject Sub\nObjectTemplate.submarineData ") +
                       c.values + "\n",
                   "Sub");
    ASSERT_TRUE(v) << c.values;
    // Stops the test when only one side has a value, because the code below dereferences both.
    ASSERT_EQ(v->submarine.has_value(), c.seven.has_value()) << c.values;
    if (!c.seven) continue;
    const auto& s = *v->submarine;
    // The fields are listed in the order of the script's values. As the values 1 to 7 all differ,
    // two fields swapped in the reader would fail here.
    EXPECT_EQ((std::vector<float>{s.air_use, s.air_refill, s.suffocation_damage, s.fourth_value, s.refill_depth,
                                  s.crush_depth, s.crush_damage}),
              *c.seven)
        << c.values;
    // The air supply is not one of the seven values: a new submarine starts with 1.
    EXPECT_EQ(s.air, 1.0f);
  }
}

// hasArmor decides whether there is armour at all; hit points without it are ignored. With armour
// both numbers start at 10, a text such as "100hp" is not a number and keeps that 10, and the
// maximum is raised to the hit points when it would be lower: 200 with a maximum of 150 gives 200
// and 200. A tiny value such as 0.0005 becomes exactly 0 and leaves the maximum at 10.
TEST(ControlObjects, ArmourAndHitPointsTable) {
  struct Case {
    const char* lines;
    bool armour;
    // Not compared in the rows without armour, where the zeros are only fillers.
    float hit_points, max_hit_points;
  };
  for (const auto& c : std::vector<Case>{
           {"ObjectTemplate.hitPoints 50\n", false, 0, 0},
           {"ObjectTemplate.hasArmor 0\nObjectTemplate.hitPoints 50\n", false, 0, 0},
           {"ObjectTemplate.hasArmor \" 0 \"\n", false, 0, 0},
           {"ObjectTemplate.hasArmor 1\n", true, 10, 10},
           {"ObjectTemplate.hasArmor 1\nObjectTemplate.hitPoints 0.0005\n", true, 0, 10},
           {"ObjectTemplate.hasArmor 1\nObjectTemplate.hitPoints 200\nObjectTemplate.maxHitPoints 150\n", true, 200,
            200},
           {"ObjectTemplate.hasArmor 1\nObjectTemplate.hitPoints 400\n", true, 400, 400},
           {"ObjectTemplate.hasArmor 1\nObjectTemplate.hitPoints 100hp\n", true, 10, 10},
       }) {
    // Vehicles and soldiers go through different builders, so each row is run for both to keep
    // their armour rules the same.
    for (const char* kind : {"PlayerControlObject", "BFSoldier"}) {
      auto o = build(std::string("ObjectTemplate.create ") + kind + " X\n" + c.lines, "X");
      ASSERT_TRUE(o) << kind << ": " << c.lines;
      ASSERT_EQ(o->armour.has_value(), c.armour) << kind << ": " << c.lines;
      // An object without armour is marked NoDamage from the start, while one with armour starts
      // with no killer. Both are set at build time, before any hit.
      EXPECT_EQ(o->killer.kind, c.armour ? sim::KillerKind::None : sim::KillerKind::NoDamage);
      if (!c.armour) continue;
      EXPECT_EQ(o->armour->hit_points, c.hit_points) << kind << ": " << c.lines;
      EXPECT_EQ(o->armour->max_hit_points, c.max_hit_points) << kind << ": " << c.lines;
      // Starts below zero, so the initial state differs from a contact value of 0.
      EXPECT_EQ(o->armour->last_contact_value, -1.0f);
    }
  }
}

// Reads the armour straight from a template, without building an object, to check the defaults and
// how the order of two script lines changes the time to live.
TEST(ArmourTemplate, DefaultsAndTheSinkingRule) {
  // Puts the given lines behind a fresh template T, so the lookup below always finds one and may
  // be dereferenced. The registry ends with the call, and the armour is handed back by value.
  auto armour = [](std::string_view lines) {
    auto reg = sim::testing::registry_from(std::string("ObjectTemplate.create SimpleObject T\n") +
                                           std::string(lines));
    return create::read_armor_template(*reg.find("objecttemplate", "T"));
  };
  auto a = armour("ObjectTemplate.hasArmor 1\n");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->damagemod, 1.0f);
  EXPECT_EQ(a->speedmod, 0.05f);
  EXPECT_EQ(a->explosionradius, 15.0f);
  EXPECT_EQ(a->explosionmaterial, 204u);
  EXPECT_EQ(a->explosionforcemax, 300.0f);
  EXPECT_EQ(a->timetoliveafterdeath, 10.0f);
  EXPECT_EQ(a->timetostartfadeafterdeath, 8.0f);
  EXPECT_TRUE(a->fadeattimetoliveafterdeath);
  EXPECT_FALSE(a->damagefromwater);

  // The same -3 is treated in two ways: material is signed and keeps it, while the unsigned
  // explosion material falls back to its default of 204. "yes" counts as true for
  // damageFromDeepWater, although other flags are read as numbers only.
  a = armour("ObjectTemplate.hasArmor 1\nObjectTemplate.material -3\nObjectTemplate.explosionMaterial -3\n"
             "ObjectTemplate.damageFromWater 0\nObjectTemplate.damageFromDeepWater yes\n");
  EXPECT_EQ(a->material, -3);
  EXPECT_EQ(a->explosionmaterial, 204u);
  EXPECT_FALSE(a->damagefromwater);
  EXPECT_TRUE(a->damagefromdeepwater);
  // A text that is no number gives -1, unlike the -3 above, which is a valid value.
  EXPECT_EQ(armour("ObjectTemplate.hasArmor 1\nObjectTemplate.material x\n")->material, -1);

  struct Case {
    const char* lines;
    float ttl;
  };
  // A sink speed sets the time to live back to 10 at the point where it stands in the script, so
  // the order of lines matters. A time of 30 before it is lost and a time of 30 after it stays. In
  // the last row the sink speed is given twice, first with "set" and then without, and the later
  // one still resets the 30 to 10.
  for (const auto& c : std::vector<Case>{
           {"ObjectTemplate.timeToLiveAfterDeath 30\nObjectTemplate.speedSinkIntoLandAfterDeath 1\n", 10},
           {"ObjectTemplate.speedSinkIntoLandAfterDeath 1\nObjectTemplate.timeToLiveAfterDeath 30\n", 30},
           {"ObjectTemplate.timeToLiveAfterDeath 30\n", 30},
           {"ObjectTemplate.setSpeedSinkIntoLandAfterDeath 1\nObjectTemplate.timeToLiveAfterDeath 30\n"
            "ObjectTemplate.speedSinkIntoLandAfterDeath 2\n",
            10},
       }) {
    EXPECT_EQ(armour(std::string("ObjectTemplate.hasArmor 1\n") + c.lines)->timetoliveafterdeath, c.ttl) << c.lines;
  }
}

TEST(ControlObjects, FlagsWeaponsAndRadius) {
  // Mg is created after the boat that mounts it, so children are found by name once the whole
  // script has run. Ghost is never created, to show what a dangling child name does.
  auto v = build("ObjectTemplate.create PlayerControlObject Boat\n"
                 "ObjectTemplate.destroyOnExit \" 1\"\nObjectTemplate.dontClearTeamOnExit true\n"
                 "ObjectTemplate.addTemplate Mg\nObjectTemplate.setPosition 3/4/0\n"
                 "ObjectTemplate.addTemplate Ghost\n"
                 "ObjectTemplate.create FireArms Mg\n",
                 "Boat");
  ASSERT_TRUE(v);
  // Blanks around the number are accepted, so " 1" sets the flag.
  EXPECT_TRUE(v->destroy_on_exit);
  // This flag needs a number: the word "true" leaves it off.
  EXPECT_FALSE(v->dont_clear_team_on_exit);
  EXPECT_TRUE(v->mover.fixed);  // no mobile physics: never settled
  EXPECT_FALSE(v->mover.inert);
  // The missing Ghost template is passed over without failing the build or leaving an empty weapon
  // entry.
  ASSERT_EQ(v->mounted_weapons.size(), 1u);
  EXPECT_EQ(v->mounted_weapons[0].weapon.tmpl->name, "Mg");
  // Mg says nothing about its magazines, so these are the defaults: three magazines of 30.
  EXPECT_EQ(v->mounted_weapons[0].weapon.magazines, (std::vector<int32_t>{30, 30, 30}));
  // The offset 3/4/0 gives sqrt(9 + 16) = 5.
  EXPECT_EQ(v->mover.radius, 5.0f);  // the gun's distance; neither has a mesh
  EXPECT_EQ(v->mover.body.rest_counter, 100);
  // There must be a slot for each input from the start, even though this boat has no engine or
  // other moving part.
  EXPECT_EQ(v->mover.craft.inputs.size(), sim::CRAFT_INPUTS);
  // The only line that differs in kind from the boat is the mobile physics flag, and it alone
  // clears fixed.
  auto mobile = build("ObjectTemplate.create PlayerControlObject Jeep\nObjectTemplate.setHasMobilePhysics 1\n", "Jeep");
  EXPECT_FALSE(mobile->mover.fixed);
}

// A skeleton of the demo soldier's bones, in a folder of the level's files.
std::vector<std::pair<std::string, base::Bytes>> skeleton_files() {
  // The broken copy lacks just its last byte, the smallest possible truncation, so it shows that
  // the reader rejects a file that is nearly complete.
  base::Bytes broken = gamemaker::demo_skeleton_bytes();
  broken.resize(broken.size() - 1);
  return {{"animations/soldier.ske", gamemaker::demo_skeleton_bytes()}, {"animations/broken.ske", broken}};
}

// The words are the bone's name, its reach, a further number and a material. Name and reach are
// required, and a failure there drops the whole entry; a bad third or fourth word only falls back
// to 0.
TEST(Soldiers, CollisionBonesTable) {
  // The parser needs the skeleton itself, since it turns a bone's name into an index and has to
  // know whether that bone has a parent.
  auto file = anim::read_ske(gamemaker::demo_skeleton_bytes());
  ASSERT_TRUE(file);
  struct Case {
    std::vector<std::string> values;
    std::optional<sim::CollisionBone> bone;
  };
  const uint64_t head = gamemaker::DEMO_HEAD_BONE;
  // The material is forced into an unsigned 32-bit range: -3 becomes 0, 2.9 is cut to 2, and
  // 5000000000 is held at 4294967295, the largest value, instead of wrapping round. Bone names
  // ignore case.
  for (const auto& c : std::vector<Case>{
           {{"Bip01_Head", "0.15"}, sim::CollisionBone{.bone = head, .reach = 0.15f}},
           {{"bip01_head", "0.15", "0.5", "3"}, sim::CollisionBone{head, 0.15f, 0.5f, 3}},
           {{"Bip01_Head", "0.15", "x"}, sim::CollisionBone{.bone = head, .reach = 0.15f}},
           {{"Bip01_Head", "0.15", "0", "-3"}, sim::CollisionBone{.bone = head, .reach = 0.15f}},
           {{"Bip01_Head", "0.15", "0", "2.9"}, sim::CollisionBone{head, 0.15f, 0, 2}},
           {{"Bip01_Head", "0.15", "0", "5000000000"}, sim::CollisionBone{head, 0.15f, 0, 4294967295u}},
           {{"Bip01_Head", "0.15", "0", "y"}, sim::CollisionBone{.bone = head, .reach = 0.15f}},
           {{"Bip01_Head", " 0.15"}, std::nullopt},  // the reach is read as written
           {{"Bip01_Head"}, std::nullopt},
           {{"Bip01", "0.3"}, std::nullopt},  // the root has no parent
           {{"Bip01_Tail", "0.3"}, std::nullopt},
           {{}, std::nullopt},
       }) {
    EXPECT_EQ(create::parse_collision_bone(*file, c.values), c.bone) << ::testing::PrintToString(c.values);
  }
}

TEST(Soldiers, SkeletonFromTheTemplatesFile) {
  // The path is written with capitals while the level's file is in lower case, so the lookup must
  // ignore case. The other three soldiers each fail in their own way: no such file, a truncated
  // file and no createSkeleton line.
  ObjectLevel o("ObjectTemplate.create BFSoldier Guy\n"
                "ObjectTemplate.createSkeleton Animations/Soldier.SKE\n"
                "ObjectTemplate.setSkeletonCollisionBone Bip01_Head 0.15\n"
                "ObjectTemplate.setSkeletonCollisionBone Bip01 0.3\n"
                "ObjectTemplate.setSkeletonCollisionBone Bip01_L_Thigh 0.1 0.5 2\n"
                "ObjectTemplate.setCharacterHeight -0.8\n"
                "ObjectTemplate.create BFSoldier NoFile\nObjectTemplate.createSkeleton animations/missing.ske\n"
                "ObjectTemplate.create BFSoldier Broken\nObjectTemplate.createSkeleton animations/broken.ske\n"
                "ObjectTemplate.create BFSoldier NoSkeleton\n",
                skeleton_files());
  auto s = create::read_skeleton(o.level(), "Guy");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->file->bones.size(), gamemaker::DEMO_SKELETON_BONES);
  // Three collision bones are named but the one for the root, Bip01, is dropped. The others keep
  // their script order, so the thigh moves up to index 1.
  ASSERT_EQ(s->collision_bones.size(), 2u);
  EXPECT_EQ(s->collision_bones[0].bone, gamemaker::DEMO_HEAD_BONE);
  EXPECT_EQ(s->collision_bones[1].material, 2u);
  EXPECT_EQ(s->character_height, -0.8f);
  EXPECT_EQ(s->spine, 2u);
  // No lie point angles are given, so these are the default limits of 20 degrees each way.
  EXPECT_EQ(s->pitch_limits[1].min_deg, -20.0f);
  EXPECT_EQ(s->pitch_limits[1].max_deg, 20.0f);
  // The head's composed rest position adds its ancestors' offsets, 0.95 + 0.1 + 0.2 + 0.3 + 0.12 up, to the
  // character height: the root bone's rest rotation turns the file's z-up frame back to y-up.
  EXPECT_NEAR(s->world[gamemaker::DEMO_HEAD_BONE][12], 0.0f, 1e-5f);
  // The offsets add up to 1.67, and the height of -0.8 lowers that to 0.87.
  EXPECT_NEAR(s->world[gamemaker::DEMO_HEAD_BONE][13], 1.67f - 0.8f, 1e-5f);
  EXPECT_NEAR(s->world[gamemaker::DEMO_HEAD_BONE][14], 0.0f, 1e-5f);
  EXPECT_FALSE(create::read_skeleton(o.level(), "NoFile"));
  EXPECT_FALSE(create::read_skeleton(o.level(), "Broken"));  // a truncated file gives no skeleton
  EXPECT_FALSE(create::read_skeleton(o.level(), "NoSkeleton"));
  // Reading the skeleton fails for this template, as checked above, but the builder does not pass
  // that failure on.
  auto soldier = create::build_soldier(o.level(), "NoFile");
  ASSERT_TRUE(soldier);  // a missing skeleton file gives a soldier without a skeleton
  EXPECT_FALSE(soldier->soldier_anim->skeleton);
}

// The two angles are taken only as a pair. "30" alone or "30 x" leaves both at 20 and -20 and does
// not change just the upper one; "30 -10" replaces both. A character height that is no number
// keeps -0.9.
TEST(Soldiers, LiePointAnglesAndCharacterHeight) {
  struct Case {
    const char* lines;
    float up, down, height;
  };
  for (const auto& c : std::vector<Case>{
           {"", 20, -20, -0.9f},
           {"ObjectTemplate.setLiePointUpDownAngle 30\n", 20, -20, -0.9f},
           {"ObjectTemplate.setLiePointUpDownAngle 30 x\n", 20, -20, -0.9f},
           {"ObjectTemplate.setLiePointUpDownAngle 30 -10\n", 30, -10, -0.9f},
           {"ObjectTemplate.setCharacterHeight x\n", 20, -20, -0.9f},
       }) {
    // Each row gets a level of its own with a skeleton that loads, so a difference can only come
    // from the row's lines.
    ObjectLevel o(std::string("ObjectTemplate.create BFSoldier Guy\nObjectTemplate.createSkeleton "
                              "animations/soldier.ske\n") +
                      c.lines,
                  skeleton_files());
    auto s = create::read_skeleton(o.level(), "Guy");
    ASSERT_TRUE(s) << c.lines;
    // The first angle is the upper limit and the second the lower one.
    EXPECT_EQ(s->pitch_limits[1].max_deg, c.up) << c.lines;
    EXPECT_EQ(s->pitch_limits[1].min_deg, c.down) << c.lines;
    EXPECT_EQ(s->character_height, c.height) << c.lines;
  }
}

TEST(Soldiers, ValuesBodyAndPart) {
  // Each property line shows another way to read a value: none at all, a plain number, a quoted
  // number with blanks, and a word that is no number. The geometry is a cube 10 on a side, far
  // from a soldier's size, so using it by mistake would show in the box.
  ObjectLevel o("ObjectTemplate.create BFSoldier Guy\nObjectTemplate.healDistance\n"
                "ObjectTemplate.repairDistance 7\nObjectTemplate.healFactor \" 0.5 \"\n"
                "ObjectTemplate.setParachuteSpeed fast\nObjectTemplate.drag 0.3\nObjectTemplate.geometry g_big\n"
                "GeometryTemplate.create StandardMesh g_big\nGeometryTemplate.file big\n"
                "ObjectTemplate.create PlayerControlObject Jeep\n",
                {{"standardmesh/big.sm", sim::testing::box_mesh_file({-5, -5, -5}, {5, 5, 5})}});
  // Template names are matched without regard to case.
  EXPECT_TRUE(create::is_soldier_template(o.level(), "guy"));
  EXPECT_FALSE(create::is_soldier_template(o.level(), "Jeep"));
  // The builder checks the kind itself, so a vehicle's name gives nothing even though the template
  // exists.
  EXPECT_FALSE(create::build_soldier(o.level(), "Jeep"));
  auto s = create::build_soldier(o.level(), "Guy");
  ASSERT_TRUE(s && s->soldier_anim);
  const sim::SoldierAnim& a = *s->soldier_anim;
  EXPECT_EQ(a.heal_radius, 5.0f);  // no value keeps the default
  EXPECT_EQ(a.repair_reach, 7.0f);
  EXPECT_EQ(a.heal_amount, 0.5f);
  // "fast" cannot be read as a number, so the default stays.
  EXPECT_EQ(a.parachute_speed, 1.0f);
  EXPECT_EQ(a.normal_drag, 0.3f);
  EXPECT_EQ(s->mover.body.box, create::SOLDIER_BOX);  // whatever the geometry says
  ASSERT_EQ(s->mover.parts.size(), 1u);
  // One point under the feet, a square at the knees, an octagon at the hips, four points at the chest, each ring
  // going round in its own order.
  const std::vector<sim::Vec3> points = {
      {0, -1, 0},
      {-0.2f, -0.6f, -0.2f}, {-0.2f, -0.6f, 0.2f}, {0.2f, -0.6f, 0.2f}, {0.2f, -0.6f, -0.2f},
      {-0.2f, 0, -0.4f}, {-0.4f, 0, -0.2f}, {-0.4f, 0, 0.2f}, {-0.2f, 0, 0.4f},
      {0.2f, 0, 0.4f}, {0.4f, 0, 0.2f}, {0.4f, 0, -0.2f}, {0.2f, 0, -0.4f},
      {0, 0.8f, -0.4f}, {0, 0.8f, 0.4f}, {0.4f, 0.8f, 0}, {-0.4f, 0.8f, 0}};
  // The comparison covers the order as well as the places: 1 + 4 + 8 + 4 = 17 points, and anything
  // that refers to a point by index relies on this sequence.
  EXPECT_EQ(s->mover.parts[0].contact_points, points);
  EXPECT_TRUE(s->mover.parts[0].soldier_body);
  EXPECT_TRUE(s->mover.parts[0].immersing);
  EXPECT_EQ(s->mover.parts[0].contact_flag, 1);
  EXPECT_EQ(s->mover.parts[0].box, create::SOLDIER_BOX);
  // One material for each of the 17 contact points. The two lists run in parallel, so a change to
  // the points has to change this count too.
  EXPECT_EQ(s->mover.parts[0].point_materials, std::vector<uint32_t>(17, 41));
  // A soldier is a control object but has no driver's seat of its own, unlike a
  // PlayerControlObject.
  EXPECT_TRUE(s->seats.empty());
}

TEST(Projectiles, DefaultsOfAnEmptyTemplate) {
  ObjectLevel o("ObjectTemplate.create Projectile Bullet\nObjectTemplate.create SimpleObject Rock\n");
  // Rock exists but is of another kind, and Missing does not exist; both give nothing, so a caller
  // cannot tell the two cases apart.
  EXPECT_FALSE(create::read_projectile_template(o.level(), "Rock"));
  EXPECT_FALSE(create::read_projectile_template(o.level(), "Missing"));
  auto t = create::read_projectile_template(o.level(), "bullet");
  ASSERT_TRUE(t);
  // The lookup was made with "bullet", but the template keeps the spelling it was created with.
  EXPECT_EQ(t->name, "Bullet");
  EXPECT_EQ(t->mass, 1.0f);
  EXPECT_EQ(t->drag, 0.0f);
  EXPECT_EQ(t->gravity_modifier, 1.0f);
  EXPECT_EQ(t->radius, 10.0f);
  EXPECT_EQ(t->force_on_explosion, 150.0f);
  // An unset material is an empty optional, whereas an unset material2 is the number -1.
  EXPECT_FALSE(t->material);
  EXPECT_EQ(t->material2, -1);
  EXPECT_TRUE(t->has_point_physics);
  EXPECT_TRUE(t->die_after_coll);
  auto p = create::projectile_object(o.level(), "Bullet", {.position = {1, 2, 3}});
  ASSERT_TRUE(p);
  // The default life when the template has no timeToLive line.
  EXPECT_EQ(p->time_to_live, 1.5f);
  EXPECT_EQ(p->start_position, (sim::Vec3{1, 2, 3}));
  // Point physics is the default and needs no body, and without an engine among the children there
  // is no engine body either.
  EXPECT_FALSE(p->body);
  EXPECT_FALSE(p->engine_body);
}

TEST(Projectiles, ValuesTable) {
  struct Case {
    const char* lines;
    float life;
    std::optional<uint32_t> material;
    int32_t material2;
    bool die_after_coll;
  };
  // The life is a fixed number worked out from the random-value text: the first number for
  // CRD_NONE and CRD_NORMAL, and the middle for CRD_UNIFORM, so 2/6 gives (2 + 6) / 2 = 4. A bare
  // 5 names no kind and leaves the default of 1.5. A material of -2 counts as unset, and material2
  // goes back to -1.
  for (const auto& c : std::vector<Case>{
           {"ObjectTemplate.timeToLive CRD_NONE/4/0\n", 4.0f, std::nullopt, -1, true},
           {"ObjectTemplate.timeToLive crd_uniform/2/6\n", 4.0f, std::nullopt, -1, true},
           {"ObjectTemplate.timeToLive CRD_NORMAL/3/1\n", 3.0f, std::nullopt, -1, true},
           {"ObjectTemplate.timeToLive 5\n", 1.5f, std::nullopt, -1, true},
           {"ObjectTemplate.material -2\nObjectTemplate.material2 -2\n", 1.5f, std::nullopt, -1, true},
           {"ObjectTemplate.material \" 7 \"\nObjectTemplate.material2 9\n", 1.5f, 7u, 9, true},
           {"ObjectTemplate.dieAfterColl \"\"\n", 1.5f, std::nullopt, -1, true},
           {"ObjectTemplate.dieAfterColl 0\n", 1.5f, std::nullopt, -1, false},
       }) {
    ObjectLevel o(std::string("ObjectTemplate.create Projectile Shell\n") + c.lines);
    auto p = create::projectile_object(o.level(), "Shell", {});
    ASSERT_TRUE(p) << c.lines;
    const auto& t = *p->projectile_template;
    EXPECT_EQ(p->time_to_live, c.life) << c.lines;
    EXPECT_EQ(t.material, c.material) << c.lines;
    // This copy of the material turns "unset" into 0, so code that must tell an unset material
    // from material 0 has to use the optional.
    EXPECT_EQ(t.material_or_zero, c.material.value_or(0)) << c.lines;
    EXPECT_EQ(t.material2, c.material2) << c.lines;
    EXPECT_EQ(t.die_after_coll, c.die_after_coll) << c.lines;
  }
}

TEST(Projectiles, BodiesAndEngineBodies) {
  // Rocket keeps point physics and has an engine child; Grenade turns point physics off and has a
  // mesh; Dummy turns it off with nothing to give it a shape; Plain has a child that is not an
  // engine.
  ObjectLevel o("ObjectTemplate.create Projectile Rocket\nObjectTemplate.addTemplate RocketEngine\n"
                "ObjectTemplate.create Engine RocketEngine\n"
                "ObjectTemplate.create Projectile Grenade\nObjectTemplate.hasPointPhysics 0\n"
                "ObjectTemplate.gravityModifier 0.5\nObjectTemplate.geometry g_box\n"
                "ObjectTemplate.setHasMobilePhysics 1\n"
                "ObjectTemplate.create Projectile Dummy\nObjectTemplate.hasPointPhysics 0\n"
                "ObjectTemplate.create Projectile Plain\nObjectTemplate.addTemplate Fin\n"
                "ObjectTemplate.create SimpleObject Fin\n"
                "GeometryTemplate.create StandardMesh g_box\nGeometryTemplate.file box\n",
                {{"standardmesh/box.sm", sim::testing::box_mesh_file({-1, -1, -1}, {1, 1, 1})}});
  auto rocket = create::projectile_object(o.level(), "Rocket", {.position = {5, 5, 5}});
  ASSERT_TRUE(rocket && rocket->engine_body);
  EXPECT_FALSE(rocket->body);
  // The engine body has no collision parts: it only carries the craft parts, here the one engine.
  EXPECT_TRUE(rocket->engine_body->parts.empty());
  ASSERT_EQ(rocket->engine_body->craft.parts.size(), 1u);
  // The engine already runs when the projectile is created.
  EXPECT_TRUE(sim::engine_of(rocket->engine_body->craft.parts[0])->state.running);
  EXPECT_EQ(rocket->engine_body->body.position, (sim::Vec3{}));  // the point projectile carries the position

  auto grenade = create::projectile_object(o.level(), "Grenade",
                                           {.position = {1, 2, 3}, .velocity = {0, 0, 9}, .angular_velocity = {1, 0, 0}});
  ASSERT_TRUE(grenade && grenade->body);
  EXPECT_FALSE(grenade->engine_body);
  // With a real body the start values go into that body, the angular velocity as its spin, in
  // contrast to the rocket, whose engine body stays at the origin.
  EXPECT_EQ(grenade->body->body.position, (sim::Vec3{1, 2, 3}));
  EXPECT_EQ(grenade->body->body.velocity, (sim::Vec3{0, 0, 9}));
  EXPECT_EQ(grenade->body->body.spin, (sim::Vec3{1, 0, 0}));
  EXPECT_EQ(grenade->body->body.gravity_scale, 0.5f);
  EXPECT_EQ(grenade->body->parts.size(), 1u);

  auto dummy = create::projectile_object(o.level(), "Dummy", {});
  ASSERT_TRUE(dummy);
  EXPECT_TRUE(dummy->body);  // a Projectile template always builds an object
  auto plain = create::projectile_object(o.level(), "Plain", {});
  ASSERT_TRUE(plain);
  // A child alone is not enough for an engine body; it has to be an engine.
  EXPECT_FALSE(plain->engine_body);
}

}  // namespace
