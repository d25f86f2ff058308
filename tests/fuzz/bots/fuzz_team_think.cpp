// Arbitrary bytes as one side's think input and Team state: mates with duplicate ids, up to 200 flags, vehicles,
// squads with trips, rides, failures and avoided flags, contacts, kits, orders and pilots, the picture and the
// per-flag lists at any length, and positions, radii and times that may be NaN or infinite. Three thinks run on
// them (one in eight with traces). Nothing may crash or hang, and every squad must stay within its size.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "bots/team/team.h"
#include "bots/team/team_think.h"

namespace {

using bots::Vec3;

// These caps bound how much one input can build. Counts and ids come from a single byte through
// Bytes::small, so a limit above 256 could not be reached in full; the largest in use here,
// MAX_FLAGS + 4 = 204, fits.
constexpr size_t MAX_FLAGS = 200;
constexpr size_t MAX_MATES = 64;
constexpr size_t MAX_VEHICLES = 32;
constexpr size_t MAX_SQUADS = 16;
constexpr size_t MAX_CONTACTS = 32;
constexpr size_t MAX_LIST = 6;

// The bytes as a stream; past the end every read gives zeros.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
  // Yields 0 to limit - 1, so a count that may equal its cap is asked for with cap + 1. A limit of
  // 0 returns 0 without using up a byte and avoids a modulo by zero.
  uint64_t small(uint64_t limit) { return limit == 0 ? 0 : u8() % limit; }
  bool flag() { return (u8() & 1) != 0; }
  // Mostly ordinary game values; one in four a raw float, NaN and infinities included.
  float real() {
    // The low three bits of this byte choose the case and the high four add a small offset. Pick
    // 53 with a next byte of 255 takes the default: -1 * 8 + 3 = -5. Ordinary values thus run from
    // -1024 to 1031. Past the end, pick is 0 and the four raw bytes are zeros, giving 0.
    const uint8_t pick = u8();
    switch (pick % 8) {
      case 0: {
        float f = 0;
        // A braced list is evaluated left to right, so the bytes keep their stream order. The
        // braced initialisers further down rely on the same rule to decode an input the same way
        // on each build.
        uint8_t raw[4] = {u8(), u8(), u8(), u8()};
        std::memcpy(&f, raw, sizeof f);
        return f;
      }
      case 1: return std::numeric_limits<float>::quiet_NaN();
      case 2: return pick & 16 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
      default: return static_cast<float>(static_cast<int8_t>(u8())) * 8.0f + static_cast<float>(pick >> 4);
    }
  }
  Vec3 point() { return Vec3{real(), real(), real()}; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

class ByteWorld final : public bots::WorldView {
 public:
  bots::Connected answer = bots::Connected::Yes;
  float ground_y = 0;
  bots::Connected nav_connected(Vec3, Vec3, float) const override { return answer; }
  bool crosses_water(Vec3, Vec3) const override { return false; }
  float ground(float, float) const override { return ground_y; }
  float water_level() const override { return -5; }
  bool open_above(float, float, float) const override { return true; }
  std::optional<float> route_cost(Vec3 a, Vec3 b, float) const override {
    // Sum of the x and z distances. Non-finite positions pass straight through: two equal
    // infinities subtract to NaN, so the planner also meets a cost that is present but not a
    // number.
    return std::fabs(a.x - b.x) + std::fabs(a.z - b.z);
  }
  void route(Vec3, Vec3 b, float, float, std::vector<Vec3>& way) const override { way.assign(1, b); }
};

ByteWorld* fixture = nullptr;  // made once by LLVMFuzzerInitialize

// Reads the length first, 0 to 6, then the ids. Nothing removes repeats, so a list may name the
// same id twice.
std::vector<uint64_t> id_list(Bytes& in, uint64_t limit) {
  std::vector<uint64_t> ids(in.small(MAX_LIST + 1));
  for (uint64_t& id : ids) id = in.small(limit);
  return ids;
}

trip::Trip read_trip(Bytes& in) {
  // The index is drawn from 0 to 3 while the trip gets only one or two legs, so it can point past
  // the last leg. The target can likewise lie beyond the flags of the input.
  trip::Trip t{.target = in.small(MAX_FLAGS + 4), .leg_index = in.small(4), .leg_started_at = in.real()};
  const uint64_t legs = 1 + in.small(2);
  for (uint64_t l = 0; l < legs; ++l)
    t.legs.push({.travel = static_cast<trip::TravelKind>(in.small(4)), .vehicle = in.small(40),
                 .mode = static_cast<trip::AirMode>(in.small(4)), .target = in.point(),
                 .deadline = in.flag() ? trip::NO_DEADLINE : in.real()});
  if (in.flag()) t.boarded_at = in.real();
  t.landing_moved = in.flag();
  return t;
}

bots::Squad read_squad(Bytes& in) {
  // Leader and members share the id range 0 to 47 with the mates' player ids, so a squad may list
  // its leader as a member, share people with another squad or name someone absent.
  bots::Squad s{.leader = in.small(48), .members = id_list(in, 48)};
  s.goal = in.flag() ? bots::flag_goal(in.small(MAX_FLAGS + 4)) : bots::point_goal(in.real(), in.real());
  if (in.flag()) s.vehicle = in.small(40);
  if (in.flag()) s.trip = read_trip(in);
  for (uint64_t r = in.small(4); r > 0; --r) {
    squad::Ride ride{.vehicle = in.small(40), .driver = in.small(48), .since = in.real(), .until = in.real(),
                     .start = in.point()};
    for (uint64_t k = in.small(4); k > 0; --k) ride.riders.emplace_back(in.small(48), in.small(6));
    s.rides.push_back(std::move(ride));
  }
  for (uint64_t f = in.small(3); f > 0; --f)
    s.failures.push_back({.flag = in.small(8), .until = in.real(), .travel = static_cast<trip::TravelKind>(in.small(3))});
  for (uint64_t a = in.small(3); a > 0; --a) s.avoid.push_back({.flag = in.small(8), .until = in.real()});
  return s;
}

}  // namespace

// libFuzzer calls this before the first input, which matters because the target below dereferences
// the fixture unchecked.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fixture = new ByteWorld();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  // The fixture outlives each input, so both of its fields are set again here; otherwise a crash
  // could depend on the input that ran before.
  fixture->answer = static_cast<bots::Connected>(in.small(3));
  fixture->ground_y = in.flag() ? -bots::MAX_FLOAT : in.real();
  const bool trace = in.small(8) == 0;

