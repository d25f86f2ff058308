// Projectile rows, lifetimes and flight: the reuse queue against a model of its rule over 10,000 ticks, the
// lifetimes a template's "timetolive" gives, the first straight tick, drag under water and a drag of mass 0.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/tick/tick.h"
#include "sim/sim.h"
#include "support/object_level.h"
#include "weapons/projectile_step.h"

namespace sim {
namespace {

using testing::ObjectLevel;

// The queue of ended rows, front to back.
std::vector<ProjectileRow> queued(const Sim& sim) {
  std::vector<ProjectileRow> rows;
  for (size_t i = 0; i < sim.ended_projectiles.size(); ++i) rows.push_back(sim.ended_projectiles[i]);
  return rows;
}

// 30 ticks a second. The Sim is created with the double, while the projectile step takes it as a
// float.
constexpr double DT = 1.0 / 30.0;

// High above the level's terrain and water, so that nothing is hit.
constexpr Vec3 HIGH{0, 500, 0};

// Gives no row when the name is not that of a projectile template. Upper and lower case in the
// name do not matter.
std::optional<ProjectileRow> fire(Sim& sim, std::string_view name, Vec3 velocity = {}, Vec3 from = HIGH) {
  return projectile::spawn(sim, name, IDENTITY3, from, velocity, Vec3{});
}

TEST(ProjectileLife, TimeToLiveFromTheTemplate) {
  struct Case {
    const char* line;
    float life;
  };
  // Without a line the life is 1.5 s. CRD_NONE takes its first number, and CRD_UNIFORM/2/4 gives
  // the middle of its range, (2 + 4) / 2 = 3, not a random value. CRD_NONE without numbers means a
  // life of 0.
  for (const Case& c : std::vector<Case>{{"", 1.5f},
                                         {"ObjectTemplate.timeToLive CRD_NONE/8/0\r\n", 8.0f},
                                         {"ObjectTemplate.timeToLive CRD_UNIFORM/2/4\r\n", 3.0f},
                                         {"ObjectTemplate.timeToLive CRD_NONE\r\n", 0.0f}}) {
    ObjectLevel o(std::string("ObjectTemplate.create Projectile Round\r\n") + c.line);
    Sim sim = Sim::create(o.level(), DT);
    const auto row = fire(sim, "round", Vec3{30, 0, 0});
    ASSERT_TRUE(row) << c.line;
    EXPECT_EQ(sim.projectiles[*row].time_to_live, c.life) << c.line;
    // It flies for exactly as many ticks as its life covers, then ends without its effect.
    int ticks = 0;
    // The longest life here, 8 s, takes about 240 steps, so the limit of 1000 matters only if a
    // flight never ends.
    while (sim.projectiles[*row].state == ProjectileState::Flying && ticks < 1000) {
      projectile::step(sim, static_cast<float>(DT), false);
      ++ticks;
    }
    const Projectile& p = sim.projectiles[*row];
    EXPECT_EQ(p.state, ProjectileState::Expired) << c.line;
    EXPECT_FALSE(p.effect) << c.line;
    // The life is checked once a step, so a flight may end up to one tick away from it.
    EXPECT_NEAR(p.time_alive, c.life, DT + 1e-6) << c.line;
    if (c.life == 0) {
      // The lifetime is checked before the move, so the projectile is still exactly where it was
      // spawned.
      EXPECT_EQ(p.position, HIGH) << "a life of 0 ends before it moves";
    }
  }
}

TEST(ProjectileLife, OnTimeEffectAndMissingTemplates) {
  ObjectLevel o(
      "ObjectTemplate.create Projectile Flare\r\nObjectTemplate.timeToLive CRD_NONE\r\n"
      "ObjectTemplate.hasOnTimeEffect 1\r\nObjectTemplate.create SimpleObject Rock\r\n");
  Sim sim = Sim::create(o.level(), DT);
  // Rock exists but is no projectile, and Nothing has no template at all. Both are refused, and
  // the size checked below shows that a refused spawn leaves no row behind.
  EXPECT_FALSE(fire(sim, "Rock"));
  EXPECT_FALSE(fire(sim, "Nothing"));
  EXPECT_EQ(sim.projectiles.size(), 0u);
  const auto row = fire(sim, "FLARE");
  ASSERT_TRUE(row);
  projectile::step(sim, static_cast<float>(DT), false);
  EXPECT_EQ(sim.projectiles[*row].state, ProjectileState::Expired);
  // hasOnTimeEffect is what gives the end of a lifetime its effect; without it the flight expires
  // with `effect` false.
  EXPECT_TRUE(sim.projectiles[*row].effect);
}

TEST(ProjectileFlight, StraightFirstTickThenFalls) {
  ObjectLevel o("ObjectTemplate.create Projectile Bullet\r\nObjectTemplate.gravityModifier 0.5\r\n");
  Sim sim = Sim::create(o.level(), DT);
  const auto row = fire(sim, "Bullet", Vec3{300, 0, 0});
  ASSERT_TRUE(row);
  projectile::step(sim, static_cast<float>(DT), false);
  // A reference, so the checks after the second step read the row as that step left it.
  const Projectile& p = sim.projectiles[*row];
  EXPECT_EQ(p.position.y, HIGH.y);
  EXPECT_EQ(p.velocity, (Vec3{300, 0, 0}));
  EXPECT_NEAR(p.position.x, 10.0f, 1e-4);
  // The first step moves the bullet 300 / 30 = 10 m straight ahead and leaves its velocity alone,
  // but stores the acceleration, gravity times the template's 0.5, for the next step to apply.
  EXPECT_EQ(p.acceleration, (Vec3{0, projectile::GRAVITY * 0.5f, 0}));
  projectile::step(sim, static_cast<float>(DT), false);
  // After two steps the velocity holds one tick's worth of gravity, as the first step added none.
  EXPECT_FLOAT_EQ(p.velocity.y, projectile::GRAVITY * 0.5f * static_cast<float>(DT));
  EXPECT_LT(p.position.y, HIGH.y);
}

TEST(ProjectileFlight, AnEngineChildPushesAPointProjectile) {
  // Rocket has an engine child and Bullet has none. They are otherwise alike and start at the same
  // velocity, so a difference between them comes from the engine.
  ObjectLevel o(
      "ObjectTemplate.create Projectile Rocket\r\nObjectTemplate.addTemplate RocketEngine\r\n"
      "ObjectTemplate.create Engine RocketEngine\r\nObjectTemplate.setEngineType c_ETRocket\r\n"
      "ObjectTemplate.setMinRotation 0/0/100\r\nObjectTemplate.setMaxRotation 0/0/100\r\n"
      "ObjectTemplate.setMaxSpeed 0/0/100\r\nObjectTemplate.setAcceleration 0/0/100\r\n"
      "ObjectTemplate.setTorque 50\r\nObjectTemplate.setDifferential 100\r\n"
      "ObjectTemplate.create Projectile Bullet\r\n");
  Sim sim = Sim::create(o.level(), DT);
  const auto rocket = fire(sim, "Rocket", Vec3{0, 0, 1});
  const auto bullet = fire(sim, "Bullet", Vec3{0, 0, 1});
  ASSERT_TRUE(rocket && bullet);
  ASSERT_TRUE(sim.projectiles[*rocket].engine_body);
  // More than one step, because the first tick of a flight is straight.
  for (int i = 0; i < 3; ++i) projectile::step(sim, static_cast<float>(DT), false);
  const Projectile& r = sim.projectiles[*rocket];
  const Projectile& b = sim.projectiles[*bullet];
  EXPECT_FALSE(r.body) << "flies as a point";
  EXPECT_NE(r.velocity, b.velocity) << "the engine pushed";
  // The engine's push goes into the projectile's velocity. Were it left in the engine body as
  // well, it would count again in the next step.
  EXPECT_EQ(r.engine_body->body.accel, Vec3{}) << "the engine body keeps nothing";
}

// The template's size comes from its geometry; these flight cases give it directly to the flight step.
Projectile dragged(float drag, float mass, float size, float depth) {
  // Builds a projectile with no Sim or level, which is enough for flight(). The velocity lies
  // along x only, so gravity, which acts on y, cannot blur the loss that drag causes. The row
  // shares ownership of the template and keeps it alive after the return.
  auto t = std::make_shared<ProjectileTemplate>();
  t->drag = drag;
  t->mass = mass;
  t->bounding_radius = size;
  Projectile p;
  p.projectile_template = t;
  p.velocity = Vec3{0.5f, 0, 0};
  p.depth = depth;
  return p;
}

TEST(ProjectileFlight, DragTable) {
  struct Case {
    float drag, mass, size, depth;
    float expected_loss_ratio;  // velocity lost against the case without water
  };
  const float dt = static_cast<float>(DT);
  Projectile air = dragged(0.2f, 2.0f, 0.5f, 0);
  projectile::flight(air, dt, projectile::GRAVITY);
  // The loss in air, with the same drag, mass and size, is what the cases are measured against;
  // the tick length and the mass cancel out in the ratio.
  const float air_loss = 0.5f - air.velocity.x;
  ASSERT_GT(air_loss, 0.0f);
  // The ratio grows with depth / size, capped at 1. Fully under it is 25; at a depth of 0.25 and a
  // size of 0.5 half counts, which gives 1 + 0.5 * 24 = 13. At a depth of 5 the cap keeps it at
  // 25.
  for (const Case& c : std::vector<Case>{{0.2f, 2.0f, 0.5f, 0.5f, 25.0f},  // fully under
                                         {0.2f, 2.0f, 0.5f, 5.0f, 25.0f},  // deeper still: no stronger
                                         {0.2f, 2.0f, 0.5f, 0.25f, 13.0f}}) {  // half under
    Projectile p = dragged(c.drag, c.mass, c.size, c.depth);
    projectile::flight(p, dt, projectile::GRAVITY);
    EXPECT_NEAR((0.5f - p.velocity.x) / air_loss, c.expected_loss_ratio, 0.01f) << c.depth;
  }
}

TEST(ProjectileFlight, MassOfZeroLeavesTheDragOut) {
  // A drag divided by a mass of 0 is infinite; the step flies on without it instead of turning the position NaN.
  Projectile p = dragged(0.2f, 0.0f, 0.5f, 0);
  projectile::flight(p, static_cast<float>(DT), projectile::GRAVITY);
  EXPECT_TRUE(std::isfinite(p.position.x));
  // Gravity does not show either: the projectile starts with no acceleration, so this first tick
  // is straight as well.
  EXPECT_EQ(p.velocity, (Vec3{0.5f, 0, 0}));
  EXPECT_NEAR(p.position.x, 0.5f * static_cast<float>(DT), 1e-6);
}

// A Dud ends in its first step, a Shell after 0.5 s and a Flare after 3 s, the middle of 1 and 5.
// All of them are short against the 10 s a row must rest.
const char* REUSE_SCRIPT =
    "ObjectTemplate.create Projectile Dud\r\nObjectTemplate.timeToLive CRD_NONE\r\n"
    "ObjectTemplate.create Projectile Shell\r\nObjectTemplate.timeToLive CRD_NONE/0.5/0\r\n"
    "ObjectTemplate.create Projectile Flare\r\nObjectTemplate.timeToLive CRD_UNIFORM/1/5\r\n";

TEST(ProjectileRows, ARowFreedUnderTenSecondsAgoIsNotReused) {
  ObjectLevel o(REUSE_SCRIPT);
  Sim sim = Sim::create(o.level(), DT);
  const auto first = fire(sim, "Dud");
  const auto second = fire(sim, "Dud");
  tick(sim);  // both end in the projectile phase
  tick(sim);  // and are stamped at the start of the next tick
  ASSERT_EQ(queued(sim), (std::vector<ProjectileRow>{*first, *second}));
  // The 10 s count from this stamp, not from the step in which the flight ended, which was a tick
  // earlier.
  const double ended = *sim.projectiles[*first].ended_at;
  while (sim.time - ended < 9.9) tick(sim);
  // Rows 0 and 1 are still resting, so the table grows by row 2.
  EXPECT_EQ(fire(sim, "Shell"), ProjectileRow(2)) << "9.9 s after: a new row";
  EXPECT_EQ(queued(sim), (std::vector<ProjectileRow>{*first, *second})) << "the queue keeps its order";
  while (sim.time - ended < 10.0) tick(sim);
  EXPECT_EQ(fire(sim, "Shell"), first) << "10 s after: the oldest freed row";
  EXPECT_EQ(sim.projectiles.size(), 3u);
  // Reuse overwrites the row with the new shot and clears its end stamp, so it counts as flying
  // again.
  EXPECT_EQ(sim.projectiles[*first].projectile_template->name, "Shell");
  EXPECT_FALSE(sim.projectiles[*first].ended_at);
}

TEST(ProjectileRows, ARowListedAsAPlacedChargeGoesToTheBack) {
  ObjectLevel o(REUSE_SCRIPT);
  Sim sim = Sim::create(o.level(), DT);
  const auto first = fire(sim, "Dud");
  const auto second = fire(sim, "Dud");
  // The row is listed while its projectile is still in flight; what matters is that it is listed
  // when its turn for reuse comes.
  sim.explosives.push_back(PlacedCharge{.firearm = "Mine", .projectiles = {*first}, .limit = 3});
  tick(sim);
  tick(sim);
  while (sim.time - *sim.projectiles[*first].ended_at < 10.0) tick(sim);
  // The first row has rested long enough but is listed, so it moves to the back. The search stops
  // there: this shot gets a new row, although the second row has also rested for 10 s.
  EXPECT_EQ(fire(sim, "Shell"), ProjectileRow(2)) << "the listed row is passed over";
  EXPECT_EQ(queued(sim), (std::vector<ProjectileRow>{*second, *first}));
  // Now the second row is at the front and not listed, so it is taken; the listed one stays in the
  // queue.
  EXPECT_EQ(fire(sim, "Shell"), second);
  EXPECT_EQ(queued(sim), (std::vector<ProjectileRow>{*first}));
}

// The queue rule kept apart from the code: rows in the order their flights were first seen ended; the front is
// reused when it ended at least 10 s ago, and a listed row is moved to the back.
struct QueueModel {
  std::deque<uint64_t> queue;
  // Indexed by row like the two vectors below, and empty while the row is in flight.
  std::vector<std::optional<double>> ended_at;
  std::vector<bool> flying;
  std::vector<bool> listed;
  uint64_t reused = 0;

