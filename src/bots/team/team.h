// One side's shared state in team play (`Team`) and the records it holds: squads, orders, medic claims, spot
// reports, the side's picture of the map, the squad shape, the think input's storage; and the mutex wrapper every
// access goes through, which counts its takes. The factory and every member hold a share; nothing outside the lock
// reads or writes a field, and no operation holds the lock twice.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bots/api/views.h"
#include "bots/params/params.h"
#include "bots/plans/order_kinds.h"
#include "bots/plans/records.h"
#include "bots/plans/squad_plans.h"
#include "bots/plans/team_lists.h"
#include "bots/plans/timed_maps.h"
#include "bots/plans/trip.h"
#include "bots/individual/moves/step_context.h"
#include "bots/team/think_scratch.h"

namespace bots {

inline constexpr size_t TEAM_SWITCHES = 15;  // positions 0 to 7 on, 8 to 14 off
using TeamSwitches = std::array<bool, TEAM_SWITCHES>;
inline constexpr uint64_t EMPTY_SLOT = UINT64_MAX;  // an empty 64-bit slot
inline constexpr uint8_t NO_FLAG_SLOT = 255;
inline constexpr uint8_t NO_KIND = 255;             // no vehicle kind, no kit role
inline constexpr uint64_t REPORTED_VEHICLE_ID = 1048576;  // a radio-reported vehicle's contact id: this + reporter

// The side's switches as the team factory fixes them.
TeamSwitches fixed_team_switches();

// The shape of the side's squads; an override's name is its field's name.
struct SquadShape {
  uint64_t size = 4;            // members per squad [>= 1]
  uint64_t targets = 0;         // attack targets of the split; 0 chooses automatically
  float vehicle_if_far = 150;   // a leader farther than this from his flag takes a vehicle [m]
  float vehicle_near = 50;      // a vehicle within this counts as near [m]
  bool guard = true;            // leave a guard on the front flag
  bool operator==(const SquadShape&) const = default;
};

// One squad of the side.
struct Squad {
  uint64_t leader = 0;
  std::vector<uint64_t> members;         // the others, in joining order
  Goal goal;                             // a new squad heads for its leader's point
  std::optional<uint64_t> vehicle;       // the vehicle it rides or is to board
  std::optional<trip::Trip> trip;
  std::vector<squad::Ride> rides;
  std::vector<trip::Failure> failures;   // kept while `until` is after now
  std::vector<squad::Avoid> avoid;       // kept while `until` is after now
};

// A medic sent to a human team-mate who asked for one.
struct Claim {
  uint64_t requester = 0;
  uint64_t medic = 0;
  double until = 0;  // [s]
  bool operator==(const Claim&) const = default;
};

// A radio message as the side's spot reports keep it: the name is one of the static spot message names.
struct SpotMessage {
  std::string_view name;  // "AIRPLANE_SPOTTED", "SHIP_SPOTTED", "SUBMARINE_SPOTTED", "ARMOR_SPOTTED"
  uint64_t code = 0;
  uint8_t local = 0;
  bool operator==(const SpotMessage&) const = default;
};

// A spot message a member said or heard, kept 30 s.
struct SpotReport {
  SpotMessage message;
  Vec3 position{};
  double time = 0;  // [s]
};

// The side's picture of the map: where the flags are, how much threat gathered near each, and which events were
// counted in which whole second.
struct Picture {
  std::optional<double> updated;                 // the last ageing [s]
  std::vector<Vec3> flags;                       // flag positions, replaced when they change
  std::vector<float> presence;                   // one per flag; zeros when the flags change
  std::set<std::pair<uint64_t, int64_t>> stamps; // (event id, whole second)
};

// The member tick's snapshot of the side for team think; its storage stays in the `Team` between thinks.
struct ThinkInput {
  std::vector<Mate> mates;              // by player index
  std::vector<FlagInfo> flags;          // the simulation's flag order
  std::vector<VehicleRecord> vehicles;  // the side's and nobody's objects, in object order
  int32_t team = 0;
};

struct Team {
  std::optional<double> last_tick_time;
  std::optional<double> static_traced_at;
  Picture picture;
  std::vector<Squad> squads;
  std::vector<std::pair<std::string, float>> shape_overrides;
  std::vector<Contact> contacts;
  std::vector<int32_t> flag_owners;
  std::vector<std::optional<double>> flag_lost_at;
  std::vector<uint8_t> flag_visited;            // bit 0: a member stood inside the flag's radius
  std::vector<std::pair<double, Vec3>> recent_deaths;  // kept 20 s
  std::vector<PlayerPoint> last_positions;      // members at the previous death pass
  std::vector<SpotReport> spot_reports;         // kept 30 s
  std::vector<Call> calls;
  std::vector<Claim> claims;
  std::vector<std::pair<uint64_t, Vec3>> unmanned_aircraft;  // (vehicle id, position)
  SquadShape shape;
  params::BotParams params;
  double next_think = 0;
  std::map<uint64_t, Orders> orders;
  std::set<uint64_t> retasked;
  std::set<uint64_t> gathered_leaders;
  std::map<uint64_t, std::vector<uint64_t>> passengers;  // vehicle id -> riders of the ride plan
  std::vector<std::pair<uint64_t, double>> foot_failures;  // (leader, time) of his squad's last failed walk
  std::map<uint64_t, uint8_t> kit_roles;        // kit -> bot_api::KitRole value; never changed once made
  std::map<uint64_t, uint64_t> kits;            // player -> kit
  double positions_time = 0;
  team::Claims pilots;                          // vehicle id -> (pilot, deadline)
  uint64_t pilot_quota = 0;
  team::Claims bomb_targets;                    // player -> (target id, time)
  TeamSwitches team_switches{};
  ThinkInput think_input;                       // team think's input, rebuilt in place
  // The views the think input is made from, kept with it: whichever member thinks finds their room warm.
  std::vector<bot_api::SoldierView> think_objects;
  std::vector<bot_api::FlagView> think_flags;
  std::vector<uint32_t> think_islands;          // the world view's islands near a place, asked by the think
  think::ThinkScratch think_scratch;            // team think's lists, kept from think to think
};

// The Team behind its one mutex, with the count of takes that shows the lock discipline.
class SharedTeam {
 public:
  class Lock {
   public:
    explicit Lock(SharedTeam& shared);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    Team& team() { return shared_.team_; }

