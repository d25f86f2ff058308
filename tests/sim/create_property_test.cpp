// Template property access: words parsed into property values, the lookup with and without "set", the
// three- and four-component readers, "/"-vectors and the CRD_ random-value texts.
#include "sim/create/property_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace create {
namespace {

using Words = std::vector<std::string>;

// One word is first read strictly as a number. If that fails it is split at "/", and each part
// gives the number it begins with, so "1.5cm/2" is the vector 1.5, 2 although "1.5cm" alone stays
// a text. An empty part, as in "1//2" or "7/", makes the whole word a text. Several words become a
// list without being parsed, and no words give an empty list.
TEST(PropertyValue, WordsBecomeNumbersVectorsTextsOrLists) {
  struct Case {
    Words words;
    PropertyValue expected;
  } cases[] = {
      {{"0.5"}, Number{0.5}},
      {{"1e3"}, Number{1000}},
      {{"-.5"}, Number{-0.5}},
      {{"1e"}, Text{"1e"}},
      {{"1e/2"}, Vector{{1, 2}}},
      {{"1/2/3"}, Vector{{1, 2, 3}}},
      {{"1.5cm/2"}, Vector{{1.5, 2}}},
      {{" 1 / 2 "}, Vector{{1, 2}}},
      {{"1.5cm"}, Text{"1.5cm"}},
      {{"1//2"}, Text{"1//2"}},
      {{"7/"}, Text{"7/"}},
      {{"/7"}, Text{"/7"}},
      {{" 1"}, Text{" 1"}},  // a single value is read strictly: no blanks
      {{"Tank"}, Text{"Tank"}},
      {{"1", "2", "3"}, List{{"1", "2", "3"}}},
      {{}, List{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(property_value(c.words), c.expected) << (c.words.empty() ? "(none)" : c.words[0]);
  }
  // Fixes the order of the variant's alternatives, with Number first and List fourth, for code
  // that goes by the index.
  EXPECT_EQ(property_value(Words{"7"}).index(), 0u);
  EXPECT_EQ(property_value(Words{"a", "b"}).index(), 3u);
}

// Kept out of the table above because NaN is not equal to itself, so comparing with an expected
// value would fail.
TEST(PropertyValue, NotANumberIsANumber) {
  auto v = property_value(Words{"NaN"});
  ASSERT_TRUE(std::holds_alternative<Number>(v));
  EXPECT_TRUE(std::isnan(std::get<Number>(v).value));
}

// The exact name wins over the variants, so "foo" gives 1 and not the 2 of "setfoo". "SETARMOR"
// finds neither "setarmor" nor "setsetarmor" and ends at "armor". "set" reaches "setset" before
// the empty name is tried.
TEST(FindProperty, TriesTheNameThenSetNameThenTheNameWithoutSet) {
  TemplateNode node;
  // The keys are stored in lower case; only the name asked for is folded.
  node.properties.emplace("setmass", Number{5});
  node.properties.emplace("armor", Number{7});
  node.properties.emplace("foo", Number{1});
  node.properties.emplace("setfoo", Number{2});
  node.properties.emplace("setset", Number{3});
  node.properties.emplace("", Number{4});

  struct Case {
    const char* name;
    std::optional<double> expected;
  } cases[] = {
      {"Mass", 5},        {"setMass", 5},  {"SETARMOR", 7}, {"armor", 7},     {"foo", 1},
      {"setfoo", 2},      {"set", 3},      {"speed", {}},   {"setspeed", {}}, {"se", {}},
  };
  for (const Case& c : cases) {
    const PropertyValue* v = find_property(node, c.name);
    if (!c.expected) {
      EXPECT_EQ(v, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_EQ(std::get<Number>(*v).value, *c.expected) << c.name;
  }
  // "set" finds the empty name once "setset" is gone.
  node.properties.erase("setset");
  ASSERT_NE(find_property(node, "set"), nullptr);
  EXPECT_EQ(std::get<Number>(*find_property(node, "set")).value, 4);
  EXPECT_EQ(find_property(TemplateNode{}, "mass"), nullptr);
}

// A fault costs only its own component, never the whole vector. Words are read strictly apart from
// blanks, so " 2 " is 2 but "1m" is 0, and surplus words are ignored.
TEST(VectorArgs, EachMissingOrBadWordGivesZeroForItsComponent) {
  Words w{"1", "x", "3"};
  EXPECT_EQ(read_vec3_arg(w), (base::Vec3f{1, 0, 3}));
  EXPECT_EQ(read_vec3_arg(std::nullopt), (base::Vec3f{0, 0, 0}));
  Words two{" 2 ", "5"};
  EXPECT_EQ(read_vec3_arg(two), (base::Vec3f{2, 5, 0}));
  Words five{"1", "2", "3", "4", "5"};
  EXPECT_EQ(read_vec4_arg(five), (std::array<float, 4>{1, 2, 3, 4}));
  EXPECT_EQ(read_vec4_arg(Words{"1m"}), (std::array<float, 4>{0, 0, 0, 0}));
}

// Here a fault rejects the whole vector instead of giving zeros. Only the first word counts, and a
// part may have trailing text: "3abc" is 3, but "x" begins with no number.
TEST(NodeVector, ExactlyThreeLenientPartsOfTheFirstWord) {
  struct Case {
    Words words;
    std::optional<base::Vec3d> expected;
  } cases[] = {
      {{"1/2/3"}, base::Vec3d{1, 2, 3}},
      {{" 4 / 5 / 6 ", "junk"}, base::Vec3d{4, 5, 6}},
      {{"1/2/3abc"}, base::Vec3d{1, 2, 3}},
      {{"1/2"}, std::nullopt},
      {{"1/2/3/4"}, std::nullopt},
      {{"1/x/3"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_node_vector(c.words), c.expected);
    // The check and the reader must agree on each input, so that an entry which passes the check
    // can also be read.
    EXPECT_EQ(is_vec3_entry(c.words), c.expected.has_value());
  }
}

// The kind ignores case and blanks but needs its CRD_ prefix; without a known kind there is no
// value. Missing or unreadable numbers become 0, and the last part is a flag that any number other
// than zero sets, so -1 is true and 0.0 is false.
TEST(RandomValues, KindAndNumbersOfAFirearmsText) {
  struct Case {
    const char* word;
    std::optional<RandomValue> expected;
  } cases[] = {
      {"crd_uniform/1/5/1", RandomValue{RandomKind::Uniform, 1, 5, true}},
      {"CRD_UNIFORM/1", RandomValue{RandomKind::Uniform, 1, 0, false}},
      {"CRD_UNIFORM", RandomValue{RandomKind::Uniform, 0, 0, false}},
      {" CRD_Normal / 2 / x / 0", RandomValue{RandomKind::Normal, 2, 0, false}},
      {"CRD_EXPONENTIAL/1/2/-1", RandomValue{RandomKind::Exponential, 1, 2, true}},
      {"CRD_NONE/3/4/0.0", RandomValue{RandomKind::None, 3, 4, false}},
      {"UNIFORM/1/5", std::nullopt},
      {"", std::nullopt},
      {"/1/2", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(read_random_value(c.word), c.expected) << c.word;
}

// The numbers are read strictly, so "2m" gives 0 here, where a "/"-vector would take the 2.
TEST(RandomValues, ProjectilesReadTwoNumbersAndIgnoreTheRest) {
  EXPECT_EQ(read_projectile_values("CRD_NONE/2/3/4"), (ProjectileValues{RandomKind::None, 2, 3}));
  EXPECT_EQ(read_projectile_values("crd_normal/2"), (ProjectileValues{RandomKind::Normal, 2, 0}));
  EXPECT_EQ(read_projectile_values("CRD_NORMAL/2m/3"), (ProjectileValues{RandomKind::Normal, 0, 3}));
  EXPECT_EQ(read_projectile_values("normal/2/3"), std::nullopt);
}

// The splitter keeps its place between calls. An empty part is returned as an empty text, which
// differs from the nullopt after the last part.
TEST(RandomValues, RunningSplitGivesEachPartThenNothing) {
  SlashParts parts("a//b");
  EXPECT_EQ(parts.next(), "a");
  EXPECT_EQ(parts.next(), "");
  EXPECT_EQ(parts.next(), "b");
  EXPECT_EQ(parts.next(), std::nullopt);
  SlashParts numbers(" 1.5 /x");
  EXPECT_EQ(next_part_f32(numbers), 1.5f);
  EXPECT_EQ(next_part_f32(numbers), 0.0f);
  // The parts have run out by now, which gives 0 just like the unreadable "x" before it; a caller
  // that must tell them apart has to use next() itself.
  EXPECT_EQ(next_part_f32(numbers), 0.0f);
}

}  // namespace
}  // namespace create
