// A plane on the ground: the search for a free take-off run (16 headings round the nose, each walked over the
// ground vehicles' path graph and cut by sight lines and by objects), the taxi steering with its sign that flips
// when steering makes the error grow, the rotation and the give-up rule. The search runs only until a heading is
// stored; landing clears it.
#include <algorithm>
#include <cmath>

#include "bots/api/views.h"
#include "bots/body/mesh_graph.h"
#include "bots/body/world.h"
#include "bots/individual/pilot/pilot.h"
#include "bots/individual/pilot/pilot_internal.h"
#include "sim/sim.h"

namespace pilot {

using namespace detail;

namespace {

inline constexpr float FULL_RUN_M = 250.0f;
inline constexpr std::array<float, 16> HEADINGS{0, 15, -15, 30, -30, 45, -45, 60, -60, 90, -90, 120, -120, 150, -150, 180};

// The ground vehicles' path graph of the bots' world. The world keeps the navigation mesh's graph; the tank grid
// joins it with the way finding's graphs, and takes the mesh graph's place here when the level has one.
const body::PathGraph* ground_graph(const sim::BotView& view, const body::BodyWorld& world) {
  if (!view.sim) return nullptr;
  return query::world_query(world.graph, view.sim->level);
}

float run_length(const sim::BotView& view, const body::PathGraph* graph, const FlightState& f,
                 std::array<float, 2> h) {
  if (!graph) return FULL_RUN_M;
  const std::array<float, 2> side{-h[1], h[0]};
  for (float a = 12.0f; a <= 248.0f; a += 4.0f) {
    for (float o : {0.0f, -4.0f, 4.0f}) {
      const float x = f.position.x + a * h[0] + o * side[0];
      const float z = f.position.z + a * h[1] + o * side[1];
      const bool clear = graph->cell_flag(x, z) || ground_at(view, x, z) < f.position.y - 6.0f;
      if (!clear) return a;
    }
  }
  return FULL_RUN_M;
}

std::array<float, 2> search_heading(PilotState& state, const FlightState& f, const PilotContext& c,
                                    const body::BodyWorld& world) {
  const sim::BotView& view = c.view;
  const float nl = std::max(hlen(f.forward.x, f.forward.z), 0.001f);
  const std::array<float, 2> n{f.forward.x / nl, f.forward.z / nl};
  const bool high = f.height > 5.0f;
  const body::PathGraph* graph = high ? nullptr : ground_graph(view, world);
  static constexpr std::array<float, 3> OFFSETS{0.0f, -8.0f, 8.0f};
  const size_t offsets = high ? 1 : 3;
  if (view.sim) {
    bot_api::soldier_views(view, 0, view.sim->control_objects.size(), state.objects);
  } else {
    state.objects.clear();
  }
  std::optional<std::array<float, 2>> best;
  float best_r = 0;
  for (float w : HEADINGS) {
    const std::array<float, 2> h = turn(n, w);
    const std::array<float, 2> side{-h[1], h[0]};
    float r = run_length(view, graph, f, h);
    for (size_t i = 0; i < offsets; ++i) {
      const float o = OFFSETS[i];
      const Vec3 from{f.position.x + o * side[0], f.position.y + 2.0f, f.position.z + o * side[1]};
      const Vec3 to{from.x + r * h[0], from.y, from.z + r * h[1]};
      if (sight_blocked(view, from, to)) r = std::min(r, 40.0f);
    }
    for (const bot_api::SoldierView& o : state.objects) {
      if (o.row == c.seat.vehicle || !(o.size < 25.0f)) continue;
      const float dx = o.position.x - f.position.x;
      const float dz = o.position.z - f.position.z;
      const float a = dx * h[0] + dz * h[1];
      const float l = std::fabs(dx * side[0] + dz * side[1]);
      if (a >= 6.0f && a < r && l < std::min(o.size, 15.0f) * 0.5f + 4.0f &&
          std::fabs(o.position.y - f.position.y) < 8.0f) {
        r = a;
      }
    }
    if (r >= FULL_RUN_M) return h;
    if (!best || r > best_r + 1.0f) {
      best = h;
      best_r = r;
    }
  }
  return *best;
}

}  // namespace

namespace detail {

bool ground_run(PilotState& state, const FlightState& f, const PilotContext& c, const body::BodyWorld& world,
                std::vector<sim::ControlInput>& out) {
  const double now = c.view.time;
  if (!state.takeoff) state.takeoff = search_heading(state, f, c, world);
  const std::array<float, 2> h = *state.takeoff;
  const float e = bearing(h[0], h[1], f.forward.x, f.forward.z);
  if (now >= state.next_steer) {
    state.next_steer = now + 0.5;
    if (state.steer_sample && f.speed > 2.0f && std::fabs(e) > 3.0f &&
        std::fabs(e) > std::fabs(state.steer_sample->second) + 0.5f) {
      state.steer_sign = -state.steer_sign;
    }
    state.steer_sample = std::pair<double, float>{now, e};
  }
  push(out, IN_YAW, clampf(e / 15.0f, -1.0f, 1.0f) * (f.speed < 20.0f ? state.steer_sign : 1.0f));
  if (std::fabs(e) > 25.0f) {
    drop(out, IN_THROTTLE);
    push(out, IN_THROTTLE, f.speed > 8.0f ? 0.0f : 0.5f);
  }
  if (f.speed < 2.0f) {
    if (!state.stuck_since) state.stuck_since = now;
    if (now - *state.stuck_since > 25.0) return true;
  } else {
    state.stuck_since.reset();
  }
  float d = 0;
  if (f.speed > 12.0f) {
    const Vec3 from{f.position.x, f.position.y + 2.0f, f.position.z};
    const bool blocked = sight_blocked(c.view, from, from + f.velocity * 2.5f);
    if (f.speed > 32.0f || (f.speed > 26.0f && blocked)) {
      d = f.pitch_rate * -0.03f + ((blocked ? 25.0f : 15.0f) - f.pitch) * 0.08f;
    }
  }
  push(out, IN_PITCH, -clampf(d, -1.0f, 1.0f));
  push(out, IN_ROLL, clampf(f.roll_rate * 0.01f + f.roll * 0.03f, -1.0f, 1.0f));
  return false;
}

}  // namespace detail

}  // namespace pilot
