// Through the tick on the demo level: the tank's shells, asked for on the tank's request list as its gun asks for
// them, land beside a jeep with two riders. The first leaves it burning; the second destroys it: its riders die
// with it, it explodes, and its wreck goes once its time to live has run out.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <variant>

#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_armour.h"
#include "gamemaker/demo_vehicles.h"
#include "sim/create/object_factory.h"
#include "support/contact_demo.h"
#include "weapons/damage.h"
#include "weapons/projectile_damage.h"
#include "world/terrain.h"

namespace sim::testing {
namespace {

// On the flat plain south of the barbed wire.
constexpr float JEEP_X = 1180;
constexpr float JEEP_Z = 860;

class ShelledJeep : public ContactDemo {
 protected:
  void SetUp() override {
    ContactDemo::SetUp();
    if (HasFatalFailure()) return;
    sim_->round_running = true;
  }

  void step() { tick(*sim_); }

  // The tank's gun asks for a shell falling straight down 3 m beside the jeep, where it lands in the next tick.
  void shell_beside(ObjectRow tank, ObjectRow jeep) {
    const Vec3 at = sim_->control_objects[jeep].mover.body.position + Vec3{3, 4, 0};
    sim_->control_objects[tank].object_requests.push_back(
        ObjectRequest{.template_name = "PanzerIV_Shell",
                      .shot = firearms::Shot{.position = at, .frame = IDENTITY3, .velocity = {0, -100, 0}},
                      .seat = 0});
    const size_t blasts = sim_->blast_log.entries.size();
    for (int i = 0; i < 5 && sim_->blast_log.entries.size() == blasts; ++i) step();
    ASSERT_GT(sim_->blast_log.entries.size(), blasts) << "the shell exploded where it landed";
    step();  // the tick applies the queued splash
  }
};

TEST_F(ShelledJeep, AShellLeavesTheJeepBurningASecondDestroysItItsRidersDieAndItsWreckGoes) {
  const float ground = static_cast<float>(terrain::height_at(level_->world, JEEP_X, JEEP_Z)->height_m);
  const ObjectRow tank = make(gamemaker::DEMO_TANK, Vec3{JEEP_X - 60, ground + 0.5f, JEEP_Z});
  const ObjectRow jeep = make(gamemaker::DEMO_JEEP, Vec3{JEEP_X, ground + 0.5f, JEEP_Z});
  const ObjectRow driver = soldier_of_new_player(Side::One);
  const ObjectRow passenger = soldier_of_new_player(Side::One);
  entry::enter_seat(*sim_, driver, jeep, 0);
  entry::enter_seat(*sim_, passenger, jeep, 1);
  ASSERT_EQ(sim_->control_objects[jeep].occupants.size(), 2u);
  for (int i = 0; i < 30; ++i) step();  // the jeep comes to rest on the ground
  const Armour& a = *sim_->control_objects[jeep].armour;
  ASSERT_FALSE(a.critical);

  shell_beside(tank, jeep);
  ASSERT_FALSE(a.destroyed);
  EXPECT_TRUE(a.critical) << "at " << a.hit_points << " of 100, its critical line 20";
  const DamageEntry& splash = *std::find_if(sim_->damage_log.entries.begin(), sim_->damage_log.entries.end(),
                                            [jeep](const DamageEntry& e) { return e.target == jeep; });
  EXPECT_EQ(splash.cause, damage::CAUSE_SPLASH);
  EXPECT_EQ(splash.source, tank) << "the shell's owner";
  // Burning: 2 hit points a second while critical.
  const float burning = a.hit_points;
  for (int i = 0; i < 31; ++i) step();
  EXPECT_NEAR(a.hit_points, burning - 2, 1e-3);
  EXPECT_EQ(sim_->damage_log.entries.back().cause, damage::CAUSE_CRITICAL);
  for (const ObjectRow r : {driver, passenger}) {
    EXPECT_FALSE(sim_->control_objects[r].armour->destroyed) << "the riders outlive the first shell";
  }

  const size_t blasts_before = sim_->blast_log.entries.size();
  shell_beside(tank, jeep);
  ASSERT_TRUE(a.destroyed);
  std::set<uint64_t> died_riding;
  for (const DamageEntry& e : sim_->damage_log.entries) {
    if (e.cause == damage::CAUSE_RIDER) {
      died_riding.insert(e.target.value);
      EXPECT_EQ(e.change, damage::CHANGE_DESTROYED);
      EXPECT_FLOAT_EQ(e.amount, damage::RIDER_DAMAGE);
    }
    EXPECT_NE(e.cause, damage::CAUSE_KICKBACK);
  }
  EXPECT_EQ(died_riding, (std::set<uint64_t>{driver.value, passenger.value}));
  for (const ObjectRow r : {driver, passenger}) {
    EXPECT_TRUE(sim_->control_objects[r].removed);
    EXPECT_TRUE(sim_->control_objects[r].soldier_anim->dead) << "his death is played";
  }
  // The shell's blast and then the jeep's own: radius 6, damage 40.
  bool own = false;
  for (size_t i = blasts_before; i < sim_->blast_log.entries.size(); ++i) {
    const Explosion& e = sim_->blast_log.entries[i].explosion;
    own = own || (e.radius == 6 && e.damage == 40 && e.material == 61);
  }
  EXPECT_TRUE(own) << "the jeep exploded";

  int ticks = 0;
  while (!sim_->control_objects[jeep].removed && ticks < 700) {
    step();
    ticks += 1;
  }
  EXPECT_TRUE(sim_->control_objects[jeep].removed);
  EXPECT_NEAR(ticks, 20 * 30, 3) << "its wreck stays its 20 s";
}

}  // namespace
}  // namespace sim::testing
