// Reading ActiveKitPart templates. Single values are the first argument of the last line of a property, read with
// the strict number parse; the two masks gather every line. Heat values come per second in the scripts and are
// kept per tick of 1/30 s.
#include "sim/create/kit_parts.h"

#include <array>
#include <cmath>
#include <utility>

#include "base/numbers.h"
#include "base/unicode.h"
#include "sim/create/template_readers.h"
#include "world/values.h"

namespace create {
namespace {

// Kit scripts become shared records in two steps: read_active_kit_parts walks a kit's addtemplate
// lines and hands each first value to read_active_kit_part, which fills one record through the
// small readers above it. Those readers do not report a missing or unreadable value; they give
// none, INPUT_NONE or no bits, and the record reader supplies the default for the rest. Records
// are built anew on each call and are shared only through the pointer in the returned items.
constexpr float TICKS_PER_S = 30.0f;

// The name is stored without its "c_" prefix, because kit_input_by_name strips that before it
// searches. Several names may share an index: "PIFire" and "PIFire2" both give 8.
struct InputName {
  std::string_view name;
  uint64_t index;
};

// The names kit templates give inputs by; two further names of the game ("PIScreenShot", "PIChangeView") have no
// input and so are left out.
constexpr std::array<InputName, 39> INPUT_NAMES = {{
    {"PIYaw", 0},          {"PIPitch", 1},        {"PIRoll", 2},          {"PIThrottle", 3},
    {"PIMouseLookX", 4},   {"PIMouseLookY", 5},   {"PICameraX", 6},       {"PICameraY", 7},
    {"PIFire", 8},         {"PIAction", 9},       {"PIUse", 10},          {"PIMouseLook", 11},
    {"PIWalk", 12},        {"PIRun", 13},         {"PIMenuSelect1", 14},  {"PIMenuSelect2", 15},
    {"PIMenuSelect3", 16}, {"PIMenuSelect4", 17}, {"PIMenuSelect5", 18},  {"PIMenuSelect6", 19},
    {"PIMenuSelect7", 20}, {"PIMenuSelect8", 21}, {"PIMenuSelect9", 22},  {"PIAltFire", 23},
    {"PIReload", 24},      {"PIDrop", 25},        {"PIToggleCameraMode", 26}, {"PIToggleCamera", 27},
    {"PILie", 28},         {"PICrouch", 29},      {"PISayAll", 44},       {"PISayTeam", 45},
    {"PINextItem", 46},    {"PIPrevItem", 47},    {"PICommunication", 48}, {"PIMap", 50},
    {"PIZoomMap", 51},     {"PINone", 55},        {"PIFire2", 8},
}};

// The name must be written in lower case, since firearm_condition lowers the text it is given and
// then compares exactly.
struct ConditionName {
  std::string_view name;
  uint32_t bits;
};

// The values are separate single bits, so that mask can combine them with OR. Different spellings
// of one condition carry the same bit: "swiming", "swimming" and "c_asmisswimming" all give 8.
constexpr std::array<ConditionName, 11> CONDITIONS = {{
    {"lying", 64}, {"c_asmislying", 64}, {"swiming", 8}, {"swimming", 8}, {"c_asmisswimming", 8},
    {"climbing", 16}, {"c_asmisclimbing", 16}, {"crouching", 32}, {"c_asmiscrouching", 32},
    {"c_asmhideweapon", 2}, {"c_asmlockfreelook", 4},
}};

std::optional<std::string_view> first_argument(const con::Template& tmpl, std::string_view property) {
  return world::first_value(tmpl.get(property));
}

// None covers both an absent property and text that is not a number, so a caller's value_or gives
// the same default in both cases.
std::optional<float> number(const con::Template& tmpl, std::string_view property) {
  const auto v = first_argument(tmpl, property);
  if (!v) return std::nullopt;
  return base::parse_f32(*v);
}

// An absent property and a name outside the table both end as INPUT_NONE, the value
// read_active_kit_parts tests to choose an item's starting mode.
uint64_t input(const con::Template& tmpl, std::string_view property) {
  const auto v = first_argument(tmpl, property);
  if (!v) return sim::INPUT_NONE;
  return kit_input_by_name(*v).value_or(sim::INPUT_NONE);
}

// Lines add up and their order does not matter: one line "lying" and one line "crouching" give 64
// | 32 = 96. A line that is repeated, empty or unknown changes nothing.
uint32_t mask(const con::Template& tmpl, std::string_view property) {
  uint32_t bits = 0;
  for (std::span<const std::string> line : tmpl.get_all(property)) {
    if (!line.empty()) bits |= firearm_condition(line.front());
  }
  return bits;
}

sim::Vec3 acceleration(const con::Template& tmpl, std::string_view property) {
  const base::Vec3f v = read_vec3_trimmed(tmpl, property);
  return {v.x, v.y, v.z};
}

}  // namespace

std::optional<uint64_t> kit_input_by_name(std::string_view text) {
  // Only the prefix is case-sensitive. "c_pialtfire" loses it and matches index 23, while
  // "C_PIAltFire" keeps it and matches nothing.
  if (text.starts_with("c_")) text.remove_prefix(2);
  for (const InputName& n : INPUT_NAMES) {
    if (base::ascii_iequals(text, n.name)) return n.index;
  }
  return std::nullopt;
}

uint32_t firearm_condition(std::string_view text) {
  const std::string lower = base::ascii_lower(text);
  for (const ConditionName& c : CONDITIONS) {
    if (lower == c.name) return c.bits;
  }
  // Text that is no condition name may still be a whole mask: "96" sets the same bits as "lying"
  // and "crouching" together. Unknown words give 0, which leaves a mask unchanged.
  return base::parse_int<uint32_t>(text).value_or(0);
}

std::optional<sim::ActiveKitPartTemplate> read_active_kit_part(const con::TemplateRegistry& registry,
                                                               std::string_view name) {
  const con::Template* tmpl = registry.find("objecttemplate", name);
  // A kit may add templates of other kinds too; this test is what makes read_active_kit_parts pass
  // over them.
  if (!tmpl || !base::ascii_iequals(tmpl->kind, "activekitpart")) return std::nullopt;
  sim::ActiveKitPartTemplate t;
  const float frequency = number(*tmpl, "burstfrequency").value_or(0.0f);
  // A frequency of 10 becomes a period of 0.1. A missing, unreadable or zero frequency gives a
  // period of 0 instead of a division by zero.
  t.burst_period = frequency != 0 ? 1.0f / frequency : 0.0f;
  t.name = tmpl->name;
  t.active_acceleration = acceleration(*tmpl, "setactiveacceleration");
  t.passive_acceleration = acceleration(*tmpl, "setpassiveacceleration");
  t.trigger = input(*tmpl, "settrigger");
  t.activater = input(*tmpl, "setactivater");
  t.positive_mask = mask(*tmpl, "addtopossitivemask");
  t.negative_mask = mask(*tmpl, "addtonegativemask");
  // An increment of 3 per second is stored as 3 / 30 = 0.1 per tick, so whatever applies it must
  // do so once per tick and not scale by time again.
  t.active_heat_per_tick = number(*tmpl, "activeheatincrement").value_or(0.0f) / TICKS_PER_S;
  t.passive_heat_per_tick = number(*tmpl, "passiveheatincrement").value_or(0.0f) / TICKS_PER_S;
  t.cooling_per_tick = number(*tmpl, "coolingfactor").value_or(0.0f) / TICKS_PER_S;
  // Damping is the one number here that defaults to 1, and it is kept as written, without the
  // division by the tick rate.
  t.damping = number(*tmpl, "damping").value_or(1.0f);
  const std::optional<float> override_air = number(*tmpl, "overrideairmovementinhibitations");
  t.override_air_movement = override_air && *override_air != 0;  // -0 is zero; not-a-number is not
  return t;
}

std::vector<sim::KitItem> read_active_kit_parts(const con::TemplateRegistry& registry, std::string_view name) {
  std::vector<sim::KitItem> items;
  const con::Template* kit = registry.find("objecttemplate", name);
  if (!kit) return items;
  for (std::span<const std::string> line : kit->get_all("addtemplate")) {
    if (line.empty()) continue;
    std::optional<sim::ActiveKitPartTemplate> part = read_active_kit_part(registry, line.front());
    if (!part) continue;
    // This has to be read before the next statement, which moves the record out of `part`. A part
    // with an activater starts SwitchedOff, one without starts Off.
    const bool activated = part->activater != sim::INPUT_NONE;
    items.push_back(sim::KitItem{.part = std::make_shared<const sim::ActiveKitPartTemplate>(std::move(*part)),
                                 .state = activated ? sim::KitPartMode::SwitchedOff : sim::KitPartMode::Off});
  }
  return items;
}

}  // namespace create
