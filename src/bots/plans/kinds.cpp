// Names and printed forms of the bots' enumerations. Every number goes through one float writer, so the traces of
// the team and of the individuals read alike.
#include "bots/plans/kinds.h"

#include <charconv>
#include <cmath>

#include "physics/craft_drive.h"

namespace bots {
namespace {

// The shortest digits that read back, laid out without an exponent between 1e-4 and 1e16 (as 9500000000000000.0
// rather than the exact 9499999507316736.0) and with one outside (5e-5, 2e16).
template <class F>
void print_real(std::string& out, F v) {
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  if (std::isinf(v)) {
    out += v > 0 ? "inf" : "-inf";
    return;
  }
  // Zero has to leave here: it lies below 1e-4, so the exponent form would print it as "0e0". The
  // comparison also holds for -0.0, which is how the sign gets dropped.
  if (v == F(0)) {
    out += "0.0";  // either sign
    return;
  }
  char buffer[64];
  // Without a precision, to_chars gives the shortest digits that read back as the same F. So a
  // float must stay a float: 0.1f gives "1e-01", but widened to double it would give
  // 1.0000000149011612e-01.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
  // A failed conversion leaves an empty view, which has no 'e' and so adds nothing to the output.
  const std::string_view s(buffer, ec == std::errc() ? end : buffer);
  const size_t e = s.find('e');
  if (e == std::string_view::npos) {
    out += s;
    return;
  }
  std::string_view mantissa = s.substr(0, e);
  const bool negative = !mantissa.empty() && mantissa[0] == '-';
  if (negative) mantissa.remove_prefix(1);
  int exponent = 0;
  // from_chars takes a minus sign but stops at a plus, so the plus is stepped over: "1.25e+03"
  // gives 3, "5e-05" gives -5.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
  // The significant digits alone.
  char digits[40];
  size_t n = 0;
  // Dropping the point leaves digits whose first one stands at 10^exponent: "1.25e+01" becomes
  // "125" with n = 3 and exponent 1. A double needs at most 17 digits, so the array has room.
  for (char c : mantissa)
    if (c != '.' && n < sizeof digits) digits[n++] = c;
  if (negative) out += '-';
  const F size = std::fabs(v);
  if (size >= F(1e-4) && size < F(1e16)) {
    // Below one, the zeros after the point number one less than the exponent's size: 2.5e-4 has
    // exponent -4, so three zeros and then "25" give 0.00025.
    if (exponent < 0) {
      out += "0.";
      for (int i = -1; i > exponent; --i) out += '0';
      out.append(digits, n);
      return;
    }
    // The number of digits before the point. Where the significant digits run out, zeros fill up:
    // 1250 has digits "125" and whole = 4, giving "1250". For 12.5, whole = 2 splits "125" into
    // "12" and "5".
    const size_t whole = static_cast<size_t>(exponent) + 1;
    for (size_t i = 0; i < whole; ++i) out += i < n ? digits[i] : '0';
    out += '.';
    // A whole value still gets ".0", so a real never reads like an integer in the output.
    if (whole >= n) {
      out += '0';
    } else {
      out.append(digits + whole, n - whole);
    }
    return;
  }
  // A single digit stands without a point, as in 5e-5; more digits give 2.5e-5.
  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits + 1, n - 1);
  }
  out += 'e';
  // The cast selects the integer writer, since a plain int would be ambiguous between the number
  // overloads. It also drops the plus and the leading zeros of to_chars, so "2e+16" comes out as
  // 2e16.
  print(out, static_cast<int64_t>(exponent));
}

template <size_t N>
void print_list(std::string& out, const std::array<float, N>& v) {
  out += '[';
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) out += ", ";
    print(out, v[i]);
  }
  out += ']';
}

}  // namespace

// The switch has no default, so a compiler can warn when an enumerator is added without a name; a
// value outside the enumeration falls through to "?". The views point at string literals and stay
// valid. The name functions below follow the same pattern.
std::string_view name(AreaKind v) {
  switch (v) {
    case AreaKind::City: return "City";
    case AreaKind::Open: return "Open";
    case AreaKind::AirSea: return "AirSea";
    case AreaKind::Far: return "Far";
  }
  return "?";
}

std::string_view name(SpotCause v) {
  switch (v) {
    case SpotCause::Hit: return "Hit";
    case SpotCause::ShotHeard: return "ShotHeard";
    case SpotCause::Heard: return "Heard";
  }
  return "?";
}

std::string_view name(MoveKind v) {
  switch (v) {
    case MoveKind::Fight: return "Fight";
    case MoveKind::Flank: return "Flank";
    case MoveKind::TakeCover: return "TakeCover";
    case MoveKind::Retreat: return "Retreat";
    case MoveKind::Heal: return "Heal";
    case MoveKind::Repair: return "Repair";
    case MoveKind::Board: return "Board";
    case MoveKind::Drive: return "Drive";
    case MoveKind::Mine: return "Mine";
    case MoveKind::GoToGoal: return "GoToGoal";
    case MoveKind::FindMedic: return "FindMedic";
  }
  return "?";
}

std::string_view name(FlightPlanTag v) {
  switch (v) {
    case FlightPlanTag::OverLand: return "OverLand";
    case FlightPlanTag::Land: return "Land";
    case FlightPlanTag::Pass: return "Pass";
    case FlightPlanTag::Engage: return "Engage";
  }
  return "?";
}

