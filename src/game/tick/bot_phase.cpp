// The bot phase: every bot with a soldier is given its view of the tick and asked for its control inputs and its
// radio call; the inputs replace its soldier's input slots as a client's would arrive, the calls go into the radio
// log. The factory and controller maps are taken out of the Sim while the controllers run, so that they see the
// Sim read-only; a bot's controller is made on its first tick and dropped once it is no longer an active bot.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "game/tick/tick.h"
#include "physics/anim/soldier_motion.h"
#include "physics/soldier/view.h"
#include "sim/aim_queue.h"
#include "sim/bot_view.h"

namespace sim {
namespace {

inline constexpr uint64_t AXIS_INPUTS = 6;  // inputs 0 to 5 are axes, quantised like a client's

struct BotResult {
  std::optional<ObjectRow> soldier;  // the player's soldier as it was when the bot was asked
  std::vector<ControlInput> inputs;
  PlayerRow player;
  std::optional<RadioCall> radio;
};

float health_share(const ControlObject& o) {
  if (!o.armour || !(o.armour->max_hit_points > 0)) return 1.0f;
  return std::clamp(o.armour->hit_points / o.armour->max_hit_points, 0.0f, 1.0f);
}

BotView bot_view(const Sim& sim, PlayerRow row, ObjectRow soldier) {
  const Player& p = sim.players[row];
  const ControlObject& s = sim.control_objects[soldier];
  BotView view{.sim = &sim,
               .player = row,
               .kit = p.kit,
               .team = p.team,
               .time = sim.time,
               .dt = static_cast<float>(sim.dt),
               .soldier = soldier,
               .position = s.mover.body.position,
               .velocity = s.mover.body.velocity,
               .health = health_share(s)};
  if (s.soldier_anim) {
    view.stance = static_cast<uint8_t>(anim::stance(anim::lower_flags(*s.soldier_anim)));
    const soldier::EyeFrame eye = soldier::eye_frame(*s.soldier_anim, s.mover.body);
    view.eye_axes = eye.axes;
    view.eye_position = eye.position;
  }
  if (s.in_vehicle && sim.control_objects.contains(*s.in_vehicle)) {
    const ControlObject& v = sim.control_objects[*s.in_vehicle];
    view.vehicle = BotVehicleView{.vehicle = *s.in_vehicle,
                                  .template_name = v.template_name,
                                  .seat = s.seat,
                                  .rotation = v.mover.body.orientation,
                                  .position = v.mover.body.position,
                                  .velocity = v.mover.body.velocity,
                                  .seat_rotation = v.mover.body.orientation,
                                  .seat_position = v.mover.body.position};
  }
  return view;
}

int64_t saturate_i64(double v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<int64_t>::min())) return std::numeric_limits<int64_t>::min();
  if (v >= static_cast<double>(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(v);
}

int32_t saturate_i32(float v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<float>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (v >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

void write_inputs(SoldierAnim& anim, const std::vector<ControlInput>& inputs) {
  anim.inputs.assign(INPUT_SLOTS, 0.0f);
  anim.input_mask = 0;
  for (const ControlInput& in : inputs) {
    if (in.input >= INPUT_SLOTS) continue;
    anim.inputs[in.input] = quantize_bot_input(in.input, in.value);
    anim.input_mask |= uint64_t{1} << in.input;
  }
  anim.controlled = true;
}

}  // namespace

float quantize_bot_input(uint64_t index, float value) {
  if (index >= AXIS_INPUTS) return value;
  const double a = std::clamp(static_cast<double>(value) * 0.0625, -1.0, 1.0);
  const auto b = static_cast<float>((a + 1.0) * 0.5);
  const int64_t q = saturate_i64(std::trunc(static_cast<double>(b) * 4095.0));
  const auto c = static_cast<float>(((static_cast<double>(q) / 4095.0) * 2.0 - 1.0) * 16.0);
  const int32_t d = saturate_i32(std::nearbyint(c * 100.0f));
  return static_cast<float>(static_cast<double>(d) / 100.0);
}

void bot_phase(Sim& sim) {
  auto factories = std::exchange(sim.factories, {});
  auto controllers = std::exchange(sim.controllers, {});
  std::vector<BotResult> results;
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    const PlayerRow row(r);
    const Player& p = sim.players[row];
    if (!p.is_bot || !active(p)) {
      controllers.erase(row);
      continue;
    }
    const auto factory = factories.find(p.team);
    if (factory == factories.end() || !p.soldier || !sim.control_objects.contains(*p.soldier)) continue;
    const ControlObject& s = sim.control_objects[*p.soldier];
    if (s.removed || !s.soldier_anim) continue;
    std::unique_ptr<BotController>& controller = controllers[row];
    if (!controller) controller = factory->second->make_controller(row);
    if (!controller) {
      controllers.erase(row);
      continue;
    }
    BotView view = bot_view(sim, row, *p.soldier);
    std::vector<ControlInput> inputs = controller->tick(view);
    std::optional<RadioCall> radio = controller->radio(view);
    results.push_back(BotResult{.soldier = p.soldier, .inputs = std::move(inputs), .player = row,
                                .radio = std::move(radio)});
  }
  for (const BotResult& res : results) {
    if (res.soldier && sim.control_objects.contains(*res.soldier)) {
      ControlObject& s = sim.control_objects[*res.soldier];
      if (s.soldier_anim) {
        write_inputs(*s.soldier_anim, res.inputs);
        soldier::queue_aim(s, static_cast<float>(sim.dt));
      }
    }
    if (!res.radio || !sim.players.contains(res.player)) continue;
    const Player& p = sim.players[res.player];
    if (!p.soldier || !active(p) || !sim.control_objects.contains(*p.soldier)) continue;
    sim.radio_log.entries.push_back(RadioEntry{.sender = p.soldier, .target = res.radio->target,
                                               .message = res.radio->message, .tick = sim.tick,
                                               .player = res.player, .team = p.team,
                                               .position = sim.control_objects[*p.soldier].mover.body.position});
  }
  sim.factories = std::move(factories);
  sim.controllers = std::move(controllers);
}

}  // namespace sim
