// Air combat of a plane against other aircraft: the memory of the aircraft seen, the threat from behind, the target
// lock, eight manoeuvres and the flight controller that turns a wanted direction into stick inputs. With neither a
// lock nor a threat the dogfight answers nothing and the plane flies by its own plan. Also the two filters the
// flying body takes its fire candidates and its flags from.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bots/api/views.h"
#include "bots/individual/random.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace pilot {

struct AirTrack {
  bool threat = false;
  double threat_since = 0;
  sim::ObjectRow vehicle;  // tracks are keyed by it
  sim::PlayerRow player;
  double first_seen = 0;
  sim::Vec3 position{};  // last observed
  double seen = 0;
  sim::Vec3 velocity{};  // estimated
  bool enemy = false;
  bool slow = false;  // a helicopter or an airship
};

struct TurnTimer {
  bool running = false;
  double start = 0;
  float limit = 0;  // [s]
};

struct Dogfight {
  bool rates_valid = false;
  std::array<sim::Vec3, 3> last_axes{};  // right, up, forward
  double last_axes_time = 0;
  float pitch_rate = 0;  // [deg/s]
  float yaw_rate = 0;
  float roll_rate = 0;
  float pitch_trim = 0;      // -0.5 to 0.9
  float roll_authority = 0;  // [deg/s² per unit stick]; 0 until learned
  float last_roll_stick = 0;
  float yaw_trim = 0;  // -20 to 20 [deg]
  TurnTimer turn_timer;
  std::vector<AirTrack> tracks;
  std::array<float, 2> aim_prev{};  // [deg]
  std::array<float, 2> aim_next{};
  double aim_next_time = 0;
  double fire_until = 0;
  double alt_next = 0;
  double terrain_next = 0;
  double pull_out_until = 0;
  double extend_until = 0;
  double trace_last = -1.0e300;
  bool blocked = false;
  bot_api::SoldierView scratch;  // room for the views asked of other vehicles, so that a fight allocates nothing
};

struct AirLock {
  bool present = false;
  sim::PlayerRow player;
  double since = 0;
  sim::Vec3 position{};
  double seen = 0;
  sim::Vec3 velocity{};
};

inline constexpr uint64_t NOBODY = ~0ull;  // an entry of avoid_players that names nobody

struct AirOrders {
  std::optional<sim::PlayerRow> target;  // the player the bot was sent after
  bool has_home = false;
  sim::Vec3 home{};
  std::array<uint64_t, 6> avoid_players{NOBODY, NOBODY, NOBODY, NOBODY, NOBODY, NOBODY};
  float aim_spread = 0;  // [deg]
  float reaction = 0;    // [s] a lock is held before the guns fire
};

// The ground function of the dogfight: the higher of the terrain (the lowest float off it) and the water.
float view_ground(const sim::BotView& view, float x, float z);

// The stick inputs, or none when there is neither a lock nor a threat. At most 8 entries, appended to `out`.
bool dogfight(Dogfight& fight, AirLock& lock, const sim::BotView& view, const sim::SeatView& seat,
              std::span<const sim::PlayerView> players, life::RandomStream& random, const AirOrders& orders,
              uint64_t player, std::vector<sim::ControlInput>& out);

// The "run" weave: 0.45 to one side while floor(t / 2.5) is even, to the other while it is odd.
float weave(double t);
// Limits the climb of a wanted direction to clamp(speed - 65, 0, 60) degrees;
// true when it changed the direction.
bool climb_limit(sim::Vec3& direction, float speed);

void track_rates(Dogfight& fight, const std::array<sim::Vec3, 3>& axes, double t);

struct Stick {
  float pitch = 0;
  float roll = 0;
  float yaw = 0;
};
Stick stick(Dogfight& fight, const std::array<sim::Vec3, 3>& axes, sim::Vec3 velocity, sim::Vec3 direction,
            sim::Vec3 los_rate, float dt);

// The players of the bot's side, and those of other sides within 65 degrees of `direction` and beyond 60 m.
void ahead_views(std::span<const sim::PlayerView> players, const sim::BotView& view, std::array<float, 2> direction,
                 sim::Vec3 position, std::vector<sim::PlayerView>& out);
// The indices first to end - 1 of the flags not held by the bot's side.
void open_flags(std::span<const bot_api::FlagView> flags, uint64_t first, uint64_t end, const sim::BotView& view,
                std::vector<uint64_t>& out);

}  // namespace pilot
