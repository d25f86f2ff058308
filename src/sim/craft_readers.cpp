// The template values of a craft's parts. "Number" takes only a numeric value; "vector" takes three numbers, or a
// single number as (n, 0, 0); "flag" is true for a number other than 0. Anything else leaves the default.
#include "sim/craft_readers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/unicode.h"

namespace craft {
namespace {

// Template properties become the value structs of the part kinds here. A reader starts from a
// default-constructed struct and overwrites a field when its property has a usable type, so most
// defaults live in the struct definitions. This function does the type check for plain numbers,
// and read_number and read_flag build on it. Apart from that, engine_curve expands a few control
// points into full tables, which torque_curve and gear_curve build once and share.
std::optional<double> number(const create::TemplateNode& node, std::string_view property) {
  const create::PropertyValue* v = create::find_property(node, property);
  if (!v) return std::nullopt;
  if (const auto* n = std::get_if<create::Number>(v)) return n->value;
  return std::nullopt;
}

void read_number(const create::TemplateNode& node, std::string_view property, float& field) {
  if (auto n = number(node, property)) field = static_cast<float>(*n);
}

// A single number also sets y and z to 0 instead of keeping their defaults. A list of any length
// but three leaves the whole field as it was.
void read_vector(const create::TemplateNode& node, std::string_view property, sim::Vec3& field) {
  const create::PropertyValue* v = create::find_property(node, property);
  if (!v) return;
  if (const auto* n = std::get_if<create::Number>(v)) {
    field = {static_cast<float>(n->value), 0, 0};
  } else if (const auto* vec = std::get_if<create::Vector>(v); vec && vec->values.size() == 3) {
    field = {static_cast<float>(vec->values[0]), static_cast<float>(vec->values[1]),
             static_cast<float>(vec->values[2])};
  }
}

bool read_flag(const create::TemplateNode& node, std::string_view property) {
  auto n = number(node, property);
  // NaN compares unequal to 0 and so counts as true.
  return n && *n != 0;
}

// A double to a signed 32-bit integer: NaN gives 0, values past the range saturate, the rest truncate.
int32_t saturating_i32(double x) {
  // NaN has to be caught first: it fails both comparisons below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(x)) return 0;
  // Both limits are exact as doubles, so what passes these two tests fits the cast.
  if (x <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (x >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(x);
}

constexpr std::pair<uint32_t, float> TORQUE_POINTS[] = {{0, 0.7f}, {10, 0.8f}, {30, 0.9f},
                                                        {60, 1.0f}, {85, 0.85f}, {100, 0.7f}};
constexpr std::pair<uint32_t, float> GEAR_POINTS[] = {{20, 3.5f}, {40, 2.2f}, {60, 1.5f}, {80, 1.1f}, {100, 0.94f}};

}  // namespace

EngineCurve engine_curve(std::span<const std::pair<uint32_t, float>> points) {
  // Value initialisation zeroes the array, so an empty span gives 101 zeros.
  EngineCurve out{};
  if (points.empty()) return out;
  for (size_t i = 0; i < CURVE_SAMPLES; ++i) {
    // With the gear points, samples 0 to 20 all take 3.5.
    if (i <= points.front().first) {
      out[i] = points.front().second;
      continue;
    }
    if (i >= points.back().first) {
      out[i] = points.back().second;
      continue;
    }
    // The two tests above leave `i` strictly between the first and last index, so the search ends
    // inside the span. It stops at the first index not below `i`, which makes i1 greater than i0
    // and rules out a division by zero, even with duplicate indexes.
    size_t k = 1;
    while (points[k].first < i) ++k;
    const auto [i0, v0] = points[k - 1];
    const auto [i1, v1] = points[k];
    // For torque sample 20 the neighbours are (10, 0.8) and (30, 0.9): t is 0.5 and the result
    // 0.85.
    const float t = static_cast<float>(i - i0) / static_cast<float>(i1 - i0);
    out[i] = v0 + (v1 - v0) * t;
  }
  return out;
}

const EngineCurve& torque_curve() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const EngineCurve curve = engine_curve(TORQUE_POINTS);
  return curve;
}

const EngineCurve& gear_curve() {
  static const EngineCurve curve = engine_curve(GEAR_POINTS);
  return curve;
}

sim::RotationalBundle read_rotational_bundle(const create::TemplateNode& node) {
  sim::RotationalBundle b;
  read_vector(node, "minrotation", b.min_rotation);
  read_vector(node, "maxrotation", b.max_rotation);
  read_vector(node, "maxspeed", b.max_speed);
  read_vector(node, "acceleration", b.acceleration);
  read_vector(node, "continousrotationspeed", b.continous_rotation_speed);
  // The axis order is fixed as yaw, pitch, roll. An axis without a readable binding stays empty,
  // which differs from input 0, the yaw input.
  b.input_axis[0] = input_by_name(node, "inputtoyaw");
  b.input_axis[1] = input_by_name(node, "inputtopitch");
  b.input_axis[2] = input_by_name(node, "inputtoroll");
  b.automatic_reset = read_flag(node, "automaticreset");
  b.remember_excess_input = read_flag(node, "rememberexcessinput");
  return b;
}

uint32_t engine_type(const create::PropertyValue* value) {
  if (!value) return 0;
  if (const auto* n = std::get_if<create::Number>(value)) {
    // Written as a negated test so that NaN gives 0 along with zero and negative numbers.
    if (!(n->value > 0)) return 0;
    // The limit is applied before the cast, since converting a double beyond 32 bits is undefined.
    // A fraction is cut off: 6.9 gives 6.
    return static_cast<uint32_t>(std::min(n->value, 4294967295.0));
  }
  const auto* t = std::get_if<create::Text>(value);
  if (!t) return 0;
  const std::string lower = base::ascii_lower(t->text);
  if (lower == "c_etplane") return 1;
  if (lower == "c_etcar") return 2;
  if (lower == "c_ettank") return 6;
  if (lower == "c_etship") return 9;
  if (lower == "c_etrocket") return 17;
  if (lower == "c_ettorpedo") return 25;
  return 0;
}

sim::WingPart read_wing(const create::TemplateNode& node) {
  sim::WingPart w;
  read_number(node, "winglift", w.wing_lift);
  read_number(node, "flaplift", w.flap_lift);
  read_number(node, "pitchoffset", w.pitch_offset);
  read_vector(node, "positionoffset", w.position_offset);
  if (auto n = number(node, "regulatetolift")) w.regulate_to_lift = static_cast<float>(*n);
  read_number(node, "wingtoregulatorratio", w.wing_to_regulator_ratio);
  return w;
}

sim::EnginePart read_engine(const create::TemplateNode& node) {
  sim::EnginePart e;
  e.engine_type = engine_type(create::find_property(node, "enginetype"));
  read_number(node, "torque", e.torque);
  read_number(node, "differential", e.differential);
  // Saturating first keeps the conversion defined for huge values; the clamp then holds the count
  // in 1 to 5. So 7.8 becomes 7 and then 5, and NaN becomes 0 and then 1. Without a numeric
  // property the struct's default stays.
  if (auto n = number(node, "numberofgears")) e.number_of_gears = std::clamp(saturating_i32(*n), 1, 5);
  read_number(node, "gearup", e.gear_up);
  read_number(node, "geardown", e.gear_down);
  read_number(node, "gearchangetime", e.gear_change_time);
  read_number(node, "nopropellereffectatspeed", e.no_propeller_effect_at_speed);
  read_number(node, "heatincrement", e.heat_increment);
  read_number(node, "coolingfactor", e.cooling_factor);
  return e;
}

sim::FloatingBundlePart read_floating_bundle(const create::TemplateNode& node, const create::TemplateNode* holder) {
  sim::FloatingBundlePart f;
  read_number(node, "hullheight", f.hull_height);
  read_number(node, "floatmaxlift", f.float_max_lift);
  read_number(node, "floatminlift", f.float_min_lift);
  // Without a holder the name stays unset, and craft_from_template skips the box lookup for such a
  // float.
  if (holder) {
    f.host_name = holder->name;
    // Set before the read so that a holder without a numeric mass counts as 1, the same fallback
    // body_physics uses.
    f.host_mass = 1.0f;
    read_number(*holder, "drag", f.host_drag);
    read_number(*holder, "mass", f.host_mass);
  }
  return f;
}

sim::LandingGearPart read_landing_gear(const create::TemplateNode& node) {
  sim::LandingGearPart g;
  read_number(node, "geardownheight", g.gear_down_height);
  read_number(node, "geardownengineinput", g.gear_down_engine_input);
  read_number(node, "gearupheight", g.gear_up_height);
  read_number(node, "gearupengineinput", g.gear_up_engine_input);
  return g;
}

}  // namespace craft
