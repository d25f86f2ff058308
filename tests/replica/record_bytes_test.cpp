// Every record of the snapshot payload byte by byte, written from the wire tables rather than read back from the
// encoder: a payload holding one record (and the counts its rows need) is the 24 one-byte fields of the empty
// payload with that record's field replaced by the bytes below. Two fields swapped in a record's field list, or
// two fields of the payload, change these bytes. Each payload must also decode and encode back to itself.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "replica/encoding.h"
#include "replica_gen.h"

namespace replica {
namespace {

using Bytes = std::vector<uint8_t>;

// A float as its four little-endian bytes.
Bytes f(float v) {
  // Copies the bit pattern unchanged, so the expected bytes are exact for negative values and
  // fractions as well: 1.0f is 0x3F800000 and 0.5f is 0x3F000000.
  const uint32_t b = std::bit_cast<uint32_t>(v);
  // Shifting picks the bytes by their weight, lowest first, so the result does not depend on the
  // byte order of the machine running the test: 1.0f gives 00 00 80 3F. The casts are required
  // because a braced list does not accept a narrowing conversion.
  return {static_cast<uint8_t>(b), static_cast<uint8_t>(b >> 8), static_cast<uint8_t>(b >> 16),
          static_cast<uint8_t>(b >> 24)};
}

// The concatenation of byte pieces.
Bytes cat(std::initializer_list<Bytes> pieces) {
  Bytes out;
  // Pieces are appended in the order given, with no length or separator between them. Counts,
  // presence bytes and string lengths therefore have to be spelled out in the pieces themselves.
  for (const Bytes& p : pieces) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The payload whose fields (numbered 1 to 24 in wire order) are one zero byte each, but for the ones given.
Bytes payload(const std::map<int, Bytes>& fields) {
  // Walks the field numbers rather than the map's entries, so the order in which a case lists its
  // fields has no effect. A replacement may be longer than the byte it stands for and pushes the
  // later fields back: with BASE_TICK given as 01 07 the payload has 25 bytes. A key outside 1 to
  // 24 is never looked up and would be dropped without a sign.
  Bytes out;
  for (int field = 1; field <= 24; ++field) {
    auto it = fields.find(field);
    if (it == fields.end()) {
      // One zero byte serves for every kind of field: the number 0, false, an optional that is
      // absent, and a list or packed set with nothing in it.
      out.push_back(0x00);
    } else {
      out.insert(out.end(), it->second.begin(), it->second.end());
    }
  }
  return out;
}

// The numbers are positions on the wire, so the order of the names is itself part of what is
// tested. Counting starts at 1 to match payload(), and SETTINGS comes out as 24, the last number
// its loop visits. A field added to the wire format needs its name at the right place here and a
// higher bound in that loop. The enum is unscoped so that its names convert to the map's int keys.
enum Field : int {
  TICK = 1, BASE_TICK, CONQUEST, PLAYERS, PLAYER_COUNT, NAMES, INPUTS, OBJECT_COUNT, OBJECTS, INPUTS_STEP,
  OWN_OBJECTS, DEFERRED_OBJECTS, DEFERRED_PLAYERS, CATCHING_UP, EVENTS_UNTIL, EVENTS, RADIO_SEQ, CHAT, CHAT_SEQ, CTF,
  PLACED, PLACED_GONE, ROUND, SETTINGS,
};

// One expectation: the delta to encode and the whole payload it must give, not just the record's
// own bytes. The record text only labels failures.
struct Case {
  const char* record;
  ReplicaDelta delta;
  Bytes bytes;
};

// Builds the table of expectations. A swap of two fields shows only where their values differ, so
// neighbouring fields of one type should get distinct values, as the four friendly fire settings
// do with 1, 2, 3 and 4. The bytes are worked out by hand; taking them from the encoder's output
// would make the comparison prove nothing.
std::vector<Case> cases() {
  std::vector<Case> out;
  // 1000 is 0x03E8 and 999 is 0x03E7, so both take the three-byte form, low byte first. The
  // deferred lists are packed sets: {9, 0} sets bit 0 of the first byte and bit 1 of the second,
  // after a length of 2, and player 3 alone is bit 3, or 08, after a length of 1. Giving 9 before
  // 0 shows that the order of the ids does not reach the wire.
  out.push_back({"the payload's own fields",
                 ReplicaDelta{.tick = 1000, .base_tick = 7, .inputs_step = 300, .deferred_objects = {9, 0},
                              .deferred_players = {3}, .catching_up = true, .events_until = 999, .radio_seq = 5,
                              .chat_seq = 6},
                 payload({{TICK, {0xFB, 0xE8, 0x03}},
                          {BASE_TICK, {0x01, 0x07}},
                          {INPUTS_STEP, {0xFB, 0x2C, 0x01}},
                          {DEFERRED_OBJECTS, {0x02, 0x01, 0x02}},
                          {DEFERRED_PLAYERS, {0x01, 0x08}},
                          {CATCHING_UP, {0x01}},
                          {EVENTS_UNTIL, {0xFB, 0xE7, 0x03}},
                          {RADIO_SEQ, {0x05}},
                          {CHAT_SEQ, {0x06}}})});
  // Tickets 5 and -3 zigzag to 10 and 5; group -2 and side 1 to 3 and 2.
  out.push_back({"ConquestDelta, ReplicaControlPoint, ReplicaSpawnGroup",
                 ReplicaDelta{.conquest = ConquestDelta{.tickets = {5, -3},
                                                        .control_points = {{.team = 2, .get_timer = 1.0f,
                                                                            .lose_timer = 0.5f}},
                                                        .spawn_groups = {{.group = -2, .team = 1}}}},
                 payload({{CONQUEST, cat({{0x01, 0x0A, 0x05, 0x01, 0x02}, f(1.0f), f(0.5f), {0x01, 0x03, 0x02}})}})});
  // Score -4 zigzags to 7; kills 6 come before deaths 2.
  out.push_back({"ReplicaPlayer",
                 ReplicaDelta{.players = {{7, ReplicaPlayer{.team = 2, .is_bot = true, .kit = 3, .alive = true,
                                                            .soldier = 9, .respawn_wait = 1.5f,
                                                            .stats = {.score = -4, .kills = 6, .deaths = 2},
                                                            .killer = 11}}},
                              .player_count = 8},
                 payload({{PLAYERS, cat({{0x01, 0x07, 0x02, 0x01, 0x03, 0x01, 0x01, 0x09}, f(1.5f),
                                         {0x07, 0x06, 0x02, 0x01, 0x0B}})},
                          {PLAYER_COUNT, {0x08}}})});
  // One entry: its row 1, the text length 2, then the characters with no terminator. The player
  // count has to be 2, or row 1 would be out of range and the payload would not decode.
  out.push_back({"names entry", ReplicaDelta{.player_count = 2, .names = {{1, "Ab"}}},
                 payload({{PLAYER_COUNT, {0x02}}, {NAMES, {0x01, 0x01, 0x02, 'A', 'b'}}})});
  // Hundredths -150 zigzag to 299 (FB 2B 01).
  out.push_back({"ReplicaInputs",
                 ReplicaDelta{.player_count = 1,
                              .inputs = {{0, ReplicaInputs{.mask = 5,
                                                           .hundredths = {{.slot = 2, .hundredths = -150}},
                                                           .exact = {{.slot = 0, .value = 0.5f}}}}}},
                 payload({{PLAYER_COUNT, {0x01}},
                          {INPUTS, cat({{0x01, 0x00, 0x01, 0x05, 0x01, 0x02, 0xFB, 0x2B, 0x01, 0x01, 0x00}, f(0.5f)})}})});
  // Every change bit: the mask 4095 is FB FF 0F; the fields follow in bit order.
  out.push_back({"ObjectDelta",
                 ReplicaDelta{.object_count = 1,
                              .objects = {ObjectDelta{.row = 0, .template_name = "T",
                                                      .position = std::array<int32_t, 3>{1, -1, 2},
                                                      .rotation = std::array<int32_t, 4>{0, 0, 1, -1},
                                                      .velocity = std::array<int32_t, 3>{3, 0, 0},
                                                      .spin = std::array<int32_t, 3>{0, 0, -2},
                                                      .parts = PartsChange{.part_count = 2,
                                                                           .changed = {{.index = 1, .delta = {1, 0, 0}}}},
                                                      .hit_points = std::optional<float>{2.0f},
                                                      .team = 2u,
                                                      .vehicle = std::optional<uint32_t>{5},
                                                      .seat = 1u,
                                                      .hidden = true,
                                                      .serial = 300u}}},
                 payload({{OBJECT_COUNT, {0x01}},
                          {OBJECTS, cat({{0x01, 0x00, 0xFB, 0xFF, 0x0F, 0x01, 'T', 0x02, 0x01, 0x04, 0x00, 0x00, 0x02,
                                          0x01, 0x06, 0x00, 0x00, 0x00, 0x00, 0x03, 0x02, 0x01, 0x01, 0x02, 0x00, 0x00,
                                          0x01},
                                         f(2.0f),
                                         {0x02, 0x01, 0x05, 0x01, 0x01, 0xFB, 0x2C, 0x01}})}})});
  // Gear -1 zigzags to 1; of the two part angles only the second is sent, at index 1.
  out.push_back({"OwnObjectState, EngineState",
                 ReplicaDelta{.own_objects = {{3, OwnObjectState{.position = {1, 0, 0},
                                                                 .orientation = {1, 2, 3, 4, 5, 6, 7, 8, 9},
                                                                 .velocity = {0, 2, 0},
                                                                 .spin = {0, 0, 3},
                                                                 .part_angles = {{0, 0, 0}, {0, 4, 0}},
                                                                 .engines = {EngineState{.output = 1,
                                                                                         .load = 2,
                                                                                         .last_load = 3,
                                                                                         .load_samples = 4,
                                                                                         .gear = -1,
                                                                                         .gear_timer = 0.5f,
                                                                                         .running = true,
                                                                                         .reversing = false,
                                                                                         .rpm_share = 1.5f,
                                                                                         .heat = 2.5f,
                                                                                         .overheated = true}}}}}},
                 payload({{OWN_OBJECTS,
                           cat({{0x01, 0x03}, f(1), f(0), f(0),
                                f(1), f(2), f(3), f(4), f(5), f(6), f(7), f(8), f(9),
                                f(0), f(2), f(0), f(0), f(0), f(3),
                                {0x02, 0x01, 0x01}, f(0), f(4), f(0),
                                {0x01}, f(1), f(2), f(3), f(4), {0x01}, f(0.5f), {0x01, 0x00}, f(1.5f), f(2.5f),
                                {0x01}})}})});
  // After the count of 1 come the tick 300 as FB 2C 01, the player, the object as a presence byte
  // and 5, then team, arg and code. The position follows as full floats, not as quantised steps
  // like those of an ObjectDelta. The closing 00 belongs to the entry as well, for a part this
  // case leaves unset.
  out.push_back({"SnapshotEvent",
                 ReplicaDelta{.events = {SnapshotEvent{.tick = 300, .player = 2, .object = 5, .team = 1, .arg = 3,
                                                       .code = 4, .position = {1, 0, -1}}}},
                 payload({{EVENTS, cat({{0x01, 0xFB, 0x2C, 0x01, 0x02, 0x01, 0x05, 0x01, 0x03, 0x04}, f(1), f(0),
                                        f(-1), {0x00}})}})});
  // The count of lines, the tick, the text length and the characters, so a text needs no
  // terminator.
  out.push_back({"ChatLine", ReplicaDelta{.chat = {ChatLine{.tick = 9, .text = "hi"}}},
                 payload({{CHAT, {0x01, 0x09, 0x02, 'h', 'i'}}})});
  // The first 01 says that the optional change is present and the second is the number of flags.
  // After the flag's position come at_home as 00 and the carrier as a presence byte and 4. The two
  // captures, 02 03, have no count in front of them, since there are always two; the 01 after them
  // counts the objectives, and the next one is done.
  out.push_back({"CtfDelta, ReplicaFlag, ReplicaObjective",
                 ReplicaDelta{.ctf = CtfDelta{.flags = {{.position = {1, 2, 3}, .at_home = false, .carrier = 4,
                                                         .return_timer = 0.5f}},
                                              .flag_captures = {2, 3},
                                              .objectives = {{.done = true, .delay_timer = 1, .elapsed = 2}}}},
                 payload({{CTF, cat({{0x01, 0x01}, f(1), f(2), f(3), {0x00, 0x01, 0x04}, f(0.5f),
                                     {0x02, 0x03, 0x01, 0x01}, f(1), f(2), {0x00}})}})});
  // Rotation 100, -1 and 32767 zigzag to 200, 1 and 65534 (FB FE FF).
  out.push_back({"ReplicaPlaced",
                 ReplicaDelta{.placed = {ReplicaPlaced{.row = 12, .template_name = "Crate", .position = {1, 0, 2},
                                                       .rotation = {0, 100, -1, 32767}}}},
                 payload({{PLACED, cat({{0x01, 0x0C, 0x05, 'C', 'r', 'a', 't', 'e'}, f(1), f(0), f(2),
                                        {0x00, 0xC8, 0x01, 0xFB, 0xFE, 0xFF}})}})});
  // These rows are a plain list, a count and then each row as a number, not a packed set like the
  // deferred rows. Row 300 costs three bytes here, where a bitmap reaching it would need 38 bytes
  // and its length.
  out.push_back({"placed_gone row", ReplicaDelta{.placed_gone = {300}}, payload({{PLACED_GONE, {0x01, 0xFB, 0x2C, 0x01}}})});
  // The leading 01 marks the optional round as present. start_delay is a float although it is
  // given as 2, while players_missing is a variable-width number of one byte.
  out.push_back({"RoundDelta",
                 ReplicaDelta{.round = RoundDelta{.start_countdown = 1.5f, .start_delay = 2, .players_missing = 3}},
                 payload({{ROUND, cat({{0x01}, f(1.5f), f(2), {0x03}})}})});
  // Six floats and a bool follow the presence byte. Because that byte is 01, the closing 00 is a
  // setting that is off, not settings that are absent.
  out.push_back({"ServerSettings",
                 ReplicaDelta{.settings = ServerSettings{.soldier_friendly_fire = 1,
                                                         .vehicle_friendly_fire = 2,
                                                         .soldier_friendly_fire_on_splash = 3,
                                                         .vehicle_friendly_fire_on_splash = 4,
                                                         .kickback = 0.5f,
                                                         .kickback_on_splash = 1.5f,
                                                         .allow_nose_cam = false}},
                 payload({{SETTINGS, cat({{0x01}, f(1), f(2), f(3), f(4), f(0.5f), f(1.5f), {0x00}})}})});
  return out;
}

TEST(SnapshotRecordBytes, EachRecordIsWrittenInTheOrderOfTheWireTables) {
  for (const Case& c : cases()) {
    // This comparison alone ties the encoder to the written table. The re-encoding further down
    // would also pass if the encoder and the decoder had the same two fields swapped.
    EXPECT_EQ(testing::bytes_of(c.delta), c.bytes) << c.record;
    EXPECT_EQ(delta_size(c.delta), c.bytes.size()) << c.record;
    // Decodes the table's bytes, not the encoder's output, so the decoder is tested against the
    // written form even when the encoder's check has failed.
    auto back = decode(c.bytes);
    ASSERT_TRUE(back) << c.record << ": " << back.error().text();
    // Comparing the re-encoded bytes covers every field that reaches the wire without needing
    // equality on the delta, and lists that lose their order, such as the deferred ids, still
    // match.
    EXPECT_EQ(testing::bytes_of(*back), c.bytes) << c.record;
  }
}

// An own object's part-angle entry names its place in a list whose length comes first: index 1 of a list of two is
// the last place, index 2 is past the end and refused.
TEST(SnapshotRecordBytes, APartAngleIndexEqualToTheListLengthIsRefused) {
  // Builds a payload with one own object in row 0 whose part-angle list has length 2 and sends a
  // single entry at the given index. Only that byte differs between the two calls, so the
  // different outcomes can come from nothing else. The object count stays 0: an own object's row
  // is not held against it.
  auto own_with_angle_at = [](uint8_t index) {
    // The 18 zero floats are position, orientation, velocity and spin, 3 + 9 + 3 + 3. The last 00
    // is an empty list of engines.
    return payload({{OWN_OBJECTS, cat({{0x01, 0x00}, Bytes(18 * 4, 0x00), {0x02, 0x01, index}, f(0), f(4), f(0),
                                       {0x00}})}});
  };
  auto last = decode(own_with_angle_at(1));
  ASSERT_TRUE(last) << last.error().text();
  ASSERT_EQ(last->own_objects.size(), 1u);
  // Index 1 puts the angles in the second place, and the first, which was not sent, is filled in
  // as zeros.
  EXPECT_EQ(last->own_objects[0].second.part_angles, (std::vector<Vec3>{{0, 0, 0}, {0, 4, 0}}));
  auto past = decode(own_with_angle_at(2));
  ASSERT_FALSE(past);
  // The kind is that of a row outside its count, not of a list over its limit: the length 2 is
  // acceptable and only the index is wrong.
  EXPECT_EQ(past.error().kind, DecodeError::Kind::BadRow);
  EXPECT_EQ(past.error().field, "part angles");
  EXPECT_EQ(past.error().value, 2u);
}

}  // namespace
}  // namespace replica
