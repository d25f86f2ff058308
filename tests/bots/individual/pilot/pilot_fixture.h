// A round of the shared bot demo game with one bot flying: the bot joins as bots do, its soldier spawns and is
// seated in seat 0 of an aircraft the object factory made from the demo's templates, and every tick the side's
// controller (a test-support controller, installed as the side's factory) runs a pilot body on the bot's view and
// records the view's seat and the inputs. The life step that will choose the body is not built yet. A `Held` bot
// gives the same inputs every tick instead, to measure how the aircraft answers its controls.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "bots/body/world.h"
#include "bots/individual/pilot/pilot.h"
#include "game/entry/entry.h"
#include "gamemaker/level_transports.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "sim/create/object_factory.h"
#include "sim/sim.h"
#include "support/bot_demo.h"

namespace pilot_test {

using sim::Vec3;

enum class Body { Fly, Helicopter, Airship, Held };

// What the controller keeps for the bot, as a life would, and what it saw and did in its last seated tick.
struct Flown {
  Body body = Body::Fly;
  pilot::PilotState state;
  life::RandomStream random{.state = 0x5eed};
  pilot::Combat combat;
  std::function<void(Flown&, const sim::BotView&)> before;  // the moves step's part: orders and flags
  std::function<void(Flown&)> after;                        // right after the body, before the recording
  std::vector<sim::ControlInput> held;  // the inputs of a `Held` bot
  std::vector<sim::ControlInput> inputs;
  std::optional<sim::SeatView> seat;
  double time = 0;
  bool leave = false;
  int ticks = 0;
};

inline const body::BodyWorld& world() {
  static std::shared_ptr<body::BodyWorld> w = body::new_world(bot_demo::level());
  return *w;
}

class PilotController : public sim::BotController {
 public:
  explicit PilotController(Flown& flown) : flown_(flown) {}
  void tick(sim::BotView& view, std::vector<sim::ControlInput>& out) override {
    if (!view.seat || view.seat->seat != 0) return;
    if (flown_.before) flown_.before(flown_, view);
    const std::vector<sim::PlayerView>& players = bot_api::player_views(view);
    const uint64_t me = view.player.value;
    switch (flown_.body) {
      case Body::Fly:
        flown_.leave = pilot::fly(flown_.state, view, *view.seat, out, players, flown_.random, flown_.combat,
                                  world(), me);
        break;
      case Body::Helicopter:
        pilot::fly_helicopter(flown_.state, view, *view.seat, out, players, flown_.random, flown_.combat, me);
        break;
      case Body::Airship:
        pilot::fly_airship(flown_.state, view, *view.seat, out, flown_.random, me);
        break;
      case Body::Held:
        out.insert(out.end(), flown_.held.begin(), flown_.held.end());
        break;
    }
    if (flown_.after) flown_.after(flown_);
    flown_.inputs = out;
    flown_.seat = *view.seat;
    flown_.time = view.time;
    flown_.ticks += 1;
  }
  std::optional<sim::RadioCall> radio(sim::BotView&) override { return std::nullopt; }
  sim::SpawnChoice spawn_choice(sim::SpawnInput&) override { return sim::SpawnChoice{}; }

 private:
  Flown& flown_;
};

// The first bot of side 1 flies with `main`, every other bot with its own record in `rest`.
class PilotFactory : public sim::ControllerFactory {
 public:
  PilotFactory(Flown& main, std::map<uint64_t, Flown>& rest, std::optional<sim::PlayerRow>& main_row)
      : main_(main), rest_(rest), main_row_(main_row) {}
  std::unique_ptr<sim::BotController> make_controller(sim::PlayerRow row) override {
    if (main_row_ && *main_row_ == row) return std::make_unique<PilotController>(main_);
    return std::make_unique<PilotController>(rest_[row.value]);
  }

