// Collision damage in the tick: the collision walk over contact logs as the contact pass leaves them, with a damage
// rule that answers 10 for every contact asked about (certain death on material 99, touches that hurt by
// themselves, harmless material 37, each source once, the blame and friendly-fire scaling of a rammed team-mate),
// and contacts the contact pass makes through the tick (a tank running into a soldier).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/tick/tick.h"
#include "sim/spawn.h"
#include "support/object_level.h"
#include "support/tick_fixture.h"
#include "weapons/damage.h"

namespace sim {
namespace {

using testing::TickTest;

class CollisionTick : public TickTest {
 protected:
  // The tick's collision phase over `contacts` as the contact pass leaves them on the row's first part (made when
  // it has none). The walk's rules are checked on such logs, since most of the cases (material 99, a contact
  // naming its own row, one obstacle on two parts) are no contacts the demo's bodies make.
  void walk(ObjectRow row, std::vector<Contact> contacts) {
    ControlObject& o = sim_.control_objects[row];
    if (o.mover.parts.empty()) o.mover.parts.emplace_back();
    o.mover.parts[0].contact_log = std::move(contacts);
    // The walk's rules are shown with every contact that may hurt answered by 10 hit points.
    collision_walk(sim_);
    for (CollisionAsk& ask : sim_.collision_asks) {
      queries.push_back(ask.query);
      ask.answer = 10.0f;
    }
    apply_collisions(sim_);
  }
  float hit_points(ObjectRow row) { return sim_.control_objects[row].armour->hit_points; }

