// The bots' small shared enumerations (the kind of level, why a bot knows of an enemy, the individual's action, a
// pilot's plan, manoeuvre and pass phase), the level summary, and the one printed form that every trace uses for
// them and for goals, roles, travel and vehicle kinds. A variant's position is its numeric value; printing appends
// to a text the caller keeps, so a trace with its room reserved prints without allocating.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bots/plans/leg_kind.h"
#include "bots/plans/order_kinds.h"
#include "sim/craft.h"

namespace bots {

enum class AreaKind : uint8_t { City = 0, Open = 1, AirSea = 2, Far = 3 };
enum class SpotCause : uint8_t { Hit = 0, ShotHeard = 1, Heard = 2 };
enum class MoveKind : uint8_t {
  Fight = 0,
  Flank = 1,
  TakeCover = 2,
  Retreat = 3,
  Heal = 4,
  Repair = 5,
  Board = 6,
  Drive = 7,
  Mine = 8,
  GoToGoal = 9,
  FindMedic = 10,
};

enum class FlightPlanTag : uint8_t { OverLand = 0, Land = 1, Pass = 2, Engage = 3 };
struct FlightPlan {
  FlightPlanTag tag = FlightPlanTag::OverLand;
  std::array<float, 3> target{};  // Pass: the point the pass aims at
  std::optional<uint64_t> weapon; // Pass
  uint64_t player = 0;            // Engage: the enemy engaged
  bool operator==(const FlightPlan&) const = default;
};

enum class ManoeuvreTag : uint8_t { Rise = 0, Out = 1, Climb = 2, Go = 3, Hold = 4, Failed = 5 };
struct Manoeuvre {
  ManoeuvreTag tag = ManoeuvreTag::Rise;
  std::array<float, 2> dir{};   // Out, Climb
  std::optional<float> until;   // Out
  uint8_t leg = 0;              // Out
  double hold_until = 0;        // Hold: its `until`
  bool operator==(const Manoeuvre&) const = default;
};

enum class PilotExitTag : uint8_t { Out = 0, In = 1 };
struct PilotExit {
  PilotExitTag tag = PilotExitTag::Out;
  std::array<float, 2> dir{};  // Out
  bool operator==(const PilotExit&) const = default;
};

// The level as the member's first tick sums it up (team::summarize_map).
struct Summary {
  uint64_t flags = 0;
  float neighbour_m = 0;  // upper median of each flag's distance to its nearest other flag
  float width_m = 0;      // the largest distance between two flags
  uint64_t on_ground = 0;
  uint64_t air = 0;
  uint64_t sea = 0;
  uint64_t walkers = 0;
  bool operator==(const Summary&) const = default;
};

std::string_view name(AreaKind v);
std::string_view name(SpotCause v);
std::string_view name(MoveKind v);
std::string_view name(FlightPlanTag v);
std::string_view name(ManoeuvreTag v);
std::string_view name(PilotExitTag v);

// The printed form, appended to `out`. Floats take the fewest significant digits that read back the same, with at
// least one digit after the point; 1e16 and above, or below 1e-4 and not zero, in exponent form (5e-5, 2e16).
void print(std::string& out, float v);
void print(std::string& out, double v);
void print(std::string& out, uint64_t v);
void print(std::string& out, int64_t v);
void print(std::string& out, std::optional<uint64_t> v);
void print(std::string& out, std::optional<float> v);
void print(std::string& out, AreaKind v);
void print(std::string& out, SpotCause v);
void print(std::string& out, MoveKind v);
void print(std::string& out, trip::TravelKind v);
void print(std::string& out, craft::VehicleKind v);
void print(std::string& out, const Goal& v);
void print(std::string& out, const Role& v);
void print(std::string& out, const std::optional<Role>& v);
void print(std::string& out, const FlightPlan& v);
void print(std::string& out, const Manoeuvre& v);
void print(std::string& out, const PilotExit& v);
void print(std::string& out, const Summary& v);
// The move label: the kind, or the kind, "+" and the cause while the bot holds a spot (TakeCover+ShotHeard).
void print_move_label(std::string& out, MoveKind kind, std::optional<SpotCause> spot);

// The printed form as a new text.
template <class T>
std::string printed(const T& v) {
  std::string out;
  print(out, v);
  return out;
}

}  // namespace bots
