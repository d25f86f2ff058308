// The spot trace: a per-bot recorder of how the spots a bot fights from work out (the walk there, the arrival,
// the stay, the exposure to the enemy, the shots), with a "spot" line per episode and a "spotlife" line when the
// life ends. It only reads and exists only with CORVALISK_SPOT_TRACE. `observe` is the observation the life runs
// each tick; the life sets the fight state, the pending reason and query and counts the requests itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace spot_trace {

inline constexpr float ARRIVE_M = 1.2f;          // arrived within this of the spot
inline constexpr float AT_SPOT_M = 2.7f;         // at the spot within this
inline constexpr double NO_TARGET_CLOSE_S = 3.0; // an episode ends after this long without a target
inline constexpr float PUSH_SPEED = 0.5f;        // heading for the spot slower than this is pushing [m/s]

// The spot the life chose, with its cover figures (roof none: the choice gave no figures).
struct SpotChoice {
  std::string_view from;
  sim::Vec3 point{};
  uint32_t rays = 0;
  uint8_t crouch = 0;
  uint8_t stand = 0;
  std::optional<bool> roof;
};

struct FightState {
  bool moving = false;
  bool to_spot = false;
};

struct Toward {
  float sum = 0;
  uint32_t count = 0;
};

struct SpotEpisode {
  std::optional<double> arrived;
  std::optional<double> no_target_since;
  std::string from;
  sim::Vec3 point{};
  uint32_t rays = 0;
  uint8_t crouch = 0, stand = 0;
  std::optional<bool> roof;
  std::string query;
  bool resumed = false;
  bool attacks = false;
  double start = 0, end = 0;
  float start_d = 0, enemy_d = 0, min_d = 0, last_d = 0, walked = 0;
  double at_s = 0, push_s = 0;
  std::array<Toward, 3> toward{};
  double next_sample = 0;
  uint32_t shots_at = 0, shots = 0, samples = 0, sees_stand = 0, hidden_crouch = 0, muzzle_sees = 0, samples_in = 0,
           hidden_in = 0;
  sim::Vec3 position{};  // the bot's, last tick
};

struct Stretch {
  double start = 0, end = 0;
  char letter = 'O';
};

class SpotRecorder {
 public:
  SpotRecorder(uint64_t seed, uint64_t player) : seed(seed), player(player) {}
  SpotRecorder(const SpotRecorder&) = delete;
  SpotRecorder& operator=(const SpotRecorder&) = delete;
  ~SpotRecorder();  // spot_pass

  bool started = false;
  double start_time = 0, last_time = 0;
  std::optional<SpotEpisode> episode;
  uint64_t seed = 0;
  uint64_t player = 0;
  uint32_t team = 0;
  bool cover_fight = false;
  double alive_s = 0, target_s = 0, stopped_s = 0, lying_s = 0, prone_s = 0, to_spot_s = 0;
  std::array<uint32_t, 4> shots_by{};  // by letter S, P, W, O
  uint32_t asked = 0, found = 0, episodes = 0;
  std::vector<Stretch> stretches;
  std::optional<std::string> weapon;
  uint32_t rounds = 0;
  std::optional<FightState> fight;            // set by the life for the coming observation
  std::optional<std::string_view> pending_reason;
  std::optional<std::string> pending_query;
};

// Closes the open episode (if any) and writes its "spot" line with the reason.
void spot(SpotRecorder& recorder, std::string_view reason);
// spot with "gone", then the "spotlife" line when the recorder has started.
void spot_pass(SpotRecorder& recorder);
// One tick's observation, in the order the trace's steps give.
void observe(SpotRecorder& recorder, const sim::BotView& view, bool cover_fight, const std::optional<SpotChoice>& choice,
             std::optional<sim::Vec3> target, bool attacks, const std::vector<sim::ControlInput>& inputs);

}  // namespace spot_trace
