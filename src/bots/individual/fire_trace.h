// The fire trace: a per-bot recorder that watches how a bot on foot handles its engagements, groups its ticks into
// contacts and writes a "fire" line per contact, a "firelife" line when the life ends and, for the one bot the
// switches name, a "fireme" line per counted tick. It only reads; it exists only with CORVALISK_FIRE_TRACE. It
// also carries the still trace's counters, which the action step keeps.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bots/api/own_shots.h"
#include "bots/individual/fire_state.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace fire_trace {

inline constexpr double CONTACT_GAP_S = 1.0;   // a contact ends after this long with neither target nor candidate
inline constexpr float FACED_DEG = 30.0f;      // a candidate within this of facing the bot faces it

struct FireStats {
  double s = 0, clear_s = 0, clear_idle_s = 0, moving_s = 0, moving_fire_s = 0, not_easiest_s = 0,
         blocked_alt_s = 0, pistol_s = 0, pistol_loaded_s = 0, pistol_far_s = 0, armour_s = 0;
  std::map<std::string_view, double> why;  // seconds per reason; keys view static texts
  uint32_t armour_shots = 0, grenades = 0, shots = 0;
};

struct FireContact {
  std::optional<double> to_target, to_aimed, to_fire, to_shot;
  std::optional<uint64_t> target;
  std::optional<std::string> weapon;
  std::optional<float> d0;
  std::optional<float> turn0;
  std::optional<bool> faced0;
  double start = 0;
  double last = 0;
  uint64_t most = 0;
  uint32_t switches = 0;
  FireStats stats;
};

struct FireCandidate {
  uint64_t player = 0;
  sim::Vec3 point{};
  float distance = 0;
  float angle = 0;  // from the eye's forward axis [deg]
  bool clear = false;
};

struct CurrentStop {
  std::string key;
  double start = 0;
  double moved_before = 0;
};

class FireRecorder {
 public:
  FireRecorder(uint64_t seed, uint64_t player) : seed(seed), player(player) {}
  FireRecorder(const FireRecorder&) = delete;
  FireRecorder& operator=(const FireRecorder&) = delete;
  ~FireRecorder();  // writes the summary (trace_line)

  bool started = false;
  double start_time = 0;
  double last_time = 0;
  std::optional<FireContact> contact;
  FireStats lifetime;
  std::string mind;
  std::string branch;
  uint64_t seed = 0;
  uint64_t player = 0;
  uint32_t team = 0;
  double foot_s = 0;
  double recall_s = 0;
  uint32_t lost = 0, found = 0;
  uint32_t contacts = 0;
  uint64_t shot_cursor = bot_api::SHOT_CURSOR_NONE;
  bool quiet = false;
  // Kept by the still trace.
  double quiet_s = 0;
  std::map<std::string, double> still;
  std::map<std::string, uint32_t> stops;
  std::optional<CurrentStop> current_stop;
  double moving = 0;
  // The observation's kept lists.
  std::vector<FireCandidate> candidates;
  std::vector<sim::Vec3> mates;
  std::vector<std::pair<float, uint64_t>> in_range;
};

// The observation of one tick, the life's last step.
void decide_fire(FireRecorder& recorder, const sim::BotView& view, std::string_view mind, const life::FireState& state,
                 std::string_view label, float range, const std::vector<sim::ControlInput>& inputs);
// Ends the open contact (if any) into the lifetime sums and writes its "fire" line.
void close_contact(FireRecorder& recorder);
// close_contact, then the "firelife" line when the recorder has started.
void trace_line(FireRecorder& recorder);
// The statistics members of both lines.
nlohmann::json record(const FireStats& stats);

// Shared by the traces: round(x × 10^n) / 10^n with halves away from zero, null when not finite.
nlohmann::json rounded(double x, int decimals = 2);
// One write of the line to standard error; a line that cannot be written is dropped.
void write_line(const std::string& line);

}  // namespace fire_trace
