// Firearm templates read from script text: the defaults of an empty template, each reading rule, the kinds that
// give no template, and the two mends (the magazine cap and a short "setdevmod").
#include <gtest/gtest.h>

#include <string>

#include "sim/firearms/firearm_template.h"
#include "support/script_registry.h"

namespace {

using sim::testing::registry_from;

// Each test builds a registry from a few script lines, reads the template named "Gun" out of it
// and checks the fields. The reader gives an empty optional when the registry holds no firearm of
// that name, so the kind tests look at the optional itself. Most other tests go through two
// helpers that put a create line in front, one for hand weapons and one for mounted ones, because
// some settings are read for only one of the two kinds. A value that does not read mostly leaves
// the default standing, which is why the defaults are pinned down first.
std::optional<firearms::FirearmTemplate> read(const std::string& script, const char* name = "Gun") {
  return firearms::read_template(registry_from(script), name);
}

firearms::FirearmTemplate hand(const std::string& lines) {
  // The create line makes Gun the current template, so the ObjectTemplate lines that follow apply
  // to it.
  auto t = read("ObjectTemplate.create HandFireArms Gun\r\n" + lines);
  EXPECT_TRUE(t) << lines;
  // EXPECT lets the test run on after a failed read, so an empty template is returned instead of
  // dereferencing an empty optional.
  return t.value_or(firearms::FirearmTemplate{});
}

firearms::FirearmTemplate mounted(const std::string& lines) {
  auto t = read("ObjectTemplate.create FireArms Gun\r\n" + lines);
  EXPECT_TRUE(t) << lines;
  return t.value_or(firearms::FirearmTemplate{});
}

TEST(FirearmTemplate, EmptyMountedTemplateHasTheDefaults) {
  auto t = mounted("");
  EXPECT_EQ(t.name, "Gun");
  EXPECT_EQ(t.velocity, 200.0f);
  EXPECT_EQ(t.mag_size, 30);
  EXPECT_EQ(t.mag_count, 3);
  EXPECT_EQ(t.reload_time, 1.0f);
  EXPECT_EQ(t.rate_of_fire, 10.0f);
  EXPECT_EQ(t.fire_input, 8u);
  EXPECT_EQ(t.zoom_fov, -1.0f);
  EXPECT_EQ(t.time_to_not_allow_change, -1.0f);
  EXPECT_TRUE(t.add_root_speed);
  EXPECT_FALSE(t.deviation);
  EXPECT_FALSE(t.tracer);
  // Mode 2 is the result without any recoil line; the tracer and recoil test below reaches modes 0
  // and 1 with setHasRecoilForce.
  EXPECT_EQ(t.recoil_mode, 2);
  EXPECT_EQ(t.recoil_up, create::RandomValue{});
  // The switches are joined into one check, so a failure here does not tell which of them was on.
  EXPECT_FALSE(t.fire_once || t.auto_reload || t.auto_fire || t.reload_empty_only || t.change_when_empty ||
               t.cant_select_when_empty || t.destroy_vehicle_when_empty || t.disable_when_fired ||
               t.velocity_from_heat || t.fire_in_camera_dof || t.asynchronous || t.blast_ammo_count ||
               t.alt_fire_once || t.projectile_missing);
  EXPECT_EQ(t.mag_type, 0);
  EXPECT_EQ(t.fire_delay, 0.0f);
  EXPECT_EQ(t.min_dev, 0.0f);
  EXPECT_EQ(t.cooling_per_tick, 0.0f);
  EXPECT_EQ(t.item_index, 0);
  EXPECT_EQ(t.ammo_type, 0);
  EXPECT_EQ(t.projectile_position, (base::Vec3f{0, 0, 0}));
  EXPECT_TRUE(t.positions.empty());
  EXPECT_TRUE(t.projectile_template.empty());
}

TEST(FirearmTemplate, OnlyFirearmKindsGiveATemplate) {
  EXPECT_TRUE(read("ObjectTemplate.create handfirearms Gun\n"));
  // Both the kind and the name are matched without regard to letter case.
  EXPECT_TRUE(read("ObjectTemplate.create FIREARMS gun\n", "GUN"));
  EXPECT_FALSE(read("ObjectTemplate.create Kit Gun\n"));
  EXPECT_FALSE(read("ObjectTemplate.create SimpleObject Gun\n"));
  // The kind is right here, but no template is called Gun.
  EXPECT_FALSE(read("ObjectTemplate.create FireArms Other\n"));
}

TEST(FirearmTemplate, IntegersNumbersAndSwitches) {
  struct Case {
    const char* line;
    int32_t mag_size;
    bool fire_once;
  };
  // An integer must read as a whole: "12x" and a lone "-" leave the default 30, while "+12" and
  // "-1" are taken. A switch is off for 0 and on for other text, so even "yes" turns it on.
  for (const Case& c : {Case{"ObjectTemplate.magSize 12x", 30, false}, Case{"ObjectTemplate.magSize +12", 12, false},
                        Case{"ObjectTemplate.magSize -", 30, false}, Case{"ObjectTemplate.magSize -1", -1, false},
                        Case{"ObjectTemplate.fireOnce 0", 30, false}, Case{"ObjectTemplate.fireOnce 1", 30, true},
                        Case{"ObjectTemplate.fireOnce yes", 30, true}}) {
    auto t = mounted(std::string(c.line) + "\r\n");
    EXPECT_EQ(t.mag_size, c.mag_size) << c.line;
    EXPECT_EQ(t.fire_once, c.fire_once) << c.line;
  }
  // The x after roundOfFire does not read, so rate_of_fire must still be 10 further down.
  auto t = mounted("ObjectTemplate.coolDownPerSec 3\nObjectTemplate.velocity 450.5\nObjectTemplate.roundOfFire x\n"
                   "ObjectTemplate.setAsynchronyFire 1\nObjectTemplate.blastAmmoCount 1\n"
                   "ObjectTemplate.setInputFire c_PIAltFire\n");
  // The script gives cooling per second and the template stores it per tick: 3 / 30 = 0.1 at 30
  // ticks a second.
  EXPECT_FLOAT_EQ(t.cooling_per_tick, 0.1f);
  EXPECT_EQ(t.velocity, 450.5f);
  EXPECT_EQ(t.rate_of_fire, 10.0f);
  EXPECT_TRUE(t.asynchronous);
  EXPECT_TRUE(t.blast_ammo_count);
  EXPECT_EQ(t.fire_input, 23u);
}

TEST(FirearmTemplate, VectorsAndFiringPositions) {
  struct Case {
    const char* line;
    base::Vec3f expected;
  };
  // A vector needs exactly three numbers and nothing after them; two numbers or a trailing word
  // leave the position at zero.
  for (const Case& c : {Case{"ObjectTemplate.projectilePosition 0/0.5/1.2", {0, 0.5f, 1.2f}},
                        Case{"ObjectTemplate.projectilePosition 0/0.5", {0, 0, 0}},
                        Case{"ObjectTemplate.projectilePosition 0/0.5/1.2 7", {0, 0, 0}}}) {
    EXPECT_EQ(mounted(std::string(c.line) + "\n").projectile_position, c.expected) << c.line;
  }
  // The second word of the line is an optional rotation. The middle line has only two numbers and
  // adds no entry at all.
  auto t = mounted("ObjectTemplate.addFireArmsPosition 1/0/0 0/0/90\n"
                   "ObjectTemplate.addFireArmsPosition 2/0\n"
                   "ObjectTemplate.addFireArmsPosition -1/0/0\n");
  EXPECT_EQ(t.positions, (std::vector<base::Vec3f>{{1, 0, 0}, {-1, 0, 0}}));
  // Both lists keep the same length, so index i means the same firing position in each; a line
  // without a rotation adds a zero one.
  EXPECT_EQ(t.position_rotations, (std::vector<base::Vec3f>{{0, 0, 90}, {0, 0, 0}}));
}

TEST(FirearmTemplate, TracerRecoilAndProjectile) {
  // A tracer needs both a template name and a readable interval; with either interval missing or
  // unreadable the whole tracer is left out.
  EXPECT_FALSE(mounted("ObjectTemplate.setTracerTemplate Tracer\n").tracer);
  EXPECT_FALSE(mounted("ObjectTemplate.setTracerTemplate Tracer nonsense\n").tracer);
  // Recoil force together with setGoBackOnRecoil 0 gives mode 0.
  auto t = hand("ObjectTemplate.setTracerTemplate Tracer CRD_UNIFORM/3/3/0\n"
                "ObjectTemplate.projectileTemplate Bullet\n"
                "ObjectTemplate.setHasRecoilForce 1\nObjectTemplate.setRecoilForceUp CRD_UNIFORM/0.8/1.2/0\n"
                "ObjectTemplate.setGoBackOnRecoil 0\n");
  ASSERT_TRUE(t.tracer);
  EXPECT_EQ(t.tracer->tracer_template, "Tracer");
  EXPECT_EQ(t.tracer->tracer_interval, (create::RandomValue{create::RandomKind::Uniform, 3, 3, false}));
  EXPECT_EQ(t.recoil_mode, 0);
  EXPECT_EQ(t.recoil_up, (create::RandomValue{create::RandomKind::Uniform, 0.8f, 1.2f, false}));
  EXPECT_EQ(t.projectile_template, "Bullet");
  EXPECT_TRUE(t.projectile_missing);  // no template named Bullet
  // The projectile is created as "bullet" and referred to as "Bullet", so the check for a missing
  // projectile must ignore letter case.
  auto known = read("ObjectTemplate.create Projectile bullet\nObjectTemplate.create FireArms Gun\n"
                    "ObjectTemplate.projectileTemplate Bullet\nObjectTemplate.setHasRecoilForce 1\n");
  ASSERT_TRUE(known);
  EXPECT_FALSE(known->projectile_missing);
  // Recoil force without a setGoBackOnRecoil line gives mode 1.
  EXPECT_EQ(known->recoil_mode, 1);
}

TEST(FirearmTemplate, HandDeviationOnlyForHandWeapons) {
  // A mounted weapon gets no deviation record, even when its script has a deviation line.
  EXPECT_FALSE(mounted("ObjectTemplate.setDevMod 1 1 1\n").deviation);
  auto none = hand("");
  // A hand weapon has the record even without deviation lines, with 1 for each modifier.
  ASSERT_TRUE(none.deviation);
  EXPECT_EQ(none.deviation->dev_mod, (std::array<float, 3>{1, 1, 1}));
  // In setSpeedDev the x reads as 0 and the absent fourth number is 0 as well, so 8 7 x becomes
  // {8, 7, 0, 0}.
  auto t = hand("ObjectTemplate.setTurnDev 4 3 2 1\nObjectTemplate.setSpeedDev 8 7 x\n"
                "ObjectTemplate.setMiscDev 3 2 1\nObjectTemplate.setDevMod 2\n");
  EXPECT_EQ(t.deviation->turn_dev, (std::array<float, 4>{4, 3, 2, 1}));
  EXPECT_EQ(t.deviation->speed_dev, (std::array<float, 4>{8, 7, 0, 0}));
  EXPECT_EQ(t.deviation->misc_dev, (std::array<float, 3>{3, 2, 1}));
  // A short list gives 0 for the missing stances (the spread then treats them as "no spread").
  EXPECT_EQ(t.deviation->dev_mod, (std::array<float, 3>{2, 0, 0}));
}

TEST(FirearmTemplate, MagazineCountIsCutAtTheCap) {
  auto huge = mounted("ObjectTemplate.numOfMag 2147483647\n");
  EXPECT_EQ(huge.mag_count, firearms::MAX_MAGAZINES);
  // The cut-off amount is kept beside the count, so the two add up to what the script asked for.
  EXPECT_EQ(huge.mag_count_cut, int64_t{2147483647} - firearms::MAX_MAGAZINES);
  // The cap works only from above: a negative count passes through and nothing is recorded as cut.
  auto endless = mounted("ObjectTemplate.numOfMag -1\n");
  EXPECT_EQ(endless.mag_count, -1);
  EXPECT_EQ(endless.mag_count_cut, 0);
  auto real = mounted("ObjectTemplate.numOfMag 8\n");
  EXPECT_EQ(real.mag_count, 8);
  EXPECT_EQ(real.mag_count_cut, 0);
}

}  // namespace