   private:
    SharedTeam& shared_;
    std::unique_lock<std::mutex> guard_;
  };

  explicit SharedTeam(Team team) : team_(std::move(team)) {}
  // How often the lock was taken, and whether it is held now.
  uint64_t takes() const { return takes_; }
  bool held() const { return held_; }
  // The member tick calls this as its individual step begins: a held lock there is counted.
  void note_step_entry() {
    ++step_entries_;
    if (held_) ++held_at_step_;
  }
  uint64_t step_entries() const { return step_entries_; }
  uint64_t held_at_step() const { return held_at_step_; }

 private:
  std::mutex mutex_;
  Team team_;
  uint64_t takes_ = 0;  // written under the lock
  bool held_ = false;   // written under the lock
  uint64_t step_entries_ = 0;  // simulation thread only
  uint64_t held_at_step_ = 0;
};

}  // namespace bots

namespace team {

// A side with every field at its start, the default parameters and shape, and the switches stored.
bots::Team new_team(const bots::TeamSwitches& switches);
// Stores the shape, then applies the side's overrides in list order (a later one wins).
void set_shape(bots::Team& team, const bots::SquadShape& shape);
// A failed walk of the leader's squad at time t, replacing his earlier one; and the time of his last, if any.
void note_foot_failure(bots::Team& team, uint64_t leader, double t);
std::optional<double> foot_failure(const bots::Team& team, uint64_t leader);

}  // namespace team
