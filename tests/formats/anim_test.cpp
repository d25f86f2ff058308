// Skeleton and animation files: the layouts byte by byte, names that end early or are not UTF-8, the checks that
// refuse a damaged file with its position, and the run decoding of channels, checked against literal words and
// against the game maker's packer.
#include "formats/animation.h"
#include "formats/skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "gamemaker/anim_writer.h"
#include "gamemaker/soldier_anims.h"

namespace {

using Kind = anim::Error::Kind;

void name(base::ByteWriter& w, std::string_view bytes) {
  w.u16(static_cast<uint16_t>(bytes.size()));
  w.bytes(bytes);
}

// A skeleton of (name field, parent) bones with rest transform m_i = 100 * bone + i.
std::vector<uint8_t> ske(std::initializer_list<std::pair<std::string_view, int16_t>> bones, uint32_t version = 1) {
  base::ByteWriter w;
  w.u32(version);
  w.u32(static_cast<uint32_t>(bones.size()));
  int b = 0;
  for (auto [n, parent] : bones) {
    name(w, n);
    w.i16(parent);
    for (int i = 0; i < 12; ++i) w.f32(static_cast<float>(100 * b + i));
    ++b;
  }
  return w.take();
}

// An animation of one bone with the given seven channels; `header` overrides the total-words field.
std::vector<uint8_t> baf(const std::vector<std::vector<uint16_t>>& channels, uint8_t precision = 15,
                         std::optional<uint16_t> header = std::nullopt, uint32_t version = 3) {
  base::ByteWriter w;
  w.u32(version);
  w.u16(1);
  name(w, "Bip01 Head");
  w.u32(4);
  w.u8(precision);
  if (channels.size() != 7) ADD_FAILURE() << channels.size() << " channels";
  uint16_t total = 0;
  for (const auto& c : channels) total = static_cast<uint16_t>(total + c.size());
  w.u16(header.value_or(total));
  for (const auto& c : channels) {
    w.u16(static_cast<uint16_t>(c.size()));
    for (uint16_t v : c) w.u16(v);
  }
  return w.take();
}

anim::Animation one_channel(std::vector<uint16_t> words, uint8_t precision = 0) {
  auto a = anim::read_baf(baf({words, {}, {}, {}, {}, {}, {}}, precision));
  EXPECT_TRUE(a) << a.error().text();
  return a.value_or(anim::Animation{});
}

TEST(Skeleton, BonesNamesParentsAndRestTransforms) {
  auto s = anim::read_ske(ske({{"Bip01", -1}, {std::string_view("Bip01\0xy", 8), 0}, {"Bip01 Head", 0}}));
  ASSERT_TRUE(s) << s.error().text();
  ASSERT_EQ(s->bones.size(), 3u);
  EXPECT_EQ(s->bones[0].name, "Bip01");
  EXPECT_FALSE(s->bones[0].parent);
  EXPECT_EQ(s->bones[1].name, "Bip01");  // the bytes after the zero byte are not part of the name
  EXPECT_EQ(s->bones[1].parent, 0u);
  // Rows (m0 m1 m2), (m4 m5 m6), (m8 m9 m10); position (m3 m7 m11).
  const auto& head = s->bones[2];
  EXPECT_EQ(head.rest_rows[0], (base::Vec3f{200, 201, 202}));
  EXPECT_EQ(head.rest_rows[1], (base::Vec3f{204, 205, 206}));
  EXPECT_EQ(head.rest_rows[2], (base::Vec3f{208, 209, 210}));
  EXPECT_EQ(head.rest_position, (base::Vec3f{203, 207, 211}));
}

TEST(Skeleton, ParentsAsStoredAndNamesNotUtf8) {
  // The first bone naming itself as parent, a parent past the list and the largest parent are all kept.
  auto s = anim::read_ske(ske({{"A", 0}, {"B\xff\xfe", 7}, {"C", 32767}, {"D", -32768}}));
  ASSERT_TRUE(s) << s.error().text();
  EXPECT_EQ(s->bones[0].parent, 0u);
  EXPECT_EQ(s->bones[1].parent, 7u);
  EXPECT_EQ(s->bones[1].name, "B\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(s->bones[2].parent, 32767u);
  EXPECT_FALSE(s->bones[3].parent);
}

TEST(Skeleton, BoneIndexIgnoresAsciiCaseOnly) {
  auto s = anim::read_ske(ske({{"Bip01", -1}, {"Bip01 Head", 0}, {"Bip01 Head", 0}, {"\xC3\x84rm", 0}}));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->bone_index("bip01 head"), 1u);  // the first of two equal names
  EXPECT_EQ(s->bone_index("BIP01"), 0u);
  EXPECT_FALSE(s->bone_index("Bip01 Hea"));
  EXPECT_FALSE(s->bone_index("Bip01 Head "));
  EXPECT_EQ(s->bone_index("\xC3\x84RM"), 3u);
  EXPECT_FALSE(s->bone_index("\xC3\xA4rm"));  // Ä and ä differ outside ASCII
  EXPECT_FALSE(anim::SkeletonFile{}.bone_index("Bip01"));
}

TEST(Animation, LayoutAndChannels) {
  auto a = anim::read_baf(baf({{1, 2}, {3}, {}, {4, 5, 6}, {}, {}, {7}}, 12));
  ASSERT_TRUE(a) << a.error().text();
  EXPECT_EQ(a->bone_names, std::vector<std::string>{"Bip01 Head"});
  EXPECT_EQ(a->frame_count, 4u);
  EXPECT_EQ(a->precision, 12u);
  ASSERT_EQ(a->bones.size(), 1u);
  EXPECT_EQ(a->bones[0][0], (anim::Channel{1, 2}));
  EXPECT_EQ(a->bones[0][3], (anim::Channel{4, 5, 6}));
  EXPECT_TRUE(a->bones[0][4].empty());
  EXPECT_EQ(a->bones[0][6], (anim::Channel{7}));
}

TEST(Animation, RunsDecodeFrameByFrame) {
  // Precision 0 would scale by infinity; compare raw words with precision 15 and its exact scale instead.
  const float scale = 1.0f / 32767.0f;
  struct Case {
    const char* what;
    std::vector<uint16_t> words;
    std::vector<float> raw;  // expected raw values for frames 0, 1, ...
  };
  for (const auto& c : std::vector<Case>{
           {"per-frame run then a constant run", {0x0302, 5, 6, 0x0081, 7}, {5, 6, 7}},
           {"last per-frame run counts on past its end", {0x0002, 5, 6}, {5, 6, 5, 6, 0}},
           {"a constant last run stands for every later frame", {0x0083, 9}, {9, 9, 9, 9, 9, 9}},
           {"empty channel", {}, {0, 0, 0}},
           {"distance past the end", {0x0901, 4, 1, 2}, {4, 0, 0}},
           {"a run of no frames stops the walk", {0x0201, 3, 0x0080, 8}, {3, 8, 8}},
           {"a header without a value", {0x0081}, {0, 0}},
           {"negative words", {0x0082, 0x8001}, {-32767, -32767}},
       }) {
    auto a = one_channel(c.words, 15);
    for (uint32_t f = 0; f < c.raw.size(); ++f) {
      EXPECT_EQ(a.channel_value(0, f, 0), c.raw[f] * scale) << c.what << ", frame " << f;
    }
  }
}

TEST(Animation, PrecisionScalesValues) {
  EXPECT_EQ(one_channel({0x0081, 32767}, 15).channel_value(0, 0, 0), 1.0f);
  EXPECT_EQ(one_channel({0x0081, static_cast<uint16_t>(-32767)}, 15).channel_value(0, 0, 0), -1.0f);
  EXPECT_EQ(one_channel({0x0081, 3}, 2).channel_value(0, 0, 0), 1.0f);        // scale 1/3
  EXPECT_EQ(one_channel({0x0081, 1}, 33).channel_value(0, 0, 0), 1.0f);       // 33 mod 32 = 1: scale 1
  EXPECT_TRUE(std::isinf(one_channel({0x0081, 1}, 0).channel_value(0, 0, 0)));  // read, not refused
}

TEST(Animation, PackedChannelsRoundTrip) {
  std::mt19937 rng(1942);
  for (int round = 0; round < 50; ++round) {
    uint32_t frames = 1 + rng() % 300;
    gamemaker::BafBoneSpec bone{.name_field = "Bip01 Spine"};
    for (auto& channel : bone.frames) {
      if (rng() % 4 == 0) continue;  // an empty channel
      int16_t v = static_cast<int16_t>(rng());
      for (uint32_t f = 0; f < frames; ++f) {
        if (rng() % 3 == 0) v = static_cast<int16_t>(rng() % 5 == 0 ? rng() : v + rng() % 7);  // runs of equals
        channel.push_back(v);
      }
    }
    std::vector<gamemaker::BafBoneSpec> bones{bone};
    auto a = anim::read_baf(gamemaker::baf_bytes(frames, 15, bones));
    ASSERT_TRUE(a) << a.error().text();
    for (uint32_t c = 0; c < 7; ++c) {
      for (uint32_t f = 0; f < frames; ++f) {
        float want = bone.frames[c].empty() ? 0.0f : static_cast<float>(bone.frames[c][f]) * (1.0f / 32767.0f);
        ASSERT_EQ(a->channel_value(0, f, c), want) << "round " << round << " channel " << c << " frame " << f;
      }
    }
  }
}

TEST(AnimFiles, DamagedFilesAreRefusedWithTheirReason) {
  auto with_extra = [](std::vector<uint8_t> bytes) {
    bytes.push_back(0);
    return bytes;
  };
  base::ByteWriter lying;
  lying.u32(1);
  lying.u32(0xFFFFFFFF);  // a bone count no file could hold
  struct Case {
    const char* what;
    bool skeleton;
    std::vector<uint8_t> bytes;
    const char* text;
  };
  for (const auto& c : std::vector<Case>{
           {"ske version 2", true, ske({}, 2), "ske version 2"},
           {"ske one byte too many", true, with_extra(ske({{"A", -1}})), "1 bytes left"},
           {"ske lying bone count", true, lying.take(), "truncated at 8 (+2)"},
           {"baf version 1", false, baf({{}, {}, {}, {}, {}, {}, {}}, 15, std::nullopt, 1), "baf version 1"},
           {"baf one byte too many", false, with_extra(baf({{1}, {}, {}, {}, {}, {}, {}})), "1 bytes left"},
           {"word sum", false, baf({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0}, {0, 0}, {0, 0}}, 15, 19),
            "bone channels 18 words, header 19"},
       }) {
    auto error = c.skeleton ? anim::read_ske(c.bytes).error() : anim::read_baf(c.bytes).error();
    EXPECT_EQ(error.text(), c.text) << c.what;
  }
}

