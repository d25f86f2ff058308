// Graphics options: setting keys from text (ranges, clamps, words, refusals), the text written back, the
// effective values with the edition's defaults and the environment, and the description line.
#include "content/graphics.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using graphics::GraphicsKey;
using graphics::GraphicsSettings;

// Joins the pairs from graphics::write into "key=value\n" lines, in the order they come. The tests
// compare this text to see what is stored: a key that is not set gives no line, so fresh settings
// give "".
std::string written(const GraphicsSettings& s) {
  std::string out;
  for (const auto& [k, v] : graphics::write(s)) out += std::string(k) + "=" + v + "\n";
  return out;
}

// Each case parses into fresh settings and compares the whole written text, so a parse that also
// set a second key would fail.
TEST(Graphics, ParseStoresWhatTheKeyAccepts) {
  struct Case {
    std::string key, value, stored;  // stored: the line written after parsing
  };
  // Numbers outside a key's range can be clamped: bloom 2 becomes 1, mip_bias -9 becomes -4,
  // view_distance 0.1 becomes 0.5. Signs and leading zeros are lost on writing, words match here
  // in mixed case, white space around a value is trimmed, and "none" and "0" are both written back
  // as off.
  const std::vector<Case> cases = {
      {"aniso", "5", "aniso=5\n"},
      {"aniso", "+65535", "aniso=65535\n"},
      {"aniso", "0", "aniso=0\n"},
      {"max_texture", "18446744073709551615", "max_texture=18446744073709551615\n"},
      {"max_texture", "007", "max_texture=7\n"},
      {"bloom", "2", "bloom=1\n"},
      {"bloom", "-0", "bloom=0\n"},
      {"mip_bias", "-9", "mip_bias=-4\n"},
      {"mip_bias", "-1", "mip_bias=-1\n"},
      {"view_distance", "0.1", "view_distance=0.5\n"},
      {"sharpen", "0.3", "sharpen=0.3\n"},
      {"sharpen", "1e-1", "sharpen=0.1\n"},
      {"render_scale", "+.75", "render_scale=0.75\n"},
      {"shadows", "YES", "shadows=1\n"},
      {"shadows", "On", "shadows=1\n"},
      {"shadows", "false", "shadows=0\n"},
      {"aa", "FXAA", "aa=fxaa\n"},
      {"aa", "none", "aa=off\n"},
      {"aa", "0", "aa=off\n"},
      {"shadow_quality", "High", "shadow_quality=high\n"},
      {"look", "wARM", "look=warm\n"},
      {"look", "  vivid \t", "look=vivid\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + "=" + c.value);
    GraphicsSettings s;
    // A refusal here ends the whole test, not just this case; the trace above names the case that
    // stopped it.
    ASSERT_TRUE(graphics::parse(s, c.key, c.value).has_value());
    EXPECT_EQ(written(s), c.stored);
  }
}

TEST(Graphics, RefusedValuesLeaveTheSettingsAsTheyWere) {
  struct Case {
    std::string key, value, error;
  };
  // Refusal differs from clamping: bloom 2 is clamped, but 1e39 is beyond what a float can hold.
  // The integers are refused one past their limits, 65535 for aniso and 2^64 - 1 for max_texture.
  // Zero is refused for max_texture though aniso takes it, and "NONE" is refused though "none" is
  // accepted. The message quotes the trimmed value, as " sepia " shows.
  const std::vector<Case> cases = {
      {"max_texture", "0", "max_texture: not a value: 0"},
      {"bloom", "nan", "bloom: not a value: nan"},
      {"bloom", "inf", "bloom: not a value: inf"},
      {"bloom", "1,5", "bloom: not a value: 1,5"},
      {"bloom", "1e39", "bloom: not a value: 1e39"},
      {"bloom", "0x1", "bloom: not a value: 0x1"},
      {"bloom", "", "bloom: not a value: "},
      {"aniso", "65536", "aniso: not a value: 65536"},
      {"aniso", "-1", "aniso: not a value: -1"},
      {"aniso", "+", "aniso: not a value: +"},
      {"aniso", "1.0", "aniso: not a value: 1.0"},
      {"max_texture", "18446744073709551616", "max_texture: not a value: 18446744073709551616"},
      {"shadows", "2", "shadows: not a value: 2"},
      {"aa", "NONE", "aa: not a value: NONE"},
      {"look", " sepia ", "look: not a value: sepia"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + "=" + c.value);
    GraphicsSettings s;
    // One key is set first so that a failed parse which cleared the settings would be noticed; on
    // empty settings it would look the same as no change.
    ASSERT_TRUE(graphics::parse(s, "sharpen", "0.5").has_value());
    GraphicsSettings before = s;
    auto r = graphics::parse(s, c.key, c.value);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(s, before);
  }
}

// Unlike values, keys must match exactly in case and spacing. The error repeats the key as given,
// so an empty key gives a message that starts with ": one of ".
TEST(Graphics, UnknownKeyListsAllKeysAndIsNotTrimmed) {
  GraphicsSettings s;
  for (std::string key : {"Bloom", " bloom", "bloom ", ""}) {
    auto r = graphics::parse(s, key, "1");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), key + ": one of " + graphics::key_list());
  }
  EXPECT_EQ(graphics::key_list().substr(0, 26), "aniso, max_texture, mip_bi");
  // 33 separators mean 34 keys, so adding or removing a key changes this number. The two iterators
  // come from separate calls, which is valid only while key_list gives access to the same string
  // each time.
  EXPECT_EQ(std::count(graphics::key_list().begin(), graphics::key_list().end(), ','), 33);
}

