// Template property readers and template classes: triples, number lists, the firearm position lists, and which
// templates become vehicles, have fixed seats, fly or sail, and wait for a soldier on their spot.
#include "sim/create/template_readers.h"

#include <gtest/gtest.h>

#include "support/script_registry.h"

namespace create {
namespace {

using sim::testing::registry_from;
using Words = std::vector<std::string>;

// The tests feed hand-built property lists and small script texts to the template readers and
// compare each answer with a fixed expectation. Script texts pass through registry_from, and the
// readers then take either a template found in the registry or the registry and a template name.
// The cases sit on the edges: duplicate and malformed properties, short triples, odd casing,
// padded values and names the registry lacks. No state is shared, as each test builds its own
// input.
TEST(ObjectVector, TakesTheLastPropertyOfTheNameEvenWhenItIsMalformed) {
  std::vector<con::Property> props = {
      {.name = "rotation", .values = {"1/2/3"}},
      {.name = "absoluteposition", .values = {" 4 / 5 / 6 "}},
      {.name = "rotation", .values = {"bad"}},
      {.name = "setrotation", .values = {}},
  };
  // The last "rotation" holds "bad", so the answer is empty. The reader does not fall back to the
  // earlier "1/2/3", which is well formed.
  EXPECT_EQ(object_vector(props, "rotation"), std::nullopt);
  EXPECT_EQ(object_vector(props, "absoluteposition"), (base::Vec3d{4, 5, 6}));
  EXPECT_EQ(object_vector(props, "setrotation"), std::nullopt);
  EXPECT_EQ(object_vector(props, "Rotation"), std::nullopt);  // compared exactly
  EXPECT_EQ(object_vector({}, "rotation"), std::nullopt);
}

TEST(ReadVec3, TriplesOrZero) {
  auto reg = registry_from(R"(ObjectTemplate.create SimpleObject T
ObjectTemplate.two 1/2
ObjectTemplate.tail 1/2/3abc
ObjectTemplate.spaced " 4 / 5 / 6 "
ObjectTemplate.setOffset 7/8/9
ObjectTemplate.none
)");
  const con::Template& t = *reg.find("objecttemplate", "T");
  struct Case {
    const char* name;
    base::Vec3f expected;
  } cases[] = {
      {"two", {0, 0, 0}},   {"tail", {1, 2, 3}},   {"spaced", {4, 5, 6}},
      {"offset", {7, 8, 9}}, {"none", {0, 0, 0}},  {"missing", {0, 0, 0}},
  };
  // Both readers must agree on every row. "1/2" has too few numbers and gives zero, "1/2/3abc"
  // still gives 1, 2, 3, and "offset" finds what the script wrote as setOffset. A missing property
  // also reads as zero, so a caller can't tell it from a real 0/0/0.
  for (const Case& c : cases) {
    EXPECT_EQ(read_vec3(t, c.name), c.expected) << c.name;
    EXPECT_EQ(read_vec3_trimmed(t, c.name), c.expected) << c.name;
  }
}

TEST(FloatList, SkipsWhatIsNoStandardNumber) {
  // "3m" is dropped whole, not read as 3, so this is stricter than read_vec3, which takes the 3
  // out of "3abc".
  EXPECT_EQ(float_list(Words{"1", "x", " 2.5 ", "3m"}), (std::vector<float>{1, 2.5f}));
  EXPECT_TRUE(float_list(Words{}).empty());
}

TEST(FirearmLists, PositionsAndTheirCompanionsKeepTheSameOrder) {
  Words a{"0/1/0", "0/90/0"}, bad{"bad"}, c{"1/1/1"}, d{"2/2/2", "no"};
  // The spans only view the word lists above, so those must outlive this vector.
  std::vector<std::span<const std::string>> settings{a, bad, c, d};
  // Each setting gives its first word as the position. A setting whose first word is malformed is
  // left out of both lists, while a missing or unreadable second word becomes zero. So c and d
  // keep their places with a zero companion, and index i means the same setting in both results.
  EXPECT_EQ(firearms::collect_values(settings), (std::vector<base::Vec3f>{{0, 1, 0}, {1, 1, 1}, {2, 2, 2}}));
  EXPECT_EQ(firearms::collect_triples(settings), (std::vector<base::Vec3f>{{0, 90, 0}, {0, 0, 0}, {0, 0, 0}}));
}

constexpr std::string_view CLASSES = R"(ObjectTemplate.create PlayerControlObject Jeep
ObjectTemplate.hasMobilePhysics " 1 "
ObjectTemplate.create PlayerControlObject Bunker
ObjectTemplate.hitpoints
ObjectTemplate.create playercontrolobject Gun
ObjectTemplate.hasMobilePhysics 0
ObjectTemplate.create PlayerControlObject Boat
ObjectTemplate.hasMobilePhysics 1
ObjectTemplate.setVehicleCategory VCSea
ObjectTemplate.create PlayerControlObject Plane
ObjectTemplate.hasMobilePhysics 1
ObjectTemplate.setVehicleCategory " Air "
ObjectTemplate.create PlayerControlObject Rocket
ObjectTemplate.setVehicleCategory VCAir
ObjectTemplate.setToolTipType Wasserfall
ObjectTemplate.create PlayerControlObject Rocket2
ObjectTemplate.setVehicleCategory Air
ObjectTemplate.setToolTipType ttWASSERFALL
ObjectTemplate.create PlayerControlObject LowerAir
ObjectTemplate.setVehicleCategory air
ObjectTemplate.create PlayerControlObject Sub
ObjectTemplate.setVehicleCategory Sea
ObjectTemplate.create SimpleObject Crate
ObjectTemplate.hasMobilePhysics 1
ObjectTemplate.hitpoints 10
ObjectTemplate.setVehicleCategory Air
ObjectTemplate.create PlayerControlObject Mobile01
ObjectTemplate.hasMobilePhysics 01
)";

TEST(TemplateClasses, ControlObjectsSeatsCategoriesAndPlayerVehicles) {
  auto reg = registry_from(CLASSES);
  struct Case {
    const char* name;
    bool control_object;
    bool fixed_seats;
    VehicleCategory category;
    bool player_vehicle;
  } cases[] = {
      {"Jeep", true, false, VehicleCategory::Ground, true},
      {"Bunker", true, true, VehicleCategory::Ground, true},
      {"Gun", true, true, VehicleCategory::Ground, true},
      {"Boat", true, false, VehicleCategory::Sea, false},
      {"Plane", true, false, VehicleCategory::Air, true},
      {"Rocket", true, true, VehicleCategory::Air, false},
      {"Rocket2", true, true, VehicleCategory::Air, false},
      {"LowerAir", true, true, VehicleCategory::Ground, true},
      {"Sub", true, true, VehicleCategory::Sea, false},
      {"Crate", false, false, VehicleCategory::Air, false},
      {"Mobile01", true, true, VehicleCategory::Ground, true},
      {"Missing", false, false, VehicleCategory::Ground, false},
  };
  // The category is read whatever the class is, so Crate is Air without being a control object.
  // Lower-case "air" and an unknown template both fall back to Ground, but only the former is a
  // player vehicle. "01" does not count as mobile physics, whereas a padded " 1 " does.
  for (const Case& c : cases) {
    EXPECT_EQ(becomes_control_object(reg, c.name), c.control_object) << c.name;
    EXPECT_EQ(has_fixed_seats(reg, c.name), c.fixed_seats) << c.name;
    EXPECT_EQ(vehicle_category(reg, c.name), c.category) << c.name;
    EXPECT_EQ(is_player_vehicle(reg, c.name), c.player_vehicle) << c.name;
  }
}

}  // namespace
}  // namespace create