  bots::Team team = team::new_team(bots::fixed_team_switches());
  team.shape.size = in.small(7);
  team.shape.targets = in.small(6);
  team.shape.guard = in.flag();
  team.shape.vehicle_if_far = in.real();
  team.shape.vehicle_near = in.real();

  bots::ThinkInput input{.team = static_cast<int32_t>(in.small(4))};
  // Half the inputs use the full 200 flags, the rest 0 to 7, so both the large case and the small
  // edge cases come up often.
  const size_t flags = in.flag() ? MAX_FLAGS : in.small(8);
  for (size_t f = 0; f < flags; ++f)
    input.flags.push_back({.position = in.point(), .owner = static_cast<int32_t>(in.small(4)) - 1, .radius = in.real(),
                           .in_play = static_cast<uint8_t>(in.small(3)), .reachable = static_cast<uint8_t>(in.small(3))});
  for (size_t m = in.small(MAX_MATES + 1); m > 0; --m)
    input.mates.push_back({.in_vehicle = in.small(3), .vehicle = in.small(40), .player = in.small(48),
                           .position = in.point()});
  for (size_t v = in.small(MAX_VEHICLES + 1); v > 0; --v) {
    bots::VehicleRecord record{.row = in.small(40), .seat_count = in.small(8), .position = in.point(),
                               .health = in.real(), .size = in.real(), .view_byte = static_cast<uint8_t>(in.small(2)),
                               .on_water = static_cast<uint8_t>(in.small(2)), .thrust = static_cast<uint8_t>(in.small(2)),
                               .kind = static_cast<bots::VehicleKind>(in.small(10))};
    record.open_seats = id_list(in, 6);
    // Kept equal to the open seat list's length, whereas seat_count above is drawn on its own and
    // may disagree with it.
    record.seats = record.open_seats.size();
    input.vehicles.push_back(std::move(record));
  }
  for (size_t s = in.small(MAX_SQUADS + 1); s > 0; --s) team.squads.push_back(read_squad(in));
  for (size_t c = in.small(MAX_CONTACTS + 1); c > 0; --c)
    team.contacts.push_back({.time = in.real(), .id = in.small(64), .position = in.point()});
  // The right side of an assignment is evaluated first, so the kit's byte comes before the id's. A
  // repeated id overwrites the earlier entry.
  for (size_t k = in.small(20); k > 0; --k) team.kits[in.small(48)] = in.small(5);
  for (size_t o = in.small(20); o > 0; --o)
    team.orders[in.small(48)] = bots::Orders{.role = bots::Role{.tag = static_cast<bots::RoleTag>(in.small(5)),
                                                                .id = in.small(48)}};
  for (size_t p = in.small(6); p > 0; --p) team.pilots[in.small(40)] = team::Claim{.id = in.small(48), .time = in.real()};
  for (size_t r = in.small(4); r > 0; --r) team.retasked.insert(in.small(48));
  // Lengths run from 0 to flags + 1, so these lists can be shorter than the input's flags or one
  // longer. The lost times follow the owners' length; the visited list draws its own.
  team.flag_owners.assign(in.small(flags + 2), 1);
  team.flag_lost_at.assign(team.flag_owners.size(), std::nullopt);
  team.flag_visited.assign(in.small(flags + 2), 1);
  for (size_t f = in.small(flags + 2); f > 0; --f) team.picture.flags.push_back(in.point());
  team.picture.presence.assign(team.picture.flags.size(), in.real());
  if (in.flag()) team.picture.updated = in.real();

  // Squads read from the input may hold up to six members whatever the shape's size is, so the
  // size check at the end starts from this index.
  const size_t squads_before = team.squads.size();
  double now = in.real();
  // The same team goes through all three thinks, so the later ones work on state the earlier ones
  // left, with the clock 4 further on. A NaN or infinite start stays so.
  for (int think = 0; think < 3; ++think) {
    think::team_think(team, now, input, *fixture, trace);
    now += 4;
  }
  // Formation founds at most one squad per present member and never grows a squad past its size.
  if (team.squads.size() > squads_before + input.mates.size()) std::abort();
  // The leader is counted on top of the member list, hence the + 1 below: with size 4, three
  // members pass and four abort. Size 0 is treated as 1, which allows a leader alone.
  const uint64_t most = std::max<uint64_t>(team.shape.size, 1);
  for (size_t s = squads_before; s < team.squads.size(); ++s)
    if (team.squads[s].members.size() + 1 > most) std::abort();
  return 0;
}
