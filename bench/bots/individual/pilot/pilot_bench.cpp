// The pilot bodies per tick on the demo level: a plane in flight and on its first ground tick (with the take-off
// heading search), the vertical take-off's way-out planner, the helicopter, the airship, and the dogfight with
// eight aircraft in its tracks. Each body gets the view the bot phase built for a seated bot, its time advanced
// by one tick per iteration.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "bots/api/probes.h"
#include "bots/body/world.h"
#include "bots/individual/pilot/pilot.h"
#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/level_transports.h"
#include "sim/create/object_factory.h"
#include "sim/sim.h"

namespace {

using sim::Vec3;

// Copies the view out to an optional owned by someone else, which must stay valid for as long as
// the controller is ticked.
struct Capture final : sim::BotController {
  std::optional<sim::BotView>& view;
  explicit Capture(std::optional<sim::BotView>& v) : view(v) {}
  void tick(sim::BotView& v, std::vector<sim::ControlInput>&) override {
    // Ticks on foot leave the optional alone, so a filled one proves that the bot was ticked in a
    // seat. A later seated tick overwrites an earlier one.
    if (v.seat) view = v;
  }
  std::optional<sim::RadioCall> radio(sim::BotView&) override { return std::nullopt; }
  sim::SpawnChoice spawn_choice(sim::SpawnInput&) override { return {}; }
};

// Hands the same optional to every controller it makes, so it suits a round with one bot; several
// would overwrite each other's view.
struct CaptureFactory final : sim::ControllerFactory {
  std::optional<sim::BotView>& view;
  explicit CaptureFactory(std::optional<sim::BotView>& v) : view(v) {}
  std::unique_ptr<sim::BotController> make_controller(sim::PlayerRow) override {
    return std::make_unique<Capture>(view);
  }
};

// A round with one bot seated in a `name` at `at`, and the view the bot phase built for it.
struct Seated {
  sim::Sim sim;
  // The factory and its controller keep a reference to this member, so a Seated must stay where it
  // was constructed and not be copied or moved.
  std::optional<sim::BotView> view;
  std::shared_ptr<body::BodyWorld> world;
  sim::ObjectRow vehicle;

  Seated(std::string_view name, Vec3 at, Vec3 velocity, int extra_planes = 0)
      : sim(sim::Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30)) {
    sim.round_running = true;
    sim::start_round(sim);
    world = body::new_world(sim.level);
    // Registered before the bot is added and for its side only; the eight planes of the dogfight
    // get no bots.
    sim.factories.emplace(sim::Side::One, std::make_unique<CaptureFactory>(view));
    const sim::PlayerRow p = players::add_player(sim, sim::Side::One, true);
    // The bot needs a soldier before it can be seated, as enter_seat below dereferences it. The
    // loop stops at the first tick that gives one, within 600 ticks or 20 s.
    for (int i = 0; i < 600 && !sim.players[p].soldier; ++i) sim::tick(sim);
    vehicle = std::get<sim::ObjectRow>(*create::create_object(sim, name, at, sim::IDENTITY3));
    for (int i = 0; i < extra_planes; ++i) {
      // Spaces the planes 40 m apart in a row 30 m higher and 400 m further along z. With eight of
      // them x runs from -140 to 40 * 7 - 140 = 140, centred on the bot's plane.
      create::create_object(sim, gamemaker::DEMO_PLANE, at + Vec3{40.0f * i - 140, 30, 400}, sim::IDENTITY3);
    }
    entry::enter_seat(sim, *sim.players[p].soldier, vehicle, 0);
    // Set after seating and right before the last tick, so the captured view comes from this place
    // and speed and not from whatever the warm-up left.
    sim.control_objects[vehicle].mover.body.position = at;
    sim.control_objects[vehicle].mover.body.velocity = velocity;
    // This is the one tick with the bot seated, and it fills the view.
    sim::tick(sim);
    // The benchmarks dereference the view unchecked, so a setup that failed to produce one ends
    // the run here.
    if (!view) std::abort();
  }
};

constexpr Vec3 HIGH{600, 500, 900};

// Only the view's time moves on; its position and speed stay as captured. The pilot state, combat
// state and random stream carry over from one iteration to the next.
void BM_FlyFlying(benchmark::State& state) {
  Seated s(gamemaker::DEMO_PLANE, HIGH, {0, 0, 60});
  pilot::PilotState pilot;
  // Starts the pilot as already airborne, so the take-off is not what gets measured.
  pilot.flying = true;
  life::RandomStream random{.state = 1};
  pilot::Combat combat;
  std::vector<sim::ControlInput> out;
  // Room for 16 inputs up front, and clear() in the loop keeps the capacity, so the vector does
  // not allocate in the timed part unless a tick writes more than that.
  out.reserve(16);
  sim::BotView& view = *s.view;
  for (auto _ : state) {
    out.clear();
    view.time += 1.0 / 30;
    benchmark::DoNotOptimize(
        pilot::fly(pilot, view, *view.seat, out, bot_api::player_views(view), random, combat, *s.world, 0));
  }
}
BENCHMARK(BM_FlyFlying)->Unit(benchmark::kMicrosecond);

