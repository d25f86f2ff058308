// Projectiles on full bodies: a grenade falls, bounces on the ground and comes to rest, each contact a hit; a
// resting body makes no contacts; a body never meets the shapes it carries; carried shapes follow their projectile
// and leave with it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/tick/tick.h"
#include "sim/frames.h"
#include "sim/sim.h"
#include "support/obstacle_level.h"
#include "weapons/projectile_bodies.h"
#include "weapons/projectile_step.h"

namespace sim {
namespace {

// Each test writes a level as script text over generated box meshes, makes a Sim from it, spawns
// projectiles straight into that Sim and runs whole ticks. Between ticks it reads the projectile's
// state and hits, the carried shapes or the spawners. Box meshes have to be registered before
// make() builds the level, and anything set on the Sim has to come after it. With 30 ticks to a
// second, the tick counts in the loops are times: 300 ticks are 10 s.
constexpr double DT = 1.0 / 30.0;

// Heads every script that make() builds, so the scripts added to it can use g_nade too. The 20 s
// time to live outlasts the 330 ticks, or 11 s, of the bounce test, so the grenade cannot run out
// of time there.
const char* GRENADE =
    "GeometryTemplate.create StandardMesh g_nade\r\nGeometryTemplate.file demo/nade\r\n"
    "ObjectTemplate.create Projectile Grenade\r\nObjectTemplate.hasPointPhysics 0\r\n"
    "ObjectTemplate.geometry g_nade\r\nObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.dieAfterColl 0\r\nObjectTemplate.timeToLive CRD_NONE/20/0\r\n"
    "ObjectTemplate.mass 0.5\r\n";

class ProjectileBodies : public ::testing::Test {
 protected:
  // Registers the grenade's mesh under the name its script gives, then puts extra behind GRENADE
  // so that it can refer to what GRENADE creates. A test that needs further meshes registers them
  // before this call.
  void make(const std::string& extra = "") {
    meshes_.box_mesh("demo/nade", {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f});
    level_ = meshes_.level(std::string(GRENADE) + extra);
    sim_ = std::make_unique<Sim>(Sim::create(*level_, DT));
  }
  testing::ObstacleLevel meshes_;
  std::unique_ptr<Level> level_;
  // Declared after level_, so it is destroyed first, while the level it was created from still
  // exists.
  std::unique_ptr<Sim> sim_;
};

TEST_F(ProjectileBodies, AGrenadeBouncesAndComesToLieOnTheGround) {
  make();
  const auto row = projectile::spawn(*sim_, "Grenade", IDENTITY3, Vec3{100, 3, 100}, Vec3{4, 3, 0}, Vec3{});
  ASSERT_TRUE(row);
  ASSERT_TRUE(sim_->projectiles[*row].body);
  bool bounced = false;
  std::optional<ProjectileHit> first;
  for (int t = 0; t < 300; ++t) {
    tick(*sim_);
    const Projectile& p = sim_->projectiles[*row];
    ASSERT_EQ(p.state, ProjectileState::Flying) << "a grenade that does not die at a collision rolls on";
    ASSERT_GT(p.position.y, 0.0f) << "never sinks into the ground, tick " << t;
    // Copied out, because the loop goes on ticking after the first contact.
    if (!first && !p.hits.empty()) first = p.hits.front();
    // Counted only after a first hit: the grenade is thrown with 3 m/s upwards, which would
    // otherwise pass for a bounce on the first ticks.
    if (first && p.velocity.y > 0.3f) bounced = true;
  }
  const Projectile& p = sim_->projectiles[*row];
  EXPECT_TRUE(bounced) << "it rose again after touching the ground";
  ASSERT_TRUE(first);
  const ProjectileHit& h = *first;
  EXPECT_EQ(h.kind, ProjectileHitKind::World);
  EXPECT_FALSE(h.name) << "the terrain";
  EXPECT_FALSE(h.part);
  EXPECT_FALSE(h.stop);
  EXPECT_NEAR(h.point.y, 0.0f, 0.15f);
  // Lying on the ground: it no longer moves along it.
  const Vec3 at = p.position;
  for (int t = 0; t < 30; ++t) tick(*sim_);
  EXPECT_NEAR(sim_->projectiles[*row].position.x, at.x, 0.05f);
  // The box reaches 0.1 m below its centre, so lying flat on ground at height 0 its centre is at
  // 0.1.
  EXPECT_NEAR(sim_->projectiles[*row].position.y, 0.1f, 0.05f);
}

TEST_F(ProjectileBodies, ARestingBodyMakesNoContacts) {
  make();
  // With half a height of 0.1 the box spans -0.05 to 0.15, so its lower corners start below the
  // ground and the first query must find contacts without any tick.
  const auto row = projectile::spawn(*sim_, "Grenade", IDENTITY3, Vec3{100, 0.05f, 100}, Vec3{}, Vec3{});
  ASSERT_TRUE(row);
  // A copy, so laying it to rest below does not change the projectile in the Sim.
  Mover body = *sim_->projectiles[*row].body;
  std::vector<projectile::BodyContact> out;
  const projectile::BodyWorld world{.ground = &level_->world, .objects = &sim_->control_objects, .self = *row,
                                    .dt = static_cast<float>(DT)};
  projectile::body_contacts(body, world, out);
  EXPECT_FALSE(out.empty()) << "awake, half in the ground, it touches it";
  // The start of a round lays every body to rest.
  body.body.rest_counter = 0;
  // Same pose and same world, so only the rest counter can make the difference. The vector still
  // holds the first call's contacts: the call itself has to empty it.
  projectile::body_contacts(body, world, out);
  EXPECT_TRUE(out.empty());
}

// Raft and Boat both carry RaftHull, which has no geometry of its own; the shape comes from
// RaftDeck one level further down. The Raft has no gravity and lives 1 s, so it hangs still and
// then ends during the test.
const char* RAFT =
    "GeometryTemplate.create StandardMesh g_deck\r\nGeometryTemplate.file demo/deck\r\n"
    "ObjectTemplate.create Projectile Raft\r\nObjectTemplate.timeToLive CRD_NONE/1/0\r\n"
    "ObjectTemplate.gravityModifier 0\r\nObjectTemplate.addTemplate RaftHull\r\n"
    "ObjectTemplate.setPosition 0/1/0\r\n"
    "ObjectTemplate.create Obstacle RaftHull\r\nObjectTemplate.addTemplate RaftDeck\r\n"
    "ObjectTemplate.create SimpleObject RaftDeck\r\nObjectTemplate.geometry g_deck\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.create Projectile Boat\r\nObjectTemplate.hasPointPhysics 0\r\n"
    "ObjectTemplate.geometry g_nade\r\nObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.dieAfterColl 0\r\nObjectTemplate.timeToLive CRD_NONE/20/0\r\n"
    "ObjectTemplate.addTemplate RaftHull\r\nObjectTemplate.setPosition 0/0.7/0\r\n";

TEST_F(ProjectileBodies, CarriedShapesFollowTheirProjectileAndLeaveWithIt) {
  meshes_.box_mesh("demo/deck", {-2, -0.5f, -2}, {2, 0.5f, 2});
  make(RAFT);
  // The turn leaves the offset 0/1/0 pointing up, so the deck's centre is expected at 20 + 1 = 21,
  // with the raft's own rotation.
  const Mat3 turned = angles_rotation(Vec3{90, 0, 0});
  const auto raft = projectile::spawn(*sim_, "Raft", turned, Vec3{50, 20, 50}, Vec3{}, Vec3{});
  ASSERT_TRUE(raft);
  ASSERT_EQ(sim_->projectile_pairs.size(), 1u);
  ASSERT_EQ(sim_->projectile_shapes.size(), 1u) << "placed at once";
  // Refers into the list that is emptied when the raft ends, so it must not be read after the
  // ticks below.
  const Obstacle& deck = sim_->projectile_shapes[0];
  EXPECT_EQ(deck.projectile, raft);
  EXPECT_EQ(deck.template_name, "RaftDeck");
  EXPECT_NEAR(deck.position.y, 21.0f, 1e-4);
  EXPECT_NEAR(deck.centre.y, 21.0f, 1e-4);
  EXPECT_EQ(deck.rotation, turned);
  // A grenade dropped onto the deck lands on it.
  const auto grenade = projectile::spawn(*sim_, "Grenade", IDENTITY3, Vec3{50, 23, 50}, Vec3{}, Vec3{});
  ASSERT_TRUE(grenade);
  std::optional<ProjectileHit> first;
  // The grenade's underside starts at 22.9 and the deck's top is at 21.5, so it has 1.4 m to fall
  // within the raft's 1 s. The limit of 40 ticks, about 1.3 s, leaves room for the raft to end.
  for (int t = 0; t < 40 && sim_->projectiles[*raft].state == ProjectileState::Flying; ++t) {
    tick(*sim_);
    if (!first && !sim_->projectiles[*grenade].hits.empty()) first = sim_->projectiles[*grenade].hits.front();
  }
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, "RaftDeck");
  EXPECT_NE(sim_->projectiles[*raft].state, ProjectileState::Flying);
  EXPECT_TRUE(sim_->projectile_shapes.empty()) << "the shapes leave with their projectile";
  EXPECT_TRUE(sim_->projectile_pairs.empty());
}

TEST_F(ProjectileBodies, ABodyNeverMeetsItsOwnShapes) {
  meshes_.box_mesh("demo/deck", {-2, -0.5f, -2}, {2, 0.5f, 2});
  make(RAFT);
  // The boat's deck rides just above its body, placed where the boat was at the end of the last step; thrown
  // upwards, the body runs into where the deck was, and yet it only ever lands on the terrain.
  const auto boat = projectile::spawn(*sim_, "Boat", IDENTITY3, Vec3{60, 1.5f, 60}, Vec3{0, 15, 0}, Vec3{});
  // The deck's underside is 0.7 - 0.5 = 0.2 above the boat's centre and the body's top 0.1, a gap
  // of 0.1 m. At 15 m/s the body rises about 0.5 m in one tick, well into the deck's last place.
  ASSERT_TRUE(boat);
  ASSERT_EQ(sim_->projectile_shapes.size(), 1u);
  size_t hits = 0, on_own_deck = 0;
  for (int t = 0; t < 150; ++t) {
    tick(*sim_);
    for (const ProjectileHit& h : sim_->projectiles[*boat].hits) {
      ++hits;
      // A terrain hit has no name, and an empty optional never equals a string, so it adds nothing
      // here.
      on_own_deck += h.name == "RaftDeck" ? 1 : 0;
    }
  }
  // Without this the test would also pass if the boat touched nothing at all.
  EXPECT_GT(hits, 0u) << "it reached the ground";
  EXPECT_EQ(on_own_deck, 0u);
}


// A crate on a full body that carries a spawner of a cart: the cart is made just above the crate and falls
// onto it once the crate has landed.
const char* CART_DROP =
    "GeometryTemplate.create StandardMesh g_cart\r\nGeometryTemplate.file demo/cart\r\n"
    "ObjectTemplate.create PlayerControlObject Cart\r\nObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.geometry g_cart\r\n"
    "ObjectTemplate.create ObjectSpawner CartSpawner\r\nObjectTemplate.setObjectTemplate 1 Cart\r\n"
    "ObjectTemplate.team 1\r\nObjectTemplate.spawnDelay 100\r\n"
    "ObjectTemplate.create Projectile CartDrop\r\nObjectTemplate.hasPointPhysics 0\r\n"
    "ObjectTemplate.geometry g_cart\r\nObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.dieAfterColl 0\r\nObjectTemplate.timeToLive CRD_NONE/3/0\r\n"
    "ObjectTemplate.addTemplate CartSpawner\r\nObjectTemplate.setPosition 0/1.2/0\r\n";

// Gives each test a Sim that already holds the cart scripts and a running round, so the tests
// spawn crates at once and do not call make().
class CartDrop : public ProjectileBodies {
 protected:
  void SetUp() override {
    meshes_.box_mesh("demo/cart", {-1, -0.5f, -1}, {1, 0.5f, 1});
    make(CART_DROP);
    // Has to follow make(), which creates the Sim.
    sim_->round_running = true;
  }
  // Rows in the order of the respawn log. The tests never clear the log, so made()[0] stays the
  // first crate's cart and made()[1] is the second's.
  std::vector<ObjectRow> made() const {
    std::vector<ObjectRow> rows;
    for (const RespawnEntry& e : sim_->respawn_log) rows.push_back(e.row);
    return rows;
  }
};

TEST_F(CartDrop, TheCrateNeverMeetsTheCartItsSpawnerMade) {
  const auto crate = projectile::spawn(*sim_, "CartDrop", IDENTITY3, Vec3{200, 6, 200}, Vec3{}, Vec3{});
  ASSERT_TRUE(crate);
  ASSERT_EQ(sim_->spawners.size(), 1u);
  tick(*sim_);
  ASSERT_EQ(made().size(), 1u) << "the cart is made above the falling crate";
  const ObjectRow cart = made()[0];
  std::vector<ObjectRow> riding;
  projectile::ridden_rows(*sim_, *crate, riding);
  EXPECT_EQ(riding, std::vector<ObjectRow>{cart});
  bool landed = false;
  // 60 ticks are 2 s, within the crate's 3 s time to live, so it is still there when it lands.
  for (int t = 0; t < 60; ++t) {
    tick(*sim_);
    for (const ProjectileHit& h : sim_->projectiles[*crate].hits) {
      ASSERT_NE(h.kind, ProjectileHitKind::Object) << "tick " << t << ": it met the cart it carries";
      landed = landed || !h.name;
    }
  }
  EXPECT_TRUE(landed) << "the crate reached the terrain";
}

TEST_F(CartDrop, ARowTakenByANewCrateCarriesOnlyTheNewCratesSpawner) {
  const auto first = projectile::spawn(*sim_, "CartDrop", IDENTITY3, Vec3{200, 6, 200}, Vec3{}, Vec3{});
  ASSERT_TRUE(first);
  tick(*sim_);
  ASSERT_EQ(made().size(), 1u);
  while (sim_->projectiles[*first].state == ProjectileState::Flying) tick(*sim_);
  while (sim_->time - *sim_->projectiles[*first].ended_at < 10.0) tick(*sim_);
  // The first crate has ended and 10 s have passed since, so its row is free for this one.
  // Dropping it at x = 300 instead of 200 shows which crate a spawner follows.
  const auto second = projectile::spawn(*sim_, "CartDrop", IDENTITY3, Vec3{300, 6, 300}, Vec3{}, Vec3{});
  ASSERT_EQ(second, first) << "the row is taken again";
  ASSERT_EQ(sim_->spawners.size(), 2u);
  tick(*sim_);
  // The first crate's spawner keeps its entry at index 0 after its crate has ended. As both crates
  // share a row number, an owner still naming that row would tie the old spawner to the new crate.
  const SpawnerState& old = sim_->spawners[0];
  EXPECT_FALSE(old.active);
  EXPECT_NE(old.owner.row, first->value) << "it does not follow the new crate";
  EXPECT_NEAR(old.spawner_position.x, 200.0f, 1e-3f);
  ASSERT_EQ(made().size(), 2u) << "the new crate's spawner made its own cart";
  std::vector<ObjectRow> riding;
  projectile::ridden_rows(*sim_, *second, riding);
  // Exactly one row: the first crate's cart must not be counted as riding on the new crate.
  EXPECT_EQ(riding, std::vector<ObjectRow>{made()[1]});
}

}  // namespace
}  // namespace sim
