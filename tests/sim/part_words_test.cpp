// The grip words and numbers of physics parts, and the template kinds that count as vehicle parts.
#include "sim/create/part_words.h"

#include <gtest/gtest.h>

#include "support/template_fixture.h"

namespace {

using sim_test::run_script;

// Words match in either letter case, and numbers must fit a byte: +255 passes, 300 and -1 do not.
// Text that cannot be read gives no value, which differs from the 0 of c_pgfnogrip. A leading
// space is enough to refuse a word.
TEST(GripFlags, WordsAndNumbers) {
  struct Case {
    std::string_view text;
    std::optional<uint8_t> want;
  };
  const Case cases[] = {
      {"c_pgfnogrip", 0},           {"C_PGFROLLGRIP", 2},      {"2", 2},
      {"c_pgfenginedummygrip", 36}, {"c_PGFStaticFriction", 128}, {"c_pgfrollgripwhenoccupied", 8},
      {"+255", 255},                {"300", std::nullopt},     {"-1", std::nullopt},
      {"+", std::nullopt},          {"-", std::nullopt},       {" c_pgfrollgrip", std::nullopt},
      {"", std::nullopt},           {"grip", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(create::grip_flags(c.text), c.want) << c.text;
}

// The kind has to match as a whole. ROTATIONALBUNDLE counts, while Bundle and FireArmsBundle do
// not, although all three share the same ending.
TEST(PartKind, PhysicsPartKindsIgnoreLetterCase) {
  auto registry = run_script(
      "ObjectTemplate.create landinggear Gear\r\n"
      "ObjectTemplate.create Bundle Box\r\n"
      "ObjectTemplate.create ROTATIONALBUNDLE Wheel\r\n"
      "ObjectTemplate.create FireArmsBundle Mount\r\n"
      "ObjectTemplate.create Wing Aileron\r\n");
  auto kind = [&](std::string_view name) { return create::is_part_kind(sim_test::object_template(registry, name)); };
  EXPECT_TRUE(kind("Gear"));
  EXPECT_FALSE(kind("Box"));
  EXPECT_TRUE(kind("Wheel"));
  EXPECT_FALSE(kind("Mount"));
  EXPECT_TRUE(kind("Aileron"));
}

}  // namespace