// Cutting a valid file anywhere gives a truncation error at the field that no longer fits.
TEST(AnimFiles, EveryTruncationIsRefused) {
  auto skeleton = gamemaker::demo_skeleton_bytes();
  auto animation = gamemaker::demo_run_bytes();
  ASSERT_TRUE(anim::read_ske(skeleton));
  ASSERT_TRUE(anim::read_baf(animation));
  for (const auto* file : {&skeleton, &animation}) {
    for (size_t n = 0; n < file->size(); ++n) {
      std::span<const uint8_t> cut(file->data(), n);
      auto error = file == &skeleton ? anim::read_ske(cut).error() : anim::read_baf(cut).error();
      ASSERT_EQ(error.kind, Kind::Truncated) << n << ": " << error.text();
      EXPECT_LE(error.pos, n);
      EXPECT_GT(error.pos + error.need, n);
      EXPECT_EQ(error.text(), "truncated at " + std::to_string(error.pos) + " (+" + std::to_string(error.need) + ")");
    }
  }
}

TEST(AnimFiles, TruncationNamesTheFieldThatDidNotFit) {
  auto full = ske({{"Bip01", -1}});  // version, count, name length 5 at 8, name at 10, parent at 15, floats at 17
  struct Case {
    size_t cut;
    const char* text;
  };
  for (const auto& c : std::vector<Case>{{3, "truncated at 0 (+4)"}, {7, "truncated at 4 (+4)"},
                                         {9, "truncated at 8 (+2)"}, {12, "truncated at 10 (+5)"},
                                         {16, "truncated at 15 (+2)"}, {20, "truncated at 17 (+4)"},
                                         {64, "truncated at 61 (+4)"}}) {
    EXPECT_EQ(anim::read_ske(std::span(full.data(), c.cut)).error().text(), c.text) << c.cut;
  }
  // The precision byte: version 4, count 2, name 2 + 10, frames 4, then 1 byte at 22.
  auto b = baf({{}, {}, {}, {}, {}, {}, {}});
  EXPECT_EQ(anim::read_baf(std::span(b.data(), 22)).error().text(), "truncated at 22 (+1)");
  // A channel's words are read one by one: precision at 22, header at 23, word count at 25, words at 27 and 29,
  // so a cut one byte into the second word names that word, not the channel's whole block at 27.
  auto words = baf({{1, 2, 3}, {}, {}, {}, {}, {}, {}});
  EXPECT_EQ(anim::read_baf(std::span(words.data(), 30)).error().text(), "truncated at 29 (+2)");
  EXPECT_EQ(anim::read_baf(std::span(words.data(), 27)).error().text(), "truncated at 27 (+2)");
}