TEST(Graphics, DashUnsetsAndTheDefaultReturns) {
  GraphicsSettings s;
  ASSERT_TRUE(graphics::parse(s, "look", "warm"));
  // The dash is recognised after trimming and removes the stored value, so resolve falls back to
  // the edition's default.
  ASSERT_TRUE(graphics::parse(s, "look", " - "));
  EXPECT_EQ(written(s), "");
  EXPECT_EQ(graphics::resolve(graphics::Edition::Original, s)[GraphicsKey::Look], graphics::Value(graphics::Look::Neutral));
}

TEST(Graphics, WrittenLinesFollowTableOrder) {
  GraphicsSettings s;
  // Only the first element spells out std::pair: it fixes the list's element type, which the
  // braced ones then take. The keys are set in a different order from the one expected below.
  for (auto [k, v] : {std::pair{"aerial", "0.25"}, {"aniso", "8"}, {"aa", "taa"}, {"heat", "on"}}) {
    ASSERT_TRUE(graphics::parse(s, k, v));
  }
  EXPECT_EQ(written(s), "aniso=8\naa=taa\nheat=1\naerial=0.25\n");
}

// Edition words ignore case and have synonyms, but are not trimmed: a leading space gives nullopt.
TEST(Graphics, EditionWords) {
  EXPECT_EQ(graphics::parse_edition("Vanilla"), graphics::Edition::Original);
  EXPECT_EQ(graphics::parse_edition("ORIGINAL"), graphics::Edition::Original);
  EXPECT_EQ(graphics::parse_edition("mejorado"), graphics::Edition::Enhanced);
  EXPECT_EQ(graphics::parse_edition("Enhanced"), graphics::Edition::Enhanced);
  EXPECT_EQ(graphics::parse_edition(" enhanced"), std::nullopt);
  EXPECT_EQ(graphics::parse_edition(""), std::nullopt);
}

// Compared in full, so a change to a default, a label or the order must be made here too. Switches
// read on and off here, while the written settings use 1 and 0.
const std::string ENHANCED_DEFAULT =
    "enhanced (aniso 16x, textures up to 4096, mip bias -1, shadows on medium, aa smaa, sharpen 0, reflections on, "
    "coverage on, bloom 0, look neutral, vignette 0, view distance 1, motion blur 0, ssao off, contact shadows off, "
    "soft particles off, dof off, render scale 1, water fx off, dynamic lights off, oit off, lightmaps on, object "
    "shadows off, envmap on, fixed light off, grass 0.5, clouds 0.5, decals off, heat on, relief 0.5, aerial 0.5)";
// Not simply a lower set of values: object shadows and fixed light are on here and off in the
// enhanced edition.
const std::string ORIGINAL_DEFAULT =
    "original (aniso 1x, textures up to 2048, mip bias 0, shadows off medium, aa msaa, sharpen 0, reflections off, "
    "coverage off, bloom 0, look neutral, vignette 0, view distance 1, motion blur 0, ssao off, contact shadows off, "
    "soft particles off, dof off, render scale 1, water fx off, dynamic lights off, oit off, lightmaps on, object "
    "shadows on, envmap on, fixed light on, grass 0, clouds 0, decals off, heat off, relief 0, aerial 0)";

