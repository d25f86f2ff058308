// Projectiles against soldiers and vehicles: a bone hit with its joint, axis and material, the owner and the
// enclosed seat never hit, the segment taken relative to a moving target, the order against obstacles, the
// proximity fuse's thresholds, and the nearest surface along a strike's line.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/entry/entry.h"
#include "gamemaker/soldier_anims.h"
#include "sim/level_slots.h"
#include "sim/sim.h"
#include "sim/spawn.h"
#include "support/obstacle_level.h"
#include "weapons/projectile_hits.h"
#include "weapons/projectile_step.h"

namespace sim {
namespace {

// Fires projectiles at soldiers, seats, a wall and vehicles in a small level built from script
// text, then reads the recorded hits back from the projectile's row. A test first calls make(),
// which builds a new level and Sim, then places its targets with object(). The shooting tests aim
// with head() and fire with shoot(), which spawns a bullet and runs one projectile step. The fuse
// tests lay a mine instead, and the last test asks for the nearest surface along a line with no
// projectile at all. Rows belong to the Sim they came from, so none may be kept across another
// make().
constexpr double DT = 1.0 / 30.0;
constexpr Vec3 HERE{100, 10, 100};

// The script shared by these tests. The soldier has a single collision bone, the head, so shots
// must be aimed there; its last number, 7, is the material a hit reports. OpenCar's seat is
// flagged to show the full body, ClosedCar has no such seat, and that difference decides whether
// an occupant can be hit.
const char* PEOPLE =
    "ObjectTemplate.create BFSoldier Guy\r\n"
    "ObjectTemplate.createSkeleton Animations/Soldier.SKE\r\n"
    "ObjectTemplate.setSkeletonCollisionBone Bip01_Head 0.15 0 7\r\n"
    "ObjectTemplate.create PlayerControlObject OpenCar\r\nObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.addTemplate OpenSeat\r\nObjectTemplate.setPosition 0/1/0\r\n"
    "ObjectTemplate.create SeatObject OpenSeat\r\nObjectTemplate.seatFlags c_seatshowfullbodysoldier\r\n"
    "ObjectTemplate.create PlayerControlObject ClosedCar\r\nObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.create Projectile Bullet\r\n"
    "GeometryTemplate.create StandardMesh Wall_M\r\nGeometryTemplate.file demo/wall\r\n"
    "ObjectTemplate.create SimpleObject Wall\r\nObjectTemplate.geometry Wall_M\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n";

class ProjectileObjects : public ::testing::Test {
 protected:
  // Builds a fresh world from PEOPLE plus `extra`, which may use the templates PEOPLE defines. The
  // skeleton and the mesh are given to the builder before the level is made, because the script
  // refers to both.
  void make(const std::string& extra = "") {
    meshes_.raw_file("animations/soldier.ske", gamemaker::demo_skeleton_bytes());
    // The wall is 1 m thick along x, so its near face lies 0.5 m before its centre: a wall at x =
    // 120 is met at 119.5.
    meshes_.box_mesh("demo/wall", {-0.5f, -5, -5}, {0.5f, 5, 5}, 3);
    level_ = meshes_.level(std::string(PEOPLE) + extra);
    sim_ = std::make_unique<Sim>(Sim::create(*level_, DT));
  }
  ObjectRow object(std::string_view name, Vec3 at) {
    const std::optional<ObjectRow> made = spawn_control_object(*sim_, name, at, Vec3{});
    EXPECT_TRUE(made) << name;
    return *made;
  }
  // The world position of the soldier's head joint, as the bone test measures it.
  Vec3 head(ObjectRow row) {
    // Elements 12 to 14 of the bone's matrix are its offset in the soldier's own space. The three
    // rows of the orientation turn that offset into world axes, and the body's position is added.
    // The result holds for the present pose and place only, so take it after the soldier has been
    // seated.
    const ControlObject& o = sim_->control_objects[row];
    const BoneMatrix& m = o.soldier_anim->skeleton->world[gamemaker::DEMO_HEAD_BONE];
    const Mat3& r = o.mover.body.orientation;
    return o.mover.body.position + Vec3{r[0], r[1], r[2]} * m[12] + Vec3{r[3], r[4], r[5]} * m[13] +
           Vec3{r[6], r[7], r[8]} * m[14];
  }
  // A bullet that covers 20 m in its first step and passes `target` halfway.
  ProjectileRow shoot(Vec3 target, std::optional<ObjectRow> owner = std::nullopt, Vec3 aside = {}) {
    // The bullet starts 10 m before the target and 600 m/s over 1/30 s takes it to 10 m behind, so
    // the target lies well inside the step. `aside` shifts the whole line without turning it.
    const auto row = projectile::spawn(*sim_, "Bullet", IDENTITY3, target - Vec3{10, 0, 0} + aside, Vec3{600, 0, 0},
                                       Vec3{});
    EXPECT_TRUE(row);
    // The owner has to be set before the step, since the hits are tested there.
    sim_->projectiles[*row].owner = owner;
    projectile::step(*sim_, static_cast<float>(DT), false);
    return *row;
  }
  const Projectile& shot(ProjectileRow r) { return sim_->projectiles[r]; }

