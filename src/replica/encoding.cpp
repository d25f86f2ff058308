// The payload's field lists, each written once and run by the sizer, the writer and the reader, and the checks a
// decoded payload passes before anyone applies it: rows inside their lists' counts, counts inside the limits. The
// sizer and the writer run the same lists over the server's DeltaView, whose fields carry the same names.
#include "replica/encoding.h"

#include "replica/delta_view.h"

#include <type_traits>

#include <fmt/format.h>

#include "replica/wire_form_internal.h"

namespace replica {

namespace {

using wire::Reader;
using wire::Sizer;
using wire::Writer;

// A field list receives `io` as `auto&`, so decltype(io) is a reference type and the reference
// must come off before the static `reading` member can be named. The answer is a compile-time
// constant, so `if constexpr` drops the reader's branch when the sizer or the writer runs the
// list.
template <class Io>
constexpr bool reading() {
  return std::remove_reference_t<Io>::reading;
}

const auto vec3_fields = [](auto& io, auto& v) {
  io.f32("x", v.x);
  io.f32("y", v.y);
  io.f32("z", v.z);
};
// Runs over a fixed array, so no count goes on the wire and both ends must agree on its length.
// Position, velocity, spin and each changed part share this form.
const auto steps3_fields = [](auto& io, auto& a) {
  for (auto& c : a) io.i32("steps", c);
};
const auto steps4_fields = [](auto& io, auto& a) {
  for (auto& c : a) io.i32("quaternion steps", c);
};
const auto u32_fields = [](auto& io, auto& v) { io.u32("row", v); };
const auto u64_fields = [](auto& io, auto& v) { io.u64("tick", v); };
const auto f32_fields = [](auto& io, auto& v) { io.f32("value", v); };

const auto control_point_fields = [](auto& io, auto& p) {
  io.u32("control point team", p.team);
  io.f32("get timer", p.get_timer);
  io.f32("lose timer", p.lose_timer);
};
const auto spawn_group_fields = [](auto& io, auto& g) {
  io.i64("spawn group", g.group);
  io.i64("spawn group team", g.team);
};
// The two ticket values are written one after the other without a count, while the two lists go
// through io.list. The views of a ConquestView and the lists of a ConquestDelta both fit here,
// because only the field names matter.
const auto conquest_fields = [](auto& io, auto& c) {
  io.i32("tickets 1", c.tickets[0]);
  io.i32("tickets 2", c.tickets[1]);
  io.list("control points", c.control_points, control_point_fields);
  io.list("spawn groups", c.spawn_groups, spawn_group_fields);
};

// The order of these calls is the wire order. Moving a line keeps the sizer, writer and reader in
// step with each other within one build, but no longer with a peer built from the earlier order.
const auto player_fields = [](auto& io, auto& p) {
  io.u32("player team", p.team);
  io.boolean("is bot", p.is_bot);
  io.u32("kit", p.kit);
  io.boolean("alive", p.alive);
  io.option("soldier", p.soldier, u32_fields);
  io.f32("respawn wait", p.respawn_wait);
  io.i32("score", p.stats.score);
  io.u32("kills", p.stats.kills);
  io.u32("deaths", p.stats.deaths);
  io.option("killer", p.killer, u32_fields);
};
const auto player_entry_fields = [](auto& io, auto& e) {
  io.u32("player row", e.first);
  player_fields(io, e.second);
};
// `second` is a std::string in a ReplicaDelta and a string_view into the capture in a NameEntry;
// the same list serves both.
const auto name_entry_fields = [](auto& io, auto& e) {
  io.u32("name row", e.first);
  io.text("name", e.second);
};

const auto hundredths_fields = [](auto& io, auto& h) {
  io.u8("input slot", h.slot);
  io.i16("hundredths", h.hundredths);
};
const auto exact_fields = [](auto& io, auto& x) {
  io.u8("input slot", x.slot);
  io.f32("input value", x.value);
};
const auto inputs_fields = [](auto& io, auto& in) {
  io.u64("input mask", in.mask);
  io.list("hundredths", in.hundredths, hundredths_fields);
  io.list("exact inputs", in.exact, exact_fields);
};
// `second` is an optional in a ReplicaDelta and a pointer in an InputsEntry. A null pointer has to
// encode as an empty optional does, since to_delta turns the one into the other.
const auto input_entry_fields = [](auto& io, auto& e) {
  io.u32("input row", e.first);
  io.option("inputs", e.second, inputs_fields);
};

const auto part_delta_fields = [](auto& io, auto& p) {
  io.u16("part index", p.index);
  steps3_fields(io, p.delta);
};
// `part_count` is the length of the whole part list, while `changed` holds only the parts that
// differ. An object with 5 parts of which only index 3 turned has part_count 5 and one entry. A
// list that merely became shorter has a new count and no entries.
const auto parts_fields = [](auto& io, auto& p) {
  io.u16("part count", p.part_count);
  io.list("part deltas", p.changed, part_delta_fields);
};

// The change bits of an object, in wire order.
enum ChangeBit : uint16_t {
  // Each change has a bit of its own, so masks combine by addition: an object that moved and
  // changed team has 2 + 128 = 130. The values are part of the wire format.
  TEMPLATE = 1,
  POSITION = 2,
  ROTATION = 4,
  VELOCITY = 8,
  SPIN = 16,
  PARTS = 32,
  HIT_POINTS = 64,
  TEAM = 128,
  VEHICLE = 256,
  SEAT = 512,
  HIDDEN = 1024,
  SERIAL = 2048,
};
// The twelve bits above together: 1 + 2 + ... + 2048 = 4095 = 0x0FFF. A further change bit must be
// added here too, or the reader rejects each object that carries it.
inline constexpr uint16_t ALL_CHANGES = 0x0FFF;

// A bit says that the optional is engaged, not that its value is non-zero: `hidden` changed to
// false still sets 1024, and a team changed to 0 still sets 128. Works on ObjectDelta and
// ObjectChange alike, as their fields have the same names.
template <class Change>
uint16_t change_mask(const Change& d) {
  uint16_t m = 0;
  m |= d.template_name ? TEMPLATE : 0;
  m |= d.position ? POSITION : 0;
  m |= d.rotation ? ROTATION : 0;
  m |= d.velocity ? VELOCITY : 0;
  m |= d.spin ? SPIN : 0;
  m |= d.parts ? PARTS : 0;
  m |= d.hit_points ? HIT_POINTS : 0;
  m |= d.team ? TEAM : 0;
  m |= d.vehicle ? VEHICLE : 0;
  m |= d.seat ? SEAT : 0;
  m |= d.hidden ? HIDDEN : 0;
  m |= d.serial ? SERIAL : 0;
  return m;
}

// One object as its row, a mask of what changed, and then only the changed fields. The mask is
// computed when sizing or writing and taken from the payload when reading, after which the same
// io.change lines serve all three.
const auto object_delta_fields = [](auto& io, auto& d) {
  io.u32("object row", d.row);
  uint16_t mask = 0;
  size_t at = 0;
  if constexpr (reading<decltype(io)>()) {
    // Taken before the mask is read, so that an error points at the mask's first byte rather than
    // past it.
    at = io.pos();
  } else {
    mask = change_mask(d);
  }
  io.u16("change mask", mask);
  if constexpr (reading<decltype(io)>()) {
    // A bit outside the known twelve, such as 0x1000, announces a field this list has no line for,
    // so the bytes after it could not be matched to fields. There is no return here: the calls
    // below still run, and decode looks at the reader's error once the whole list is through.
    if (mask & ~ALL_CHANGES) {
      io.fail(DecodeError{.kind = DecodeError::Kind::BadMask, .field = "change mask", .pos = at, .value = mask});
    }
  }
  // From here on the order of the lines is the order of the fields on the wire. A bit paired with
  // the wrong field would break the match that change_mask makes between the two.
  io.change(mask & TEMPLATE, d.template_name, [](auto& io, auto& t) { io.text("template", t); });
  io.change(mask & POSITION, d.position, steps3_fields);
  io.change(mask & ROTATION, d.rotation, steps4_fields);
  io.change(mask & VELOCITY, d.velocity, steps3_fields);
  io.change(mask & SPIN, d.spin, steps3_fields);
  io.change(mask & PARTS, d.parts, parts_fields);
  // Two levels of absence: a clear bit means the hit points did not change, a set bit with an
  // empty option means that the object now has none. `vehicle` below works the same way.
  io.change(mask & HIT_POINTS, d.hit_points, [](auto& io, auto& h) { io.option("hit points", h, f32_fields); });
  io.change(mask & TEAM, d.team, [](auto& io, auto& t) { io.u32("object team", t); });
  io.change(mask & VEHICLE, d.vehicle, [](auto& io, auto& v) { io.option("vehicle", v, u32_fields); });
  io.change(mask & SEAT, d.seat, [](auto& io, auto& s) { io.u32("seat", s); });
  io.change(mask & HIDDEN, d.hidden, [](auto& io, auto& h) { io.boolean("hidden", h); });
  io.change(mask & SERIAL, d.serial, [](auto& io, auto& s) { io.u32("serial", s); });
};

const auto engine_fields = [](auto& io, auto& e) {
  io.f32("engine output", e.output);
  io.f32("engine load", e.load);
  io.f32("engine last load", e.last_load);
  io.f32("engine load samples", e.load_samples);
  io.i32("engine gear", e.gear);
  io.f32("engine gear timer", e.gear_timer);
  io.boolean("engine running", e.running);
  io.boolean("engine reversing", e.reversing);
  io.f32("engine rpm share", e.rpm_share);
  io.f32("engine heat", e.heat);
  io.boolean("engine overheated", e.overheated);
};
// These are full values as floats, not steps against a baseline as in object_delta_fields, so they
// can be read without knowing any earlier state.
const auto own_object_fields = [](auto& io, auto& o) {
  vec3_fields(io, o.position);
  for (auto& v : o.orientation) io.f32("orientation", v);
  vec3_fields(io, o.velocity);
  vec3_fields(io, o.spin);
  io.sparse("part angles", o.part_angles);
  io.list("engines", o.engines, engine_fields);
};
const auto own_entry_fields = [](auto& io, auto& e) {
  io.u32("own row", e.first);
  own_object_fields(io, e.second);
};

const auto event_fields = [](auto& io, auto& e) {
  io.u64("event tick", e.tick);
  io.u32("event player", e.player);
  io.option("event object", e.object, u32_fields);
  io.u32("event team", e.team);
  io.u8("event arg", e.arg);
  io.u8("event code", e.code);
  vec3_fields(io, e.position);
  io.option("event other", e.other, u32_fields);
};
const auto chat_fields = [](auto& io, auto& c) {
  io.u64("chat tick", c.tick);
  io.text("chat text", c.text);
};

const auto flag_fields = [](auto& io, auto& f) {
  vec3_fields(io, f.position);
  io.boolean("at home", f.at_home);
  io.option("carrier", f.carrier, u32_fields);
  io.f32("return timer", f.return_timer);
};
const auto objective_fields = [](auto& io, auto& o) {
  io.boolean("objective done", o.done);
  io.f32("delay timer", o.delay_timer);
  io.f32("elapsed", o.elapsed);
};
// A placed object is sent whole even when only one of its fields changed, since diff_into lists
// the entire record. The DeltaView holds pointers to these records and the ReplicaDelta holds the
// records themselves.
const auto placed_fields = [](auto& io, auto& p) {
  io.u32("placed row", p.row);
  io.text("placed template", p.template_name);
  vec3_fields(io, p.position);
  for (auto& c : p.rotation) io.i16("placed rotation", c);
};
// The wire order is the one given here, not the order of declaration: CtfView declares its flag
// captures before its flags, yet the flags are written first.
const auto ctf_fields = [](auto& io, auto& c) {
  io.list("flags", c.flags, flag_fields);
  io.u32("flag captures 1", c.flag_captures[0]);
  io.u32("flag captures 2", c.flag_captures[1]);
  io.list("objectives", c.objectives, objective_fields);
  io.list("ctf placed", c.ctf_placed, placed_fields);
};
const auto round_fields = [](auto& io, auto& r) {
  io.f32("start countdown", r.start_countdown);
  io.f32("start delay", r.start_delay);
  io.u32("players missing", r.players_missing);
};
const auto settings_fields = [](auto& io, auto& s) {
  io.f32("soldier friendly fire", s.soldier_friendly_fire);
  io.f32("vehicle friendly fire", s.vehicle_friendly_fire);
  io.f32("soldier friendly fire on splash", s.soldier_friendly_fire_on_splash);
  io.f32("vehicle friendly fire on splash", s.vehicle_friendly_fire_on_splash);
  io.f32("kickback", s.kickback);
  io.f32("kickback on splash", s.kickback_on_splash);
  io.boolean("allow nose cam", s.allow_nose_cam);
};

// The whole payload in wire order. A field added here must exist under the same name in both
// ReplicaDelta and DeltaView, or one of the instantiations does not compile. The player count
// comes after the player rows it bounds, so those rows cannot be checked while they are being
// read; check_rows does it afterwards.
const auto delta_fields = [](auto& io, auto& d) {
  io.u64("tick", d.tick);
  io.option("base tick", d.base_tick, u64_fields);
  io.option("conquest", d.conquest, conquest_fields);
  io.list("players", d.players, player_entry_fields);
  io.u32("player count", d.player_count);
  io.list("names", d.names, name_entry_fields);
  io.list("inputs", d.inputs, input_entry_fields);
  io.u32("object count", d.object_count);
  io.list("objects", d.objects, object_delta_fields);
  io.u64("inputs step", d.inputs_step);
  io.list("own objects", d.own_objects, own_entry_fields);
  io.ids("deferred objects", d.deferred_objects);
  io.ids("deferred players", d.deferred_players);
  io.boolean("catching up", d.catching_up);
  io.u64("events until", d.events_until);
  io.list("events", d.events, event_fields);
  io.u32("radio seq", d.radio_seq);
  io.list("chat", d.chat, chat_fields);
  io.u32("chat seq", d.chat_seq);
  io.option("ctf", d.ctf, ctf_fields);
  io.list("placed", d.placed, placed_fields);
  io.list("placed gone", d.placed_gone, u32_fields);
  io.option("round", d.round, round_fields);
  io.option("settings", d.settings, settings_fields);
};

// Sizes the items as one list through the sizer's own `list`, rather than adding up entries, so
// that the result is what the list takes inside a payload.
template <class List>
size_t list_size(const List& items, auto fields) {
  Sizer sizer;
  sizer.list("list", items, fields);
  return sizer.size();
}

// Leaves `pos` unset, because the checks see only the decoded values; decode fills it in.
std::optional<DecodeError> row_error(std::string_view field, uint64_t value, DecodeError::Kind kind) {
  return DecodeError{.kind = kind, .field = field, .value = value};
}

// A decoded payload's rows and counts, checked so that applying it can neither index past a list nor grow a
// Replica beyond the limits.
std::optional<DecodeError> check_rows(const ReplicaDelta& d) {
  using Kind = DecodeError::Kind;
  // The counts come first because the row checks below measure against them.
  if (d.player_count > MAX_REPLICA_PLAYERS) return row_error("player count", d.player_count, Kind::OverLimit);
  if (d.object_count > MAX_REPLICA_OBJECTS) return row_error("object count", d.object_count, Kind::OverLimit);
  for (const auto& e : d.players) {
    // Rows count from 0, so a row equal to the count is already outside: with a player count of 4,
    // rows 0 to 3 pass and 4 fails. With a count of 0, any entry fails.
    if (e.first >= d.player_count) return row_error("player row", e.first, Kind::BadRow);
  }
  for (const auto& e : d.names) {
    if (e.first >= d.player_count) return row_error("name row", e.first, Kind::BadRow);
  }
  for (const auto& e : d.inputs) {
    if (e.first >= d.player_count) return row_error("input row", e.first, Kind::BadRow);
  }
  for (const ObjectDelta& o : d.objects) {
    if (o.row >= d.object_count) return row_error("object row", o.row, Kind::BadRow);
    if (!o.parts) continue;
    // The count is held to its limit before the indices are held to the count; the other order
    // would let a large count vouch for a large index.
    if (o.parts->part_count > MAX_OBJECT_PARTS) return row_error("part count", o.parts->part_count, Kind::OverLimit);
    for (const PartDelta& p : o.parts->changed) {
      if (p.index >= o.parts->part_count) return row_error("part index", p.index, Kind::BadRow);
    }
  }
  return std::nullopt;
}

}  // namespace

// The buffer gets its exact size from delta_size first, and the writer must then fill it to the
// last byte. As both run delta_fields, a mismatch means that the sizer and the writer disagree
// about some field.
tl::expected<std::vector<uint8_t>, EncodeError> encode(const ReplicaDelta& delta) {
  std::vector<uint8_t> out(delta_size(delta));
  Writer writer(out);
  delta_fields(writer, delta);
  if (!writer.ok() || writer.left() != 0) {
    // Two failures share this error: bytes left over, or a writer that ran out of room, for which
    // `left` is 0. The value 0 is unambiguous, since a writer that is ok with nothing left does
    // not get here.
    return tl::unexpected(EncodeError{.size = out.size(), .left = writer.ok() ? writer.left() : 0});
  }
  return out;
}

std::string EncodeError::text() const {
  return left ? fmt::format("a delta encodes: {} of its {} bytes left unwritten", left, size)
              : fmt::format("a delta encodes: its fields outgrew its {} bytes", size);
}

size_t delta_size(const ReplicaDelta& delta) { return wire::size_of(delta, delta_fields); }

DecodeResult<ReplicaDelta> decode(std::span<const uint8_t> payload) {
  Reader reader(payload);
  ReplicaDelta delta;
  delta_fields(reader, delta);
  // The reader's error goes first: after a failed read the delta may be only partly filled, and
  // its rows would mean nothing.
  if (reader.error()) return tl::unexpected(*reader.error());
  if (auto error = check_rows(delta)) {
    // Reading is over by the time a row is found bad, so the error carries the payload's end as
    // its position; `field` and `value` tell which entry it was.
    error->pos = payload.size();
    return tl::unexpected(*error);
  }
  return delta;
}

size_t item_size(const ObjectDelta& object) { return wire::size_of(object, object_delta_fields); }
size_t player_entry_size(const std::pair<uint32_t, ReplicaPlayer>& entry) {
  return wire::size_of(entry, player_entry_fields);
}
size_t own_object_size(const std::pair<uint32_t, OwnObjectState>& entry) {
  return wire::size_of(entry, own_entry_fields);
}
size_t event_size(const SnapshotEvent& event) { return wire::size_of(event, event_fields); }
size_t placed_size(const ReplicaPlaced& placed) { return wire::size_of(placed, placed_fields); }
size_t placed_gone_size(uint32_t row) { return wire::size_of(row, u32_fields); }
size_t inputs_list_size(const std::vector<std::pair<uint32_t, std::optional<ReplicaInputs>>>& inputs) {
  return list_size(inputs, input_entry_fields);
}
size_t names_list_size(const std::vector<std::pair<uint32_t, std::string>>& names) {
  return list_size(names, name_entry_fields);
}
size_t chat_list_size(const std::vector<ChatLine>& chat) { return list_size(chat, chat_fields); }
size_t hundredths_size(const std::vector<HundredthsInput>& hundredths) {
  return list_size(hundredths, hundredths_fields);
}
size_t parts_size(const PartsChange& parts) { return wire::size_of(parts, parts_fields); }

// The prefix counts the packed bytes, not the ids. It is written into a small scratch array first,
// and what the writer did not use is cut off: with 8 of the 9 bytes left, one byte goes out.
// packed_size must add up the same two pieces.
void write_packed(base::ByteWriter& out, std::span<const uint32_t> ids) {
  std::vector<uint8_t> bytes = wire::packed_bytes(ids);
  uint8_t count[9];
  Writer writer(count);
  writer.unsigned_value(bytes.size());
  out.bytes(std::span<const uint8_t>(count, sizeof count - writer.left()));
  out.bytes(bytes);
}

size_t packed_size(std::span<const uint32_t> ids) {
  size_t n = wire::packed_length(ids);
  return wire::unsigned_size(n) + n;
}

size_t delta_size(const DeltaView& delta) { return wire::size_of(delta, delta_fields); }

namespace {
inline constexpr size_t MIN_DIRECT_ROOM = 256;  // less room than this is not worth a try
}  // namespace

tl::expected<void, EncodeError> encode_into(const DeltaView& delta, std::vector<uint8_t>& out, size_t at) {
  // Written straight into the room the buffer already has when it fits there (the writer stops at the end of its
  // room); measured first, and written again, only when it does not.
  if (out.capacity() >= at + MIN_DIRECT_ROOM) {
    // Growing only to the capacity never reallocates and keeps the bytes before `at`; it just
    // makes the spare room addressable for the writer.
    out.resize(out.capacity());
    Writer direct(std::span<uint8_t>(out).subspan(at));
    delta_fields(direct, delta);
    if (direct.ok()) {
      // Room left over is expected here, unlike in the measured pass below, and is cut off. With
      // `at` 16 and a capacity of 4096 the writer has 4080 bytes; a delta of 1000 leaves 3080, and
      // the size becomes 4096 - 3080 = 1016.
      out.resize(out.size() - direct.left());
      return {};
    }
  }
  // Also reached after a direct try that ran out of room; its partial bytes are overwritten from
  // `at` on. If this reallocates, the vector carries the bytes before `at` along, and the larger
  // capacity serves later calls.
  out.resize(at + delta_size(delta));
  // The span must be taken after the resize, which may have moved the buffer.
  Writer writer(std::span<uint8_t>(out).subspan(at));
  delta_fields(writer, delta);
  if (!writer.ok() || writer.left() != 0) {
    // The size reported is the delta's own, without the `at` bytes in front of it.
    return tl::unexpected(EncodeError{.size = out.size() - at, .left = writer.ok() ? writer.left() : 0});
  }
  return {};
}

// The entry's `parts->changed` view must be set before this is called, as diff_into and
// patch_diff_into do; with the view still empty, the size would leave out the changed parts.
size_t item_size(const ObjectChange& object) { return wire::size_of(object, object_delta_fields); }
size_t input_entry_size(const InputsEntry& entry) { return wire::size_of(entry, input_entry_fields); }
size_t name_entry_size(const NameEntry& entry) { return wire::size_of(entry, name_entry_fields); }
size_t chat_entry_size(const ChatView& line) { return wire::size_of(line, chat_fields); }

}  // namespace replica
