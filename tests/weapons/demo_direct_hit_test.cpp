// A shell fired by one soldier of a side straight into a team-mate on the demo level: the hit the projectile step
// records on him is logged with its owner, hurts him with the hit's damage scaled by friendly fire, notes where
// it struck him, and the shell's blast spares him. It runs once the projectile step tests objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "sim/level_slots.h"
#include "support/contact_demo.h"
#include "weapons/damage.h"
#include "weapons/projectile_damage.h"
#include "world/terrain.h"

namespace sim::testing {
namespace {

class DirectHit : public ContactDemo {
 protected:
  void SetUp() override {
    ContactDemo::SetUp();
    if (HasFatalFailure()) return;
    sim_->round_running = true;
  }

  void step() { tick(*sim_); }
};

TEST_F(DirectHit, AShellIntoATeamMateIsScaledByFriendlyFireAndItsBlastSparesHim) {
  sim_->server_settings.soldier_friendly_fire = 0.5f;
  const ObjectRow shooter = soldier_of_new_player(Side::One);
  const ObjectRow mate = soldier_of_new_player(Side::One);
  ASSERT_EQ(sim_->control_objects[shooter].team, sim_->control_objects[mate].team);
  const Vec3 at = sim_->control_objects[mate].mover.body.position;
  // The shooter's request: a shell 2 m before his team-mate, flying at him level.
  sim_->control_objects[shooter].object_requests.push_back(
      ObjectRequest{.template_name = "PanzerIV_Shell",
                    .shot = firearms::Shot{.position = at + Vec3{0, 0, -2}, .frame = IDENTITY3, .velocity = {0, 0, 100}},
                    .seat = 0});
  step();
  step();
  const HitDetailEntry* on_mate = nullptr;
  for (const HitDetailEntry& e : sim_->hit_log2) {
    if (e.target == mate) on_mate = &e;
  }
  ASSERT_NE(on_mate, nullptr) << "the shell hit him";
  EXPECT_EQ(on_mate->owner, shooter);
  const HitEntry& logged = *std::find_if(sim_->hit_log.entries.begin(), sim_->hit_log.entries.end(),
                                         [mate](const HitEntry& e) { return e.hit.kind == ProjectileHitKind::Object && e.hit.row == mate; });
  const ProjectileHit& hit = logged.hit;
  const Projectile& shell = sim_->projectiles[ProjectileRow(0)];
  const damage::HitDamage d =
      damage::hit_damage(sim_->control_objects[mate].armour->values, *shell.projectile_template, *material_table(*level_),
                         shell.start_position, hit.point, hit.impact_velocity, hit.normal, hit.material);
  ASSERT_TRUE(d.counts);
  const auto direct = std::find_if(sim_->damage_log.entries.begin(), sim_->damage_log.entries.end(),
                                   [mate](const DamageEntry& e) { return e.target == mate; });
  ASSERT_NE(direct, sim_->damage_log.entries.end());
  EXPECT_EQ(direct->cause, damage::CAUSE_PROJECTILE);
  EXPECT_EQ(direct->source, shooter);
  EXPECT_FLOAT_EQ(direct->amount, d.amount * 0.5f);
  for (const DamageEntry& e : sim_->damage_log.entries) {
    EXPECT_FALSE(e.target == mate && e.cause == damage::CAUSE_SPLASH) << "the blast spares the one it hit";
  }
  const SoldierAnim& s = *sim_->control_objects[mate].soldier_anim;
  if (hit.part) {
    EXPECT_EQ(s.last_hit_direction, hit.normal);
    const auto head = s.skeleton->file->bone_index("Bip01 Head");
    EXPECT_EQ(s.last_hit_kind, head && *hit.part == *head ? HIT_HEAD : HIT_BODY);
  }
}

}  // namespace
}  // namespace sim::testing