  testing::ObstacleLevel meshes_;
  // Declared before sim_, so that on teardown the Sim goes before the level it was created from.
  std::unique_ptr<Level> level_;
  std::unique_ptr<Sim> sim_;
};

TEST_F(ProjectileObjects, ARifleShotHitsTheHeadBoneAtItsJoint) {
  make();
  const ObjectRow guy = object("Guy", HERE);
  const Vec3 at = head(guy);
  const ProjectileRow r = shoot(at);
  ASSERT_EQ(shot(r).hits.size(), 1u);
  const ProjectileHit& h = shot(r).hits[0];
  EXPECT_EQ(h.kind, ProjectileHitKind::Object);
  EXPECT_EQ(h.row, guy);
  EXPECT_EQ(h.part, gamemaker::DEMO_HEAD_BONE);
  EXPECT_EQ(h.name, "Guy");
  // The material comes from the bone's line in PEOPLE.
  EXPECT_EQ(h.material, 7);
  // The point is the joint itself; where the bullet entered the capsule around it would lie at a
  // smaller x.
  EXPECT_NEAR(h.point.x, at.x, 1e-4);
  EXPECT_NEAR(h.point.y, at.y, 1e-4);
  EXPECT_EQ(h.impact_velocity, (Vec3{600, 0, 0}));
  EXPECT_EQ(h.tick, sim_->tick);
  EXPECT_EQ(shot(r).state, ProjectileState::Hit);
  // The step queues exactly one piece of work, and its `hit` of 0 matches the one entry in the
  // projectile's hits.
  EXPECT_EQ(sim_->projectile_work,
            (std::vector<ProjectileWork>{{.projectile = r, .kind = WorkKind::Hit, .hit = 0}}));
}

TEST_F(ProjectileObjects, AStickyProjectileStopsAtTheHitBonesJoint) {
  make("ObjectTemplate.create Projectile Dart\r\nObjectTemplate.isSticky 1\r\n");
  const ObjectRow guy = object("Guy", HERE);
  const Vec3 at = head(guy);
  // The dart flies level 0.1 m below the joint, near enough to hit the bone. Had it stopped on its
  // own line, its y would be off by 0.1, far more than the tolerance below.
  const auto row = projectile::spawn(*sim_, "Dart", IDENTITY3, at - Vec3{10, 0.1f, 0}, Vec3{600, 0, 0}, Vec3{});
  ASSERT_TRUE(row);
  projectile::step(*sim_, static_cast<float>(DT), false);
  const Projectile& p = shot(*row);
  EXPECT_EQ(p.state, ProjectileState::Stuck);
  EXPECT_EQ(p.position, p.hits.at(0).point);
  EXPECT_NEAR(p.position.y, at.y, 1e-4) << "at the joint, not where the dart crossed the capsule";
  EXPECT_EQ(p.velocity, Vec3{});
}

TEST_F(ProjectileObjects, OwnerAndEnclosedSeatsAreNeverHit) {
  struct Case {
    const char* vehicle;  // none: on foot
    const char* owner;    // "soldier", "vehicle" or none
    bool hit;
  };
  // The first row shows that the shot does hit when nothing prevents it. A soldier in an open seat
  // is spared by his own shot and also by one owned by the vehicle he sits in.
  for (const Case& c : std::vector<Case>{{nullptr, nullptr, true},
                                         {nullptr, "soldier", false},
                                         {"OpenCar", nullptr, true},
                                         {"OpenCar", "soldier", false},
                                         {"OpenCar", "vehicle", false},
                                         {"ClosedCar", nullptr, false}}) {
    make();
    const std::string what = std::string(c.vehicle ? c.vehicle : "on foot") + " / " + (c.owner ? c.owner : "-");
    const ObjectRow guy = object("Guy", HERE);
    std::optional<ObjectRow> car;
    if (c.vehicle) {
      car = object(c.vehicle, HERE + Vec3{0, 0, 3});
      // The soldier enters the seat and is put in place before head() is read, so the shot is
      // aimed at where he sits and not at where he stood.
      entry::enter_seat(*sim_, guy, *car, 0);
      ASSERT_EQ(sim_->control_objects[guy].in_vehicle, car) << what;
      entry::place_in_seat(*sim_, guy);
    }
    std::optional<ObjectRow> owner;
    if (c.owner) owner = std::string(c.owner) == "soldier" ? guy : *car;
    const ProjectileRow r = shoot(head(guy), owner);
    // Both row and kind must match: a shot that meets something else first counts as not having
    // hit him.
    const bool hit_him = !shot(r).hits.empty() && shot(r).hits[0].row == guy &&
                         shot(r).hits[0].kind == ProjectileHitKind::Object;
    EXPECT_EQ(hit_him, c.hit) << what;
  }
}

TEST_F(ProjectileObjects, TheSegmentIsTakenRelativeToAMovingTarget) {
  make();
  const ObjectRow guy = object("Guy", HERE);
  // Passing 5 m beside a soldier who runs into the line at 300 m/s: relative to him the shot crosses his head.
  sim_->control_objects[guy].mover.body.velocity = Vec3{0, 0, 300};
  // His position counts as the end of his move: in this tick he came 10 m along z, from 90 to 100,
  // while the bullet flew along z = 95. Relative to him it goes from 5 m on one side to 5 m on the
  // other, and passes the head halfway.
  const ProjectileRow r = shoot(head(guy), std::nullopt, Vec3{0, 0, -5});
  ASSERT_EQ(shot(r).hits.size(), 1u);
  // The impact velocity is the bullet's minus the target's: 0 - 300 along z.
  EXPECT_EQ(shot(r).hits[0].impact_velocity, (Vec3{600, 0, -300}));
  // Standing still he is missed by the same shot.
  make();
  const ObjectRow still = object("Guy", HERE);
  EXPECT_TRUE(shot(shoot(head(still), std::nullopt, Vec3{0, 0, -5})).hits.empty());
}

TEST_F(ProjectileObjects, TheNearerOfWallAndSoldierWins) {
  struct Case {
    float wall_dx;  // the wall's x offset from the soldier
    const char* winner;
  };
  // The bullet flies from about x = 90 to 110, so wall and soldier both lie within its step. At -3
  // the wall's near face is at 96.5, before the head; at +3 it is at 102.5, behind it.
  for (const Case& c : std::vector<Case>{{-3, "Wall"}, {3, "Guy"}}) {
    make("Object.create Wall\r\nObject.absolutePosition " + std::to_string(HERE.x + c.wall_dx) + "/" +
         std::to_string(HERE.y) + "/" + std::to_string(HERE.z) + "\r\n");
    const ObjectRow guy = object("Guy", HERE);
    const ProjectileRow r = shoot(head(guy));
    ASSERT_EQ(shot(r).hits.size(), 1u) << c.winner;
    EXPECT_EQ(shot(r).hits[0].name, c.winner);
  }
}

// With no gravity and a long life the mine stays where it is laid. Its fuse reaches 4 m and is
// primed after 0.5 s. The Jeep's 1.5 t and the Ship's 200 t lie on either side of the mass limits.
const char* MINE =
    "ObjectTemplate.create Projectile Mine\r\nObjectTemplate.timeToLive CRD_NONE/100/0\r\n"
    "ObjectTemplate.gravityModifier 0\r\nObjectTemplate.mass 5\r\n"
    "ObjectTemplate.explodeNearEnemyDistance 4\r\nObjectTemplate.proximityFusePrimer 0.5\r\n"
    "ObjectTemplate.damageType 1\r\n"
    "ObjectTemplate.create PlayerControlObject Jeep\r\nObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.mass 1500\r\n"
    "ObjectTemplate.create PlayerControlObject Ship\r\nObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.mass 200000\r\n";

TEST_F(ProjectileObjects, ProximityFuseThresholds) {
  struct Case {
    const char* vehicle;
    float distance;
    float speed;
    float armed_after;  // seconds the mine has flown
    bool under_water;
    bool fires;
  };
  // The first row fires, and the Jeep rows after it change one value each. The Ship under water
  // fires even at speed 0, so the speed needed above water is not asked for there.
  for (const Case& c : std::vector<Case>{{"Jeep", 3, 5, 1, false, true},
                                         {"Jeep", 3, 2.4f, 1, false, false},  // too slow
                                         {"Jeep", 5, 5, 1, false, false},     // too far
                                         {"Jeep", 3, 5, 0.4f, false, false},  // not yet primed
                                         {"Ship", 3, 5, 1, false, false},     // over 100 t
                                         {"Ship", 3, 0, 1, true, true},       // under water: 50 t or more
                                         {"Jeep", 3, 5, 1, true, false},
                                         {"Guy", 1, 5, 1, false, false}}) {   // soldiers never set it off
    make(MINE);
    const auto mine = projectile::spawn(*sim_, "Mine", IDENTITY3, HERE, Vec3{}, Vec3{});
    ASSERT_TRUE(mine);
    Projectile& p = sim_->projectiles[*mine];
    // The flight time is set by hand, so the primer can be tested without running any steps.
    p.time_alive = c.armed_after;
    const ObjectRow v = object(c.vehicle, HERE + Vec3{c.distance, 0, 0});
    // The target moves across the line to the mine and not towards it: the fuse goes by its speed,
    // not by how fast it closes in.
    sim_->control_objects[v].mover.body.velocity = Vec3{0, 0, c.speed};
    EXPECT_EQ(projectile::proximity_fuse(p, sim_->control_objects, c.under_water), c.fires)
        << c.vehicle << " " << c.distance << " " << c.speed << " " << c.armed_after;
  }
}

TEST_F(ProjectileObjects, AFuseDetonatesInTheStepAndQueuesTheExplosion) {
  make(MINE);
  const auto mine = projectile::spawn(*sim_, "Mine", IDENTITY3, HERE, Vec3{}, Vec3{});
  ASSERT_TRUE(mine);
  // At 2 m and 5 m/s the Jeep meets the fuse's other conditions from the start, so only the primer
  // delays the explosion.
  const ObjectRow jeep = object("Jeep", HERE + Vec3{2, 0, 0});
  sim_->control_objects[jeep].mover.body.velocity = Vec3{0, 0, 5};
  int ticks = 0;
  // The limit of 60 steps ends the loop should the fuse never go off.
  while (sim_->projectiles[*mine].state == ProjectileState::Flying && ticks < 60) {
    projectile::step(*sim_, static_cast<float>(DT), false);
    ++ticks;
  }
  EXPECT_EQ(sim_->projectiles[*mine].state, ProjectileState::Detonated);
  // 15 steps of 1/30 s make up the 0.5 s, and the fuse goes off in the step after them.
  EXPECT_EQ(ticks, 16) << "primed after 0.5 s of flight";
  EXPECT_EQ(sim_->projectile_work,
            (std::vector<ProjectileWork>{{.projectile = *mine, .kind = WorkKind::Explosion}}));
  ASSERT_FALSE(sim_->blast_log.entries.empty()) << "the explosion went off";
  EXPECT_EQ(sim_->blast_log.entries.back().explosion.position, HERE);
}

TEST_F(ProjectileObjects, SurfacePointIsTheNearestHit) {
  make("Object.create Wall\r\nObject.absolutePosition 120/10/100\r\n");
  const ObjectRow guy = object("Guy", HERE);
  const auto statics = static_obstacles(*level_);
  const Vec3 from = head(guy) - Vec3{10, 0, 0};
  std::vector<HitRecord> scratch;
  // Looks from a point 10 m before the head, along `delta`, whose length is also the reach.
  // `exclude` leaves one object out, as an owner would be.
  const auto hit = [&](Vec3 delta, std::optional<ObjectRow> exclude) {
    return projectile::surface_point(&level_->world, *statics, {}, sim_->control_objects, from, delta, exclude,
                                     scratch);
  };
  const std::optional<Vec3> on_guy = hit({100, 0, 0}, std::nullopt);
  ASSERT_TRUE(on_guy);
  EXPECT_NEAR(on_guy->x, head(guy).x, 1e-3) << "the soldier's head joint before the wall";
  const std::optional<Vec3> on_wall = hit({100, 0, 0}, guy);
  ASSERT_TRUE(on_wall);
  EXPECT_NEAR(on_wall->x, 119.5f, 1e-3) << "the wall when he is left out";
  // Straight down from beside the soldier, the nearest surface is the terrain, at height 0 here.
  const std::optional<Vec3> ground = hit({0, -100, 0}, guy);
  ASSERT_TRUE(ground);
  EXPECT_NEAR(ground->y, 0.0f, 1e-3);
  EXPECT_FALSE(hit({0, 100, 0}, guy)) << "nothing above";
}

}  // namespace
}  // namespace sim