std::string_view name(ManoeuvreTag v) {
  switch (v) {
    case ManoeuvreTag::Rise: return "Rise";
    case ManoeuvreTag::Out: return "Out";
    case ManoeuvreTag::Climb: return "Climb";
    case ManoeuvreTag::Go: return "Go";
    case ManoeuvreTag::Hold: return "Hold";
    case ManoeuvreTag::Failed: return "Failed";
  }
  return "?";
}

std::string_view name(PilotExitTag v) {
  switch (v) {
    case PilotExitTag::Out: return "Out";
    case PilotExitTag::In: return "In";
  }
  return "?";
}

// Like the other writers, these append and never clear `out`. Two overloads keep each value at its
// own width, on which the shortest digits depend.
void print(std::string& out, float v) { print_real(out, v); }
void print(std::string& out, double v) { print_real(out, v); }

// The longest value, -9223372036854775808, takes 20 characters. to_chars writes no terminator, so
// the length comes from `end`.
void print(std::string& out, int64_t v) {
  char buffer[24];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, ec == std::errc() ? end : buffer);
}

void print(std::string& out, uint64_t v) {
  char buffer[24];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, ec == std::errc() ? end : buffer);
}

// The wrapper keeps a missing value apart from a zero: "None" against "Some(0)".
void print(std::string& out, std::optional<uint64_t> v) {
  if (!v) {
    out += "None";
    return;
  }
  out += "Some(";
  print(out, *v);
  out += ')';
}

void print(std::string& out, std::optional<float> v) {
  if (!v) {
    out += "None";
    return;
  }
  out += "Some(";
  print(out, *v);
  out += ')';
}

void print(std::string& out, AreaKind v) { out += name(v); }
void print(std::string& out, SpotCause v) { out += name(v); }
void print(std::string& out, MoveKind v) { out += name(v); }
void print(std::string& out, trip::TravelKind v) { out += trip::name(v); }
void print(std::string& out, craft::VehicleKind v) { out += craft::name(v); }

void print(std::string& out, const Goal& v) {
  out += name(v.tag);
  out += '(';
  switch (v.tag) {
    case GoalTag::Flag: print(out, v.flag); break;
    // Both coordinates go through the list writer, so x = 12 and z = -3.5 print as ([12.0, -3.5])
    // after the tag's name.
    case GoalTag::Point: print_list(out, std::array<float, 2>{v.x, v.z}); break;
  }
  out += ')';
}

// The tag decides which fields are read: the seat is printed for a passenger only, and a leader or
// free role is its bare name without parentheses.
void print(std::string& out, const Role& v) {
  out += name(v.tag);
  switch (v.tag) {
    case RoleTag::Leader:
    case RoleTag::Free: return;
    case RoleTag::Follow:
    case RoleTag::Drive:
      out += '(';
      print(out, v.id);
      out += ')';
      return;
    case RoleTag::Passenger:
      out += '(';
      print(out, v.id);
      out += ", ";
      print(out, v.seat);
      out += ')';
      return;
  }
}

void print(std::string& out, const std::optional<Role>& v) {
  if (!v) {
    out += "None";
    return;
  }
  out += "Some(";
  print(out, *v);
  out += ')';
}

// Only the fields that belong to the tag are printed, so two plans that differ in an unused field
// read the same.
void print(std::string& out, const FlightPlan& v) {
  out += name(v.tag);
  switch (v.tag) {
    case FlightPlanTag::OverLand:
    case FlightPlanTag::Land: return;
    case FlightPlanTag::Pass:
      out += " { target: ";
      print_list(out, v.target);
      out += ", weapon: ";
      print(out, v.weapon);
      out += " }";
      return;
    case FlightPlanTag::Engage:
      out += " { player: ";
      print(out, v.player);
      out += " }";
      return;
  }
}

void print(std::string& out, const Manoeuvre& v) {
  out += name(v.tag);
  switch (v.tag) {
    case ManoeuvreTag::Rise:
    case ManoeuvreTag::Go:
    case ManoeuvreTag::Failed: return;
    case ManoeuvreTag::Out:
      out += " { dir: ";
      print_list(out, v.dir);
      out += ", until: ";
      print(out, v.until);
      out += ", leg: ";
      // The braces widen the leg to the unsigned overload and reject a narrowing conversion at
      // compile time.
      print(out, uint64_t{v.leg});
      out += " }";
      return;
    case ManoeuvreTag::Climb:
      out += " { dir: ";
      print_list(out, v.dir);
      out += " }";
      return;
    case ManoeuvreTag::Hold:
      out += " { until: ";
      // Hold prints its own field under the same label, "until", that Out uses for v.until.
      print(out, v.hold_until);
      out += " }";
      return;
  }
}

void print(std::string& out, const PilotExit& v) {
  out += name(v.tag);
  switch (v.tag) {
    case PilotExitTag::In: return;
    case PilotExitTag::Out:
      out += " { dir: ";
      print_list(out, v.dir);
      out += " }";
      return;
  }
}

void print(std::string& out, const Summary& v) {
  out += "Summary { flags: ";
  print(out, v.flags);
  out += ", neighbour_m: ";
  print(out, v.neighbour_m);
  out += ", width_m: ";
  print(out, v.width_m);
  out += ", on_ground: ";
  print(out, v.on_ground);
  out += ", air: ";
  print(out, v.air);
  out += ", sea: ";
  print(out, v.sea);
  out += ", walkers: ";
  print(out, v.walkers);
  out += " }";
}

// Without a spot the label is the kind alone, not "None" as in the optional writers: Fight, or
// Fight+Hit with one.
void print_move_label(std::string& out, MoveKind kind, std::optional<SpotCause> spot) {
  print(out, kind);
  if (!spot) return;
  out += '+';
  print(out, *spot);
}

}  // namespace bots
