// The switch record: feature switches, trace switches and small overrides taken from the environment once per
// process, on the first request from any thread, and never changed afterwards. With an empty environment every
// field has the default written beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/platform.h"

namespace sim {

// The value the bots' stored-value lookup takes in place of the stored one under `key`.
struct StreetwiseOverride {
  uint64_t key = 0;
  float value = 0.0f;

  bool operator==(const StreetwiseOverride&) const = default;
};

// `tps_trace` with this value traces every bot ("all").
inline constexpr uint64_t TRACE_ALL_BOTS = UINT64_MAX;

// One field per variable, named after it; the variable is CORVALISK_ and the field's name in capitals, except
// for the last one, NAVMESH_LINK_TIMES. The CORVALISK_QUALITY_ switches have no field and no effect.
struct EnvSwitches {
  bool contact_order = true;                           // on unless "0": part order while reading templates
  bool conquest_spawn_map = true;                      // on unless "0": spawn point choice outside co-op
  bool navgen = true;                                  // on unless "0": grids from the game's path maps
  bool nav_tanks = false;                              // exactly "gridswim": swimming grids for vehicles
  bool ai_debug_entry = false;                         // presence: trace of vehicle entry requests
  std::optional<std::string> bots_profile{};             // text: the bots' skill profile name
  std::optional<std::string> bots_params{};              // text: path of the last bot parameter layer
  bool bots_memory_trace = false;                      // presence
  bool bots_radio = false;                             // presence
  bool bots_mods = false;                              // presence
  bool bots_trace = false;                             // presence
  std::optional<uint64_t> bots_me{};                     // unsigned: the one bot whose traces are printed
  bool bots_coarse = false;                            // presence
  bool bots_actions = false;                           // presence
  bool bots_wounded = false;                           // presence
  bool bots_shot = false;                              // presence
  bool bots_air = false;                               // presence
  std::optional<StreetwiseOverride> bots_streetwise{};   // "key:value", present only when both parse
  bool cover_trace = false;                            // presence
  bool ambush_trace = false;                           // presence
  std::optional<uint64_t> tps_trace{};                   // unsigned or "all" (TRACE_ALL_BOTS)
  bool spot_trace = false;                             // presence
  bool fire_trace = false;                             // presence
  bool vtol_fine = false;                              // presence
  bool navmesh_link_times = false;                     // presence (NAVMESH_LINK_TIMES)

  bool operator==(const EnvSwitches&) const = default;
};

// The process-wide record. The first call, from whichever thread, reads the environment under a one-time
// initialiser; concurrent first callers wait for it, and every call returns the same record. The record is
// never freed, so threads still running at exit may read it.
const EnvSwitches& env_switches();

// A fresh record from the process's environment, variable by variable. Never fails.
EnvSwitches read_env_switches();
// The same from a given lookup.
EnvSwitches read_env_switches(const base::EnvLookup& lookup);

}  // namespace sim
