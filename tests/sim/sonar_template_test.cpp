// The sonar or radar of a vehicle found in template trees made by running script text: the first SonarObject
// depth first, its place in the vehicle's frame, its defaults and its flag words.
#include "sim/create/sonar_template.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/create/object_template.h"
#include "support/template_fixture.h"

namespace {

using sim_test::run_script;

// Runs the script and searches the tree under "Boat", starting from a default transform, so
// positions come out in the vehicle's own frame. A missing tree throws, so a broken script is not
// mistaken for a vehicle without a sonar.
std::optional<sim::SonarTemplate> sonar_of(const std::string& script) {
  auto registry = run_script(script);
  auto tree = create::read_object_template(registry, "Boat");
  if (!tree) throw std::runtime_error("no tree");
  return create::find_sonar(*tree, create::Transform{});
}

TEST(SonarTemplate, TheFirstSonarDepthFirstWinsNestedSeatsIncluded) {
  auto sonar = sonar_of(
      "ObjectTemplate.create PlayerControlObject Boat\r\n"
      "ObjectTemplate.addTemplate Turret\r\n"
      "ObjectTemplate.setPosition 1/0/0\r\n"
      "ObjectTemplate.setRotation 90/0/0\r\n"
      "ObjectTemplate.addTemplate MastSonar\r\n"
      "ObjectTemplate.create PlayerControlObject Turret\r\n"
      "ObjectTemplate.addTemplate TurretSonar\r\n"
      "ObjectTemplate.setPosition 0/0/2\r\n"
      "ObjectTemplate.create SonarObject TurretSonar\r\n"
      "ObjectTemplate.detectionRadius 120\r\n"
      "ObjectTemplate.create sonarobject MastSonar\r\n");
  ASSERT_TRUE(sonar);
  // The turret is added before the mast sonar, so its whole subtree is searched first and the
  // deeper sonar wins.
  EXPECT_EQ(sonar->name, "TurretSonar");
  // The turret sits at x = 1 and is turned by 90 degrees, which swings the sonar's offset of 2
  // along z onto x: 1 + 2 = 3.
  EXPECT_NEAR(sonar->position.x, 3, 1e-6);
  EXPECT_NEAR(sonar->position.y, 0, 1e-6);
  EXPECT_NEAR(sonar->position.z, 0, 1e-6);
  EXPECT_EQ(sonar->detection_radius, 120.0f);

  EXPECT_FALSE(sonar_of("ObjectTemplate.create PlayerControlObject Boat\r\nObjectTemplate.addTemplate Mast\r\n"
                        "ObjectTemplate.create Bundle Mast\r\n"));
  // The root itself is never its own sonar.
  EXPECT_FALSE(sonar_of("ObjectTemplate.create SonarObject Boat\r\n"));
}

TEST(SonarTemplate, ValuesAndFlagWords) {
  struct Case {
    std::string lines;
    float radius;
    bool scan;
    bool radar;
  };
  // Without a valid line the radius is 50 and both flags are off. Flags accept c_TRUE, TRUE, a
  // nonzero number and even nan, but not yes, 1/0 or two words. A radius with trailing text is
  // dropped whole: 75m leaves 50, not 75.
  const Case cases[] = {
      {"ObjectTemplate.enableRadarMode c_TRUE\r\n", 50, false, true},
      {"ObjectTemplate.scanForEnemySonars yes\r\n", 50, false, false},
      {"ObjectTemplate.scanForEnemySonars 2\r\nObjectTemplate.enableRadarMode TRUE\r\n", 50, true, true},
      {"ObjectTemplate.scanForEnemySonars 0\r\nObjectTemplate.enableRadarMode 1/0\r\n", 50, false, false},
      {"ObjectTemplate.setScanForEnemySonars nan\r\nObjectTemplate.enableRadarMode true false\r\n", 50, true, false},
      {"ObjectTemplate.detectionRadius 75.5\r\n", 75.5f, false, false},
      {"ObjectTemplate.detectionRadius 75m\r\n", 50, false, false},
      {"ObjectTemplate.detectionRadius 1/2\r\n", 50, false, false},
  };
  // The lines of the case come last, because they apply to the template created just before them,
  // the sonar.
  for (const Case& c : cases) {
    auto sonar = sonar_of("ObjectTemplate.create PlayerControlObject Boat\r\nObjectTemplate.addTemplate Sonar\r\n"
                          "ObjectTemplate.create SonarObject Sonar\r\n" +
                          c.lines);
    ASSERT_TRUE(sonar) << c.lines;
    EXPECT_EQ(sonar->detection_radius, c.radius) << c.lines;
    EXPECT_EQ(sonar->scan_for_enemy_sonars, c.scan) << c.lines;
    EXPECT_EQ(sonar->radar_mode, c.radar) << c.lines;
  }
}

}  // namespace
