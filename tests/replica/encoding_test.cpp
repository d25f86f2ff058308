// The variable-width form byte by byte: unsigned and zigzag integers at their thresholds, packed id sets, the
// sparse vector list, object change masks, the smallest payload; and the decoder's refusals of payloads that are
// cut short, malformed or that name rows outside their counts.
#include "replica/encoding.h"

#include <gtest/gtest.h>

#include <random>

#include "replica/wire_form_internal.h"
#include "replica_gen.h"

namespace replica {
namespace {

using Bytes = std::vector<uint8_t>;

using testing::bytes_of;

// Hands the caller a writer over a 256-byte buffer and returns only the bytes it wrote. The writer
// fills storage it does not own, so the length comes from what it reports as left: after a
// three-byte value left() is 253 and the result is cut to 3. A form longer than 256 bytes fails
// the ok() check.
template <class Put>
Bytes written(Put put) {
  Bytes out(256);
  wire::Writer writer(out);
  put(writer);
  EXPECT_TRUE(writer.ok());
  out.resize(out.size() - writer.left());
  return out;
}

TEST(WireForm, UnsignedAndSignedIntegersAtTheirThresholds) {
  struct Case {
    uint64_t value;
    Bytes bytes;
  };
  // Values up to 250 are their own single byte; the leads 0xFB, 0xFC and 0xFD announce two, four
  // or eight little-endian bytes. So 251 already needs the longer form, as its own byte is a lead,
  // and 300 = 0x012C becomes FB 2C 01.
  const Case unsigned_cases[] = {
      {0, {0x00}},
      {250, {0xFA}},
      {251, {0xFB, 0xFB, 0x00}},
      {300, {0xFB, 0x2C, 0x01}},
      {65535, {0xFB, 0xFF, 0xFF}},
      {65536, {0xFC, 0x00, 0x00, 0x01, 0x00}},
      {4294967295u, {0xFC, 0xFF, 0xFF, 0xFF, 0xFF}},
      {uint64_t{1} << 32, {0xFD, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : unsigned_cases) {
    EXPECT_EQ(written([&](auto& w) { w.u64("v", c.value); }), c.bytes) << c.value;
    EXPECT_EQ(wire::unsigned_size(c.value), c.bytes.size());
    wire::Reader reader(c.bytes);
    uint64_t back = 0;
    reader.u64("v", back);
    EXPECT_FALSE(reader.error());
    EXPECT_EQ(back, c.value);
  }
  struct Signed {
    int64_t value;
    Bytes bytes;
  };
  // Zigzag maps n to 2n from zero up and to -2n - 1 below it, so small magnitudes stay short
  // whatever their sign. -126 becomes 251, the first number past one byte, and the lowest int64
  // becomes 2^64 - 1, which fills the eight-byte form.
  const Signed signed_cases[] = {
      {-1, {0x01}},
      {1, {0x02}},
      {-126, {0xFB, 0xFB, 0x00}},
      {std::numeric_limits<int64_t>::min(), {0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Signed& c : signed_cases) {
    EXPECT_EQ(written([&](auto& w) { w.i64("v", c.value); }), c.bytes) << c.value;
    wire::Reader reader(c.bytes);
    int64_t back = 0;
    reader.i64("v", back);
    EXPECT_EQ(back, c.value);
  }
}

TEST(WireForm, ReaderRefusesBadLeadsAndValuesWiderThanTheirField) {
  struct Case {
    Bytes bytes;
    DecodeError::Kind kind;
  };
  // 0xFE and 0xFF start no number, whatever follows them. 0xFB promises two bytes and finds one,
  // and the empty input ends before its lead. The 0xFC case is well formed and is refused only
  // because its value does not fit the field being read.
  const Case cases[] = {
      {{0xFE}, DecodeError::Kind::BadLead},
      {{0xFF, 0, 0}, DecodeError::Kind::BadLead},
      {{0xFB, 0x01}, DecodeError::Kind::EndOfInput},
      {{0xFC, 0x00, 0x00, 0x01, 0x00}, DecodeError::Kind::TooWide},  // 65536 in a u16
      {{}, DecodeError::Kind::EndOfInput},
  };
  for (const Case& c : cases) {
    wire::Reader reader(c.bytes);
    uint16_t v = 0;
    reader.u16("v", v);
    ASSERT_TRUE(reader.error());
    EXPECT_EQ(reader.error()->kind, c.kind);
  }
  // Undoing zigzag turns 65535 into -32768, which still fits, and 65536 into 32768, one above the
  // int16 maximum.
  Bytes zigzag_too_wide = {0xFC, 0x00, 0x00, 0x01, 0x00};  // 32768 in an i16
  wire::Reader reader(zigzag_too_wide);
  int16_t v = 0;
  reader.i16("v", v);
  ASSERT_TRUE(reader.error());
  EXPECT_EQ(reader.error()->kind, DecodeError::Kind::TooWide);
}

TEST(WireForm, PackedIdSets) {
  struct Case {
    std::vector<uint32_t> ids;
    Bytes bytes;
  };
  // A set is a byte count followed by a bitmap, lowest bit first, that ends at the byte holding
  // the largest id. Id 9 is bit 1 of byte 1, so {0, 9} is two bytes, 01 02. Order and duplicates
  // leave no trace, hence the same bytes for {9, 0, 9}.
  const Case cases[] = {
      {{}, {0x00}},
      {{0}, {0x01, 0x01}},
      {{0, 9}, {0x02, 0x01, 0x02}},
      {{9, 0, 9}, {0x02, 0x01, 0x02}},
  };
  for (const Case& c : cases) {
    base::ByteWriter out;
    write_packed(out, c.ids);
    EXPECT_EQ(out.take(), c.bytes);
    EXPECT_EQ(packed_size(c.ids), c.bytes.size());
  }
  // Sizes by the largest id: n + 1 below 2000, n + 3 below 524280, else n + 5.
  EXPECT_EQ(packed_size(std::vector<uint32_t>{1999}), 250u + 1);
  // Id 2000 is in byte 250, so the bitmap has 251 bytes, the first length whose own number takes
  // three bytes.
  EXPECT_EQ(packed_size(std::vector<uint32_t>{2000}), 251u + 3);
  // Id 524280 is in byte 65535, so the length is 65536 and takes the five-byte form.
  EXPECT_EQ(packed_size(std::vector<uint32_t>{524280}), 65536u + 5);
  const Bytes packed = {0x02, 0x01, 0x02};
  wire::Reader reader(packed);
  std::vector<uint32_t> back;
  reader.ids("ids", back);
  EXPECT_EQ(back, (std::vector<uint32_t>{0, 9}));
}

TEST(WireForm, SparseVectorListSkipsAllZeroEntriesButNotNegativeZero) {
  std::vector<Vec3> list = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}};
  // The list length 3, the number of entries sent 1, then index 1 with its three floats; 1.0f is
  // 00 00 80 3F. The length has to be sent because the zero entries around index 1 are otherwise
  // invisible to the reader.
  Bytes expected = {0x03, 0x01, 0x01, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(written([&](auto& w) { w.sparse("angles", list); }), expected);
  // -0.0f compares equal to 0.0f, so a skip decided by comparing values would lose the sign. The
  // entry must be sent: length, count and index at one byte each, then 12 bytes of floats.
  std::vector<Vec3> negative_zero = {{-0.0f, 0, 0}};
  EXPECT_EQ(written([&](auto& w) { w.sparse("angles", negative_zero); }).size(), 1u + 1 + 1 + 12);
  wire::Reader reader(expected);
  std::vector<Vec3> back;
  reader.sparse("angles", back);
  EXPECT_EQ(back, list);
}

TEST(SnapshotEncoding, ObjectChangeMasks) {
  struct Case {
    ObjectDelta object;
    Bytes bytes;
  };
  // An entry is its row, the change mask as a variable-width number, then the changed fields.
  // Hidden is bit 10, so its mask 1024 is FB 00 04. An optional inside a change has its own
  // presence byte: hit points changed to none set bit 6 and write 00, unlike hit points left
  // unchanged, which write nothing.
  const Case cases[] = {
      {ObjectDelta{.row = 3, .position = std::array<int32_t, 3>{1, -1, 0}}, {0x03, 0x02, 0x02, 0x01, 0x00}},
      {ObjectDelta{.row = 3, .hidden = true}, {0x03, 0xFB, 0x00, 0x04, 0x01}},
      {ObjectDelta{.row = 0, .hit_points = std::optional<float>{}}, {0x00, 0x40, 0x00}},
      {ObjectDelta{.row = 0, .vehicle = std::optional<uint32_t>{4}}, {0x00, 0xFB, 0x00, 0x01, 0x01, 0x04}},
      {ObjectDelta{.row = 1, .team = 0xFFFFFFFFu}, {0x01, 0x80, 0xFC, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    // An object count of 10 admits the rows used below and still takes one byte, which the fixed
    // offset of 9 depends on.
    ReplicaDelta d{.object_count = 10};
    d.objects = {c.object};
    Bytes all = bytes_of(d);
    EXPECT_EQ(item_size(c.object), c.bytes.size());
    // The objects list follows tick, base tick, conquest, players, player count, names, inputs and object count.
    ASSERT_GE(all.size(), 9 + c.bytes.size());
    EXPECT_EQ(Bytes(all.begin() + 9, all.begin() + 9 + static_cast<long>(c.bytes.size())), c.bytes);
    auto back = decode(all);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(bytes_of(*back), all);
  }
}

TEST(SnapshotEncoding, TheSmallestPayloadIsOneBytePerField) {
  ReplicaDelta empty;
  Bytes bytes = bytes_of(empty);
  EXPECT_EQ(bytes, Bytes(24, 0x00));
  EXPECT_EQ(delta_size(empty), 24u);
  ReplicaDelta with_base{.base_tick = 7};
  // An optional field is a presence byte and then its value, so a base tick of 7 adds one byte to
  // the empty payload.
  EXPECT_EQ(bytes_of(with_base)[1], 0x01);
  EXPECT_EQ(bytes_of(with_base)[2], 0x07);
}

TEST(SnapshotEncoding, EntrySizesMatchTheBytesTheyAdd) {
  std::mt19937_64 rng(42);
  for (int i = 0; i < 200; ++i) {
    Replica r = testing::random_replica(rng, {});
    ReplicaDelta d = diff(r, nullptr);
    d.own_objects.push_back({3, OwnObjectState{.part_angles = {{0, 0, 0}, {0, 1, 0}}, .engines = {EngineState{}}}});
    d.events.push_back(SnapshotEvent{.tick = 99, .object = 4, .position = {1, 2, 3}});
    d.chat.push_back(ChatLine{.tick = 5, .text = "hello"});
    size_t total = bytes_of(d).size();
    ASSERT_EQ(delta_size(d), total);
    // Measures the payload with one list changed, on a copy, so that d stays whole for the next
    // check. It can use delta_size because that was just compared with the encoded length.
    auto without = [&](auto change) {
      ReplicaDelta e = d;
      change(e);
      return delta_size(e);
    };
    size_t players = 0, placed = 0, own = 0, events = 0;
    for (const auto& p : d.players) players += player_entry_size(p);
    for (const auto& p : d.placed) placed += placed_size(p);
    for (const auto& o : d.own_objects) own += own_object_size(o);
    for (const auto& e : d.events) events += event_size(e);
    // An emptied list still writes a one-byte count of 0. That byte is taken off and the real
    // count's size put in its place, which matters once a list has more than 250 entries.
    EXPECT_EQ(without([](ReplicaDelta& e) { e.players.clear(); }) + players - 1 +
                  wire::unsigned_size(d.players.size()),
              total);
    EXPECT_EQ(without([](ReplicaDelta& e) { e.placed.clear(); }) + placed - 1 + wire::unsigned_size(d.placed.size()),
              total);
    // No count is corrected here or for the events: the sum holds while the count takes one byte,
    // up to 250 entries.
    EXPECT_EQ(without([](ReplicaDelta& e) { e.own_objects.clear(); }) + own, total);
    EXPECT_EQ(without([](ReplicaDelta& e) { e.events.clear(); }) + events, total);
    // The list sizes for inputs, names and chat already include their count, so only the empty
    // list's byte comes off.
    EXPECT_EQ(without([](ReplicaDelta& e) { e.inputs.clear(); }) - 1 + inputs_list_size(d.inputs), total);
    EXPECT_EQ(without([](ReplicaDelta& e) { e.names.clear(); }) - 1 + names_list_size(d.names), total);
    EXPECT_EQ(without([](ReplicaDelta& e) { e.chat.clear(); }) - 1 + chat_list_size(d.chat), total);
  }
}

TEST(SnapshotDecoding, EveryTruncationIsRefused) {
  std::mt19937_64 rng(7);
  ReplicaDelta d = diff(testing::random_replica(rng, {}), nullptr);
  d.own_objects.push_back({0, OwnObjectState{.part_angles = {{1, 0, 0}}, .engines = {EngineState{}}}});
  d.deferred_objects = {3, 17};
  d.events.push_back(SnapshotEvent{.tick = 1});
  Bytes bytes = bytes_of(d);
  ASSERT_TRUE(decode(bytes));
  // Cutting even the last byte must fail, so the decoder cannot treat a trailing field as
  // optional. The kind matters too: a count or length whose contents were cut off is reported as
  // the end of the input, not as a bad value.
  for (size_t n = 0; n < bytes.size(); ++n) {
    auto cut = decode(std::span(bytes.data(), n));
    ASSERT_FALSE(cut) << "length " << n;
    EXPECT_EQ(cut.error().kind, DecodeError::Kind::EndOfInput) << cut.error().text();
  }
}

TEST(SnapshotDecoding, RowsOutsideTheirCountsAndCountsOverTheLimitsAreRefused) {
  using Kind = DecodeError::Kind;
  struct Case {
    const char* what;
    ReplicaDelta delta;
    Kind kind;
  };
  // Rows run from 0 to count - 1, so each row or index here equals its count, the first value
  // outside. The own parts case holds only zero vectors, which the sparse form leaves out: a few
  // bytes can name a very long list, so the length needs a limit of its own.
  const Case cases[] = {
      {"player row", ReplicaDelta{.players = {{2, ReplicaPlayer{}}}, .player_count = 2}, Kind::BadRow},
      {"name row", ReplicaDelta{.names = {{0, "a"}}}, Kind::BadRow},
      {"input row", ReplicaDelta{.player_count = 1, .inputs = {{1, std::nullopt}}}, Kind::BadRow},
      {"object row", ReplicaDelta{.object_count = 1, .objects = {ObjectDelta{.row = 1, .seat = 0u}}}, Kind::BadRow},
      {"part index",
       ReplicaDelta{.object_count = 1,
                    .objects = {ObjectDelta{.parts = PartsChange{.part_count = 2, .changed = {{.index = 2}}}}}},
       Kind::BadRow},
      {"part count", ReplicaDelta{.object_count = 1, .objects = {ObjectDelta{.parts = PartsChange{.part_count = 257}}}},
       Kind::OverLimit},
      {"players", ReplicaDelta{.player_count = MAX_REPLICA_PLAYERS + 1}, Kind::OverLimit},
      {"objects", ReplicaDelta{.object_count = MAX_REPLICA_OBJECTS + 1}, Kind::OverLimit},
      {"own parts",
       ReplicaDelta{.own_objects = {{0, OwnObjectState{.part_angles = std::vector<Vec3>(MAX_OBJECT_PARTS + 1)}}}},
       Kind::OverLimit},
  };
  for (const Case& c : cases) {
    auto back = decode(bytes_of(c.delta));
    ASSERT_FALSE(back) << c.what;
    EXPECT_EQ(back.error().kind, c.kind) << c.what << ": " << back.error().text();
  }
}

TEST(SnapshotDecoding, MalformedBytesAreRefusedWithTheirField) {
  using Kind = DecodeError::Kind;
  Bytes good = bytes_of(ReplicaDelta{.object_count = 1, .objects = {ObjectDelta{.hidden = true}}});
  // tick, base tick, conquest, players, player count, names, inputs, object count, objects count, row, then the
  // mask FB 00 04 and the hidden byte.
  ASSERT_EQ(good[12], 0x04);
  Bytes bad_mask = good;
  bad_mask[12] = 0x14;  // bit 12 as well
  Bytes bad_bool = good;
  bad_bool[13] = 0x02;
  Bytes bad_tag = good;
  bad_tag[1] = 0x02;  // base tick
  Bytes bad_lead = good;
  bad_lead[0] = 0xFE;
  struct Case {
    Bytes bytes;
    Kind kind;
    std::string_view field;
  };
  const Case cases[] = {
      {bad_mask, Kind::BadMask, "change mask"},
      {bad_bool, Kind::BadBool, "hidden"},
      {bad_tag, Kind::BadTag, "base tick"},
      {bad_lead, Kind::BadLead, "tick"},
  };
  for (const Case& c : cases) {
    auto back = decode(c.bytes);
    ASSERT_FALSE(back);
    EXPECT_EQ(back.error().kind, c.kind) << back.error().text();
    EXPECT_EQ(back.error().field, c.field);
  }
  // A count that the bytes left cannot hold is refused before anything is reserved.
  Bytes huge_count = {0x00, 0x00, 0x00, 0xFC, 0xFF, 0xFF, 0xFF, 0x7F};
  auto back = decode(huge_count);
  ASSERT_FALSE(back);
  EXPECT_EQ(back.error().field, "players");
}

TEST(WireForm, AWriterOutOfRoomStopsAndSaysSo) {
  Bytes room(2);
  wire::Writer writer(room);
  writer.u64("v", 300);  // three bytes
  EXPECT_FALSE(writer.ok());
  // A number is written whole or not at all: even the lead and the first byte, which would fit,
  // are held back.
  EXPECT_EQ(room, Bytes(2, 0));
}

}  // namespace
}  // namespace replica