  // Gives the row the next shot must get. Only the front of the queue is looked at, once per shot:
  // if it cannot be used, the shot takes a new row even when a later entry could serve.
  uint64_t place(double now) {
    if (!queue.empty()) {
      const uint64_t r = queue.front();
      if (flying[r]) {
        queue.pop_front();
      } else if (now - *ended_at[r] >= 10.0) {
        queue.pop_front();
        if (listed[r]) {
          // It keeps its old end stamp, so it needs no second rest when it reaches the front
          // again.
          queue.push_back(r);
        } else {
          flying[r] = true;
          ended_at[r].reset();
          ++reused;
          return r;
        }
      }
    }
    // The three vectors grow together, so the new row's number is their former size.
    ended_at.emplace_back();
    flying.push_back(true);
    listed.push_back(false);
    return flying.size() - 1;
  }
};

TEST(ProjectileRows, TenThousandTicksOfShotsFollowTheQueueRule) {
  ObjectLevel o(REUSE_SCRIPT);
  Sim sim = Sim::create(o.level(), DT);
  QueueModel model;
  // A fixed seed, so that a failure comes back at the same tick.
  std::mt19937 random(33);
  // The three lives differ, so flights end in another order than they were fired, and the queue
  // has to follow the ends.
  const char* names[] = {"Dud", "Shell", "Flare"};
  for (int t = 0; t < 10000; ++t) {
    tick(sim);
    // The model sees the end stamps the tick made at its start.
    for (uint64_t r = 0; r < model.flying.size(); ++r) {
      const Projectile& p = sim.projectiles[ProjectileRow(r)];
      // Only rows that have newly ended pass: a row already queued is no longer flying in the
      // model. They are visited by rising row number, which sets the queue's order for flights
      // that end in the same tick.
      if (model.flying[r] && p.ended_at) {
        ASSERT_NE(p.state, ProjectileState::Flying);
        model.flying[r] = false;
        model.ended_at[r] = p.ended_at;
        model.queue.push_back(r);
      }
    }
    ASSERT_EQ(sim.ended_projectiles.size(), model.queue.size()) << "tick " << t;
    // Now and then a row is listed as a placed charge, or no longer.
    if (random() % 50 == 0 && !model.flying.empty()) {
      const uint64_t r = random() % model.flying.size();
      model.listed[r] = !model.listed[r];
      // The list is rebuilt from the model's flags as a single charge, so a row that is no longer
      // listed drops out.
      sim.explosives.clear();
      PlacedCharge c{.firearm = "Mine", .limit = 64};
      for (uint64_t i = 0; i < model.listed.size(); ++i) {
        if (model.listed[i]) c.projectiles.push_back(ProjectileRow(i));
      }
      sim.explosives.push_back(c);
    }
    const int shots = static_cast<int>(random() % 4);
    for (int s = 0; s < shots; ++s) {
      const Vec3 v{static_cast<float>(random() % 600) - 300.0f, static_cast<float>(random() % 100), 0};
      const auto row = fire(sim, names[random() % 3], v);
      ASSERT_TRUE(row);
      // place() changes the model, so it must run exactly once for each shot and in the same order
      // as fire(), with the time the Sim has at that moment.
      ASSERT_EQ(row->value, model.place(sim.time)) << "tick " << t;
    }
    for (const Projectile& p : sim.projectiles) {
      if (p.state != ProjectileState::Flying) continue;
      ASSERT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z));
      ASSERT_TRUE(std::isfinite(p.velocity.x) && std::isfinite(p.velocity.y) && std::isfinite(p.velocity.z));
    }
  }
  // 0 to 3 shots a tick come to about 15,000 over the run, so most of them must land in used rows.
  EXPECT_GT(model.reused, 10000u) << "rows are reused";
  EXPECT_EQ(sim.projectiles.size(), model.flying.size());
  // Each tick compared only the length of the queue; here its order is checked as well.
  for (uint64_t i = 0; i < model.queue.size(); ++i) EXPECT_EQ(sim.ended_projectiles[i].value, model.queue[i]);
}

}  // namespace
}  // namespace sim