  std::vector<CollisionQuery> queries;
};

TEST_F(CollisionTick, ContactsHurtByTheirMaterialsFlagsAndSources) {
  struct Case {
    const char* what;
    std::vector<Contact> contacts;
    float expected_hp;
  };
  const Contact ground{.kind = ContactKind::Ground};
  const Case cases[] = {
      {"the ground", {ground}, 90},
      {"the same source twice", {ground, ground}, 90},
      {"two obstacles", {Contact{.kind = ContactKind::Obstacle, .other_row = 1},
                         Contact{.kind = ContactKind::Obstacle, .other_row = 2}}, 80},
      {"one obstacle on two of its parts", {Contact{.kind = ContactKind::Obstacle, .other_row = 1, .other_part = 1},
                                            Contact{.kind = ContactKind::Obstacle, .other_row = 1, .other_part = 2}},
       90},
      {"two parts of another row", {Contact{.kind = ContactKind::OtherRow, .other_row = 5, .other_part = 1},
                                    Contact{.kind = ContactKind::OtherRow, .other_row = 5, .other_part = 2}}, 80},
      {"the ground under two parts", {Contact{.kind = ContactKind::Ground, .other_row = 1, .other_part = 1},
                                      Contact{.kind = ContactKind::Ground, .other_row = 2, .other_part = 2}}, 90},
      {"material 37 on this side", {Contact{.material = 37}}, 100},
      {"material 37 on the other", {Contact{.other_material = 37}}, 100},
      {"a touch that hurts by itself", {Contact{.flags = CONTACT_HURTS, .touch_damage = 4, .other_material = 37}}, 96},
      {"material 99 before anything else", {ground, Contact{.kind = ContactKind::Obstacle, .other_material = 99}}, -1},
      {"a contact with itself", {Contact{.kind = ContactKind::OtherRow, .other_row = 0}}, 100},
  };
  for (const Case& c : cases) {
    sim_.control_objects.clear();
    const ObjectRow row = soldier_at({}, Side::One);
    walk(row, c.contacts);
    if (c.expected_hp < 0) {
      EXPECT_TRUE(sim_.control_objects[row].armour->destroyed) << c.what;
      EXPECT_EQ(sim_.damage_log.entries.back().cause, 13) << c.what;
    } else {
      EXPECT_FLOAT_EQ(hit_points(row), c.expected_hp) << c.what;
    }
  }
}

TEST_F(CollisionTick, ASourceHurtsOnceWhileItIsAmongTheRecentFifteen) {
  const ObjectRow row = soldier_at({}, Side::One);
  walk(row, {Contact{.kind = ContactKind::Obstacle, .other_row = 0}});
  walk(row, {Contact{.kind = ContactKind::Obstacle, .other_row = 0}});
  EXPECT_FLOAT_EQ(hit_points(row), 90) << "the contact stays: it hurt once";
  std::vector<Contact> fifteen;
  for (uint64_t i = 1; i <= 15; ++i) fifteen.push_back(Contact{.kind = ContactKind::Obstacle, .other_row = i});
  sim_.control_objects[row].armour->hit_points = 1000;
  walk(row, fifteen);
  EXPECT_EQ(sim_.control_objects[row].armour->recent_contacts.size(), 15u);
  walk(row, {Contact{.kind = ContactKind::Obstacle, .other_row = 0}});
  EXPECT_FLOAT_EQ(hit_points(row), 1000 - 160) << "pushed out by fifteen others, the first source hurts again";
}

TEST_F(CollisionTick, ARammingTeamMateIsBlamedAndScaledByFriendlyFire) {
  struct Case {
    float factor;
    float expected;
  };
  for (const Case& c : {Case{0.5f, 95}, Case{0.0f, 100}}) {
    sim_.control_objects.clear();
    sim_.damage_log.entries.clear();
    sim_.server_settings.soldier_friendly_fire = c.factor;
    const ObjectRow victim = soldier_at({}, Side::One);
    const ObjectRow driver = soldier_at({}, Side::One);
    sim_.control_objects[driver].soldier_anim->player_controlled = true;
    ControlObject jeep{.team = Side::One, .mover = {.body = {.velocity = {10, 0, 0}}}};
    jeep.mover.parts.push_back(MoverPart{.immersing = true});
    jeep.occupants = {driver};
    const ObjectRow j = sim_.control_objects.push_back(std::move(jeep));
    sim_.control_objects[driver].in_vehicle = j;
    walk(victim, {Contact{.kind = ContactKind::OtherRow, .other_row = j.value, .relative_velocity = {10, 0, 0}}});
    EXPECT_FLOAT_EQ(hit_points(victim), c.expected) << c.factor;
    ASSERT_FALSE(sim_.damage_log.entries.empty());
    EXPECT_EQ(sim_.damage_log.entries.back().source, driver);
  }
}

TEST_F(CollisionTick, EachNewSourceTakesTheWeightTheOthersLeft) {
  // What the weights come to as the walk notes the sources one by one.
  std::vector<SourceEntry> list;
  struct Step {
    DamageSource source;
    bool added;
    float weight;  // of the entry added
  };
  const Step steps[] = {
      {{.kind = 2, .first = 3, .second = 1}, true, 1.0f},   // the first gets all of it
      {{.kind = 2, .first = 3, .second = 1}, false, 0},     // noted twice, it stays once with its first weight
      {{.kind = 2, .first = 3, .second = 2}, true, 1.0f},   // 1 - 1 is not above 0
      {{.kind = 1, .first = 3, .second = 7}, true, 1.0f},
      {{.kind = 1, .first = 3, .second = 8}, false, 0},     // an obstacle is known by its reference alone
      {{.kind = 0, .first = 4}, true, 1.0f},
      {{.kind = 0, .first = 5, .second = 6}, false, 0},     // the ground is one source
  };
  for (const Step& s : steps) {
    const size_t before = list.size();
    EXPECT_EQ(damage::note_source(list, s.source), s.added);
    ASSERT_EQ(list.size(), before + (s.added ? 1 : 0));
    if (s.added) {
      EXPECT_FLOAT_EQ(list.back().weight, s.weight);
    }
  }
  // A list whose weights leave a share: the new source gets what is left.
  std::vector<SourceEntry> shared = {{.source = {.kind = 1, .first = 1}, .weight = 0.25f},
                                     {.source = {.kind = 1, .first = 2}, .weight = 0.5f}};
  EXPECT_TRUE(damage::note_source(shared, DamageSource{.kind = 1, .first = 3}));
  EXPECT_FLOAT_EQ(shared.back().weight, 0.25f);
  // The sixteenth distinct source pushes out the first.
  std::vector<SourceEntry> full;
  for (uint64_t i = 0; i < 16; ++i) EXPECT_TRUE(damage::note_source(full, DamageSource{.kind = 1, .first = i}));
  ASSERT_EQ(full.size(), RECENT_SOURCES);
  EXPECT_EQ(full.front().source.first, 1u);
  EXPECT_TRUE(damage::note_source(full, DamageSource{.kind = 1, .first = 0})) << "forgotten, so new again";
}

TEST(CollisionFactor, TheOtherRowsFactorIsItsArmoursDamageMod) {
  // A soldier drops onto a tank's hull through the tick: the contact pass logs the tank on the soldier's body part,
  // and the walk asks the damage rule with the tank's "damagemod".
  testing::ObjectLevel o(
      "ObjectTemplate.create BFSoldier Guy\r\nObjectTemplate.hasArmor 1\r\nObjectTemplate.hitPoints 100\r\n"
      "ObjectTemplate.create PlayerControlObject Tank\r\nObjectTemplate.geometry Tank_M\r\n"
      "ObjectTemplate.hasMobilePhysics 1\r\nObjectTemplate.hasCollisionPhysics 1\r\n"
      "ObjectTemplate.hasArmor 1\r\nObjectTemplate.hitPoints 500\r\nObjectTemplate.damageMod 0.25\r\n"
      "GeometryTemplate.create StandardMesh Tank_M\r\nGeometryTemplate.file tank_m\r\n",
      {{"standardmesh/tank_m.sm", testing::box_mesh_file({-1.5f, 0, -2.5f}, {1.5f, 2, 2.5f})}});
  Sim sim = Sim::create(o.level(), 1.0 / 30);
  const float ground = sim.level.world.height_normal(0, 0).height_m;
  const std::optional<ObjectRow> tank = spawn_control_object(sim, "Tank", {0, ground, 0}, {});
  const std::optional<ObjectRow> guy = spawn_control_object(sim, "Guy", {0, ground + 4, 0}, {});
  ASSERT_TRUE(guy && tank);
  ASSERT_FALSE(sim.control_objects[*tank].mover.parts.empty());
  bool met = false;
  for (int i = 0; i < 60 && !met; ++i) {
    tick(sim);
    for (const CollisionAsk& a : sim.collision_asks) {
      if (a.row != *guy || a.contact.kind != ContactKind::OtherRow || a.contact.other_row != tank->value) continue;
      met = true;
      EXPECT_FLOAT_EQ(a.query.other_factor, 0.25f);
    }
  }
  EXPECT_TRUE(met) << "the soldier never landed on the tank";
}

}  // namespace
}  // namespace sim