void BM_FlyFirstGroundTick(benchmark::State& state) {
  // The plane is placed relative to the terrain, 1 m above it, and at rest. The height is
  // dereferenced unchecked, so the point must lie where the level has ground.
  const float g = *bot_api::ground_height(gamemaker::demo_level_or_stop(), 600, 900);
  Seated s(gamemaker::DEMO_TRANSPORT_PLANE, {600, g + 1, 900}, {});
  life::RandomStream random{.state = 1};
  pilot::Combat combat;
  std::vector<sim::ControlInput> out;
  out.reserve(16);
  pilot::PilotState pilot;
  sim::BotView& view = *s.view;
  for (auto _ : state) {
    out.clear();
    // The pilot lives across iterations, so the take-off state is dropped each time; otherwise
    // only the first iteration would count as a first ground tick.
    pilot.takeoff.reset();
    view.time += 1.0 / 30;
    benchmark::DoNotOptimize(
        pilot::fly(pilot, view, *view.seat, out, bot_api::player_views(view), random, combat, *s.world, 0));
  }
}
BENCHMARK(BM_FlyFirstGroundTick)->Unit(benchmark::kMicrosecond);

// The view's time is not advanced here: each iteration plans from the same moment and the same
// place.
void BM_PlanOut(benchmark::State& state) {
  const float g = *bot_api::ground_height(gamemaker::demo_level_or_stop(), 600, 900);
  Seated s(gamemaker::DEMO_VTOL_PLANE, {600, g + 2, 900}, {});
  pilot::PilotState pilot;
  uint8_t attempts = 0;
  for (auto _ : state) {
    // Reset so that each plan starts from a count of zero and not from what the previous iteration
    // left.
    attempts = 0;
    // The plane stands at g + 2 and the height passed is g + 7, 5 m above it.
    benchmark::DoNotOptimize(pilot::plan_out(pilot, *s.view, *s.view->seat, g + 7, 0, attempts));
  }
}
BENCHMARK(BM_PlanOut)->Unit(benchmark::kMicrosecond);

void BM_FlyHelicopter(benchmark::State& state) {
  // Starts in the air at 20 m/s along z, a third of the plane's 60 m/s.
  Seated s(gamemaker::DEMO_TRANSPORT_HELICOPTER, HIGH, {0, 0, 20});
  pilot::PilotState pilot;
  life::RandomStream random{.state = 1};
  pilot::Combat combat;
  std::vector<sim::ControlInput> out;
  out.reserve(16);
  sim::BotView& view = *s.view;
  for (auto _ : state) {
    out.clear();
    view.time += 1.0 / 30;
    pilot::fly_helicopter(pilot, view, *view.seat, out, bot_api::player_views(view), random, combat, 0);
  }
}
BENCHMARK(BM_FlyHelicopter)->Unit(benchmark::kMicrosecond);

void BM_FlyAirship(benchmark::State& state) {
  // The airship body is flown on the view of a bot seated in the transport helicopter, with the
  // same start as the helicopter benchmark, so the two differ in the function called and not in
  // the scene.
  Seated s(gamemaker::DEMO_TRANSPORT_HELICOPTER, HIGH, {0, 0, 20});
  pilot::PilotState pilot;
  life::RandomStream random{.state = 1};
  std::vector<sim::ControlInput> out;
  out.reserve(16);
  sim::BotView& view = *s.view;
  for (auto _ : state) {
    out.clear();
    view.time += 1.0 / 30;
    pilot::fly_airship(pilot, view, *view.seat, out, random, 0);
  }
}
BENCHMARK(BM_FlyAirship)->Unit(benchmark::kMicrosecond);

// Eight enemy planes ahead, each seen through a player view riding it.
void BM_Dogfight8Tracks(benchmark::State& state) {
  Seated s(gamemaker::DEMO_PLANE, HIGH, {0, 0, 60}, 8);
  std::vector<sim::PlayerView> players;
  // Finds the planes by template name, since Seated does not keep their rows. The bot's own plane
  // has the same template and is left out by its row.
  for (uint64_t row = 0; row < s.sim.control_objects.size(); ++row) {
    const sim::ObjectRow r{row};
    if (r == s.vehicle || s.sim.control_objects[r].template_name != gamemaker::DEMO_PLANE) continue;
    // No real player sits in these planes, so the views are made by hand. Each gets a distinct
    // player row from its object's row: object 7 becomes player 107.
    players.push_back(sim::PlayerView{.vehicle_known = true,
                                      .vehicle = r,
                                      .player = sim::PlayerRow{100 + row},
                                      .team = sim::Side::Two,
                                      .position = s.sim.control_objects[r].mover.body.position,
                                      .in_vehicle = true});
  }
  pilot::Dogfight fight;
  fight.tracks.reserve(16);
  pilot::AirLock lock;
  life::RandomStream random{.state = 1};
  const pilot::AirOrders orders{.aim_spread = 0.5f, .reaction = 0.5f};
  std::vector<sim::ControlInput> out;
  out.reserve(16);
  sim::BotView& view = *s.view;
  for (auto _ : state) {
    out.clear();
    view.time += 1.0 / 30;
    // 2 m per tick at 30 ticks a second is 60 m/s, the speed the bot's plane was given. Only the
    // player views move; the sim's planes stay put.
    for (sim::PlayerView& p : players) p.position.z += 2;
    benchmark::DoNotOptimize(pilot::dogfight(fight, lock, view, *view.seat, players, random, orders, 0, out));
  }
  // Read after the loop, so it reports how many tracks the fight held at the end, which shows
  // whether all the planes were really being followed.
  state.counters["tracks"] = static_cast<double>(fight.tracks.size());
}
BENCHMARK(BM_Dogfight8Tracks)->Unit(benchmark::kMicrosecond);

}  // namespace