 private:
  Flown& main_;
  std::map<uint64_t, Flown>& rest_;
  std::optional<sim::PlayerRow>& main_row_;
};

struct Craft {
  sim::PlayerRow player;
  sim::ObjectRow vehicle;
};

// A rotation whose nose points along yaw (degrees from +z toward +x), pitched up by `pitch` and banked by `roll`.
inline sim::Mat3 attitude(float yaw, float pitch = 0, float roll = 0) {
  const float k = 3.14159265f / 180.0f;
  const float cy = std::cos(yaw * k), sy = std::sin(yaw * k);
  const float cp = std::cos(pitch * k), sp = std::sin(pitch * k);
  const float cr = std::cos(roll * k), sr = std::sin(roll * k);
  const Vec3 fwd{sy * cp, sp, cy * cp};
  const Vec3 right0{cy, 0, -sy};
  const Vec3 up0 = base::cross(fwd, right0);
  // Roll about the nose: a positive roll lifts the right wing.
  const Vec3 right = right0 * cr + up0 * sr;
  const Vec3 up = up0 * cr - right0 * sr;
  return {right.x, right.y, right.z, up.x, up.y, up.z, fwd.x, fwd.y, fwd.z};
}

class PilotSim {
 public:
  PilotSim() : sim(sim::Sim::create(bot_demo::level(), 1.0 / 30)) {
    sim.round_running = true;
    sim::start_round(sim);
    sim.factories.emplace(sim::Side::One, std::make_unique<PilotFactory>(flown, rest, main_row));
    sim.factories.emplace(sim::Side::Two, std::make_unique<PilotFactory>(flown, rest, main_row));
  }

  // A bot of `team` seated as pilot of a `name` made at `at`; none when the game would not have it.
  std::optional<Craft> add(std::string_view name, Vec3 at, float yaw, sim::Side team) {
    const sim::PlayerRow p = players::add_player(sim, team, true);
    if (team == sim::Side::One && !main_row) main_row = p;
    for (int i = 0; i < 600 && !sim.players[p].soldier; ++i) sim::tick(sim);
    if (!sim.players[p].soldier) return std::nullopt;
    const auto made = create::create_object(sim, name, at, attitude(yaw));
    const sim::ObjectRow* row = made ? std::get_if<sim::ObjectRow>(&*made) : nullptr;
    if (!row) return std::nullopt;
    entry::enter_seat(sim, *sim.players[p].soldier, *row, 0);
    return Craft{.player = p, .vehicle = *row};
  }

  // The first bot of side 1, or the enemy of side 2.
  bool board(std::string_view name, Vec3 at, float yaw = 0, sim::Side team = sim::Side::One) {
    const std::optional<Craft> c = add(name, at, yaw, team);
    if (!c) return false;
    if (team == sim::Side::One) {
      bot = c->player;
      vehicle = c->vehicle;
    } else {
      enemy = c->player;
      enemy_vehicle = c->vehicle;
    }
    return true;
  }

  sim::Mover& mover(sim::ObjectRow row) { return sim.control_objects[row].mover; }
  // Puts the vehicle where the test wants it; the bot phase at the start of the next tick sees it so.
  void place(sim::ObjectRow row, Vec3 position, Vec3 velocity, const sim::Mat3& rotation) {
    sim::Mover& m = mover(row);
    m.body.position = position;
    m.body.velocity = velocity;
    m.body.orientation = rotation;
  }
  void place(Vec3 position, Vec3 velocity, const sim::Mat3& rotation) { place(vehicle, position, velocity, rotation); }
  void tick() { sim::tick(sim); }
  void run(int ticks) {
    for (int i = 0; i < ticks; ++i) sim::tick(sim);
  }
  float ground(float x, float z) const {
    const sim::BotView v{.sim = &sim};
    return pilot::view_ground(v, x, z);
  }

  // The value of the last input of that index in the bot's last seated tick.
  std::optional<float> input(uint64_t index) const {
    std::optional<float> v;
    for (const sim::ControlInput& i : flown.inputs) {
      if (i.input == index) v = i.value;
    }
    return v;
  }
  size_t count(uint64_t index) const {
    size_t n = 0;
    for (const sim::ControlInput& i : flown.inputs) n += i.input == index ? 1 : 0;
    return n;
  }

  Flown flown;
  std::map<uint64_t, Flown> rest;
  std::optional<sim::PlayerRow> main_row;
  sim::Sim sim;
  sim::PlayerRow bot;
  sim::ObjectRow vehicle;
  sim::PlayerRow enemy;
  sim::ObjectRow enemy_vehicle;
};

}  // namespace pilot_test