TEST(AnimFiles, DemoSoldierSkeletonAndRun) {
  auto s = anim::read_ske(gamemaker::demo_skeleton_bytes());
  ASSERT_TRUE(s) << s.error().text();
  ASSERT_EQ(s->bones.size(), gamemaker::DEMO_SKELETON_BONES);
  EXPECT_EQ(s->bone_index("bip01 head"), gamemaker::DEMO_HEAD_BONE);
  for (const auto& bone : s->bones) {
    EXPECT_EQ(bone.name.find('\0'), std::string::npos);
    if (bone.parent) {
      EXPECT_LT(*bone.parent, s->bones.size()) << bone.name;
    }
  }
  auto a = anim::read_baf(gamemaker::demo_run_bytes());
  ASSERT_TRUE(a) << a.error().text();
  EXPECT_EQ(a->frame_count, gamemaker::DEMO_RUN_FRAMES);
  // Every animated bone is a bone of the skeleton, and its rotation is a unit quaternion at every frame.
  for (size_t b = 0; b < a->bone_names.size(); ++b) {
    ASSERT_TRUE(s->bone_index(a->bone_names[b])) << a->bone_names[b];
    for (uint32_t f = 0; f < a->frame_count; ++f) {
      float x = a->channel_value(b, f, 0), y = a->channel_value(b, f, 1), z = a->channel_value(b, f, 2),
            w = a->channel_value(b, f, 3);
      EXPECT_NEAR(x * x + y * y + z * z + w * w, 1.0f, 1e-3f) << a->bone_names[b] << " frame " << f;
    }
  }
}

}  // namespace