TEST(Graphics, DescribesBothEditionsWithNothingSet) {
  EXPECT_EQ(graphics::describe(graphics::resolve(graphics::Edition::Enhanced, {})), ENHANCED_DEFAULT);
  EXPECT_EQ(graphics::describe(graphics::resolve(graphics::Edition::Original, {})), ORIGINAL_DEFAULT);
}

// Rounding happens only in resolve; the stored number stays as given, so 7 is written back as 7
// but takes effect as 4.
TEST(Graphics, AnisoRoundsDownToAPowerOfTwoWhenResolved) {
  // Pairs of the value set and the effective one. Zero is raised to 1, and anything above 16 is
  // held at 16.
  const std::vector<std::pair<uint64_t, uint64_t>> cases = {{0, 1}, {1, 1}, {2, 2}, {3, 2},   {4, 4},
                                                            {7, 4}, {8, 8}, {15, 8}, {16, 16}, {65535, 16}};
  for (auto [set, eff] : cases) {
    GraphicsSettings s;
    ASSERT_TRUE(graphics::parse(s, "aniso", std::to_string(set)));
    EXPECT_EQ(graphics::resolve(graphics::Edition::Original, s)[GraphicsKey::Aniso], graphics::Value(eff)) << set;
    EXPECT_EQ(written(s), "aniso=" + std::to_string(set) + "\n");
  }
  GraphicsSettings s;
  ASSERT_TRUE(graphics::parse(s, "aniso", "5"));
  EXPECT_NE(graphics::describe(graphics::resolve(graphics::Edition::Original, s)).find("(aniso 4x,"),
            std::string::npos);
}

// An override wins over the stored value, which wins over the edition's default; the settings
// themselves stay unchanged.
TEST(Graphics, EnvironmentOverridesShowButAreNotStored) {
  GraphicsSettings s;
  ASSERT_TRUE(graphics::parse(s, "bloom", "0.8"));
  ASSERT_TRUE(graphics::parse(s, "grass", "0.2"));
  // The lower-case CORVALISK_bloom is a decoy: if it were looked up, bloom would be 1 instead of
  // 0.3.
  std::map<std::string, std::string> env = {{"CORVALISK_BLOOM", "0.3"},
                                            {"CORVALISK_GRASS", "lots"},
                                            {"CORVALISK_MAX_TEXTURE", " 1024 "},
                                            {"CORVALISK_AA", "\xff"},
                                            {"CORVALISK_bloom", "1"}};
  auto lookup = [&](std::string_view name) -> std::optional<std::string> {
    // The map has std::string keys and the default comparison, so find needs a std::string built
    // from the view.
    auto it = env.find(std::string(name));
    return it == env.end() ? std::nullopt : std::optional(it->second);
  };
  auto r = graphics::effective(graphics::Edition::Original, s, lookup);
  EXPECT_EQ(r[GraphicsKey::Bloom], graphics::Value(0.3f));
  EXPECT_EQ(r[GraphicsKey::Grass], graphics::Value(0.2f));  // an override that does not parse is ignored
  EXPECT_EQ(r[GraphicsKey::MaxTexture], graphics::Value(uint64_t{1024}));
  // The override is not a known word and aa is not stored, so the original edition's default
  // remains.
  EXPECT_EQ(r[GraphicsKey::Aa], graphics::Value(graphics::AaMode::Msaa));
  EXPECT_EQ(written(s), "bloom=0.8\ngrass=0.2\n");
}

TEST(Graphics, NumbersWriteTheShortestTextThatReadsBack) {
  // All lie within 0 to 1, so bloom's clamp cannot alter them. Values such as 1/3 have no exact
  // decimal form at this length, so the text must carry enough digits for the exact comparison
  // below.
  for (float v : {0.1f, 0.3f, 1.0f / 3.0f, 0.999999f, 0.5f, 1.0f}) {
    GraphicsSettings s;
    ASSERT_TRUE(graphics::parse(s, "bloom", graphics::value_text(graphics::Value(v))));
    EXPECT_EQ(s[GraphicsKey::Bloom], graphics::Value(v));
  }
  EXPECT_EQ(graphics::value_text(graphics::Value(-1.0f)), "-1");
  EXPECT_EQ(graphics::value_text(graphics::Value(0.5f)), "0.5");
  EXPECT_EQ(graphics::value_text(graphics::Value(0.3f)), "0.3");
}

}  // namespace
