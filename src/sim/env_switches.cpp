// Reading the switch record. Each variable has one of seven rules; a value a rule cannot read gives the field's
// unset state. Environment values are bytes here; "valid Unicode" means valid UTF-8.
#include "sim/env_switches.h"

#include "base/numbers.h"
#include "base/unicode.h"

namespace sim {

namespace {

using Value = std::optional<std::string>;

// False only for exactly "0"; true when unset.
bool on_unless_zero(const Value& v) { return !v || *v != "0"; }

// True when set at all, whatever the value.
bool presence(const Value& v) { return v.has_value(); }

bool exact_word(const Value& v, std::string_view word) { return v && *v == word; }

std::optional<std::string> text(const Value& v) {
  if (!v || !base::is_valid_utf8(*v)) return std::nullopt;
  return v;
}

// One optional "+" and decimal digits, nothing else, within 64 bits.
std::optional<uint64_t> unsigned_integer(std::string_view v) {
  if (!base::is_valid_utf8(v)) return std::nullopt;
  return base::parse_int<uint64_t>(v);
}

std::optional<uint64_t> unsigned_integer(const Value& v) {
  if (!v) return std::nullopt;
  return unsigned_integer(std::string_view(*v));
}

std::optional<uint64_t> integer_or_all(const Value& v) {
  if (v && *v == "all") return TRACE_ALL_BOTS;
  return unsigned_integer(v);
}

// "key:value": the key by the unsigned rule, the value in the standard float notation.
std::optional<StreetwiseOverride> key_and_value(const Value& v) {
  if (!v) return std::nullopt;
  std::string_view s = *v;
  size_t colon = s.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::optional<uint64_t> key = unsigned_integer(s.substr(0, colon));
  std::optional<float> value = base::parse_f32(s.substr(colon + 1));
  if (!key || !value) return std::nullopt;
  return StreetwiseOverride{.key = *key, .value = *value};
}

}  // namespace

EnvSwitches read_env_switches(const base::EnvLookup& env) {
  EnvSwitches s;
  s.contact_order = on_unless_zero(env("CORVALISK_CONTACT_ORDER"));
  s.conquest_spawn_map = on_unless_zero(env("CORVALISK_CONQUEST_SPAWN_MAP"));
  s.navgen = on_unless_zero(env("CORVALISK_NAVGEN"));
  s.nav_tanks = exact_word(env("CORVALISK_NAV_TANKS"), "gridswim");
  s.ai_debug_entry = presence(env("CORVALISK_AI_DEBUG_ENTRY"));
  s.bots_profile = text(env("CORVALISK_BOTS_PROFILE"));
  s.bots_params = text(env("CORVALISK_BOTS_PARAMS"));
  s.bots_memory_trace = presence(env("CORVALISK_BOTS_MEMORY_TRACE"));
  s.bots_radio = presence(env("CORVALISK_BOTS_RADIO"));
  s.bots_mods = presence(env("CORVALISK_BOTS_MODS"));
  s.bots_trace = presence(env("CORVALISK_BOTS_TRACE"));
  s.bots_me = unsigned_integer(env("CORVALISK_BOTS_ME"));
  s.bots_coarse = presence(env("CORVALISK_BOTS_COARSE"));
  s.bots_actions = presence(env("CORVALISK_BOTS_ACTIONS"));
  s.bots_wounded = presence(env("CORVALISK_BOTS_WOUNDED"));
  s.bots_shot = presence(env("CORVALISK_BOTS_SHOT"));
  s.bots_air = presence(env("CORVALISK_BOTS_AIR"));
  s.bots_streetwise = key_and_value(env("CORVALISK_BOTS_STREETWISE"));
  s.cover_trace = presence(env("CORVALISK_COVER_TRACE"));
  s.ambush_trace = presence(env("CORVALISK_AMBUSH_TRACE"));
  s.tps_trace = integer_or_all(env("CORVALISK_TPS_TRACE"));
  s.spot_trace = presence(env("CORVALISK_SPOT_TRACE"));
  s.fire_trace = presence(env("CORVALISK_FIRE_TRACE"));
  s.vtol_fine = presence(env("CORVALISK_VTOL_FINE"));
  s.navmesh_link_times = presence(env("NAVMESH_LINK_TIMES"));
  return s;
}

EnvSwitches read_env_switches() { return read_env_switches(base::process_env()); }

const EnvSwitches& env_switches() {
  // A function-local static is initialised exactly once even when threads race to it; the record is allocated
  // and kept for the life of the process so no reader ever sees it destroyed.
  static const EnvSwitches* const switches = new EnvSwitches(read_env_switches());
  return *switches;
}

}  // namespace sim
