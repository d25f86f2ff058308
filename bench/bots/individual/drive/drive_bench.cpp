// A bot's vehicle activities per call on the demo level, sixteen bots in play: the driver of a bot seated in a car
// with its way kept, the sapper's object scan (forced each call), the boarding's approach to a chosen car and the
// supply search of an engineer (forced each call).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "bots/body/ground_tests.h"
#include "bots/body/world.h"
#include "bots/individual/boarding.h"
#include "bots/individual/driver.h"
#include "bots/individual/sapper.h"
#include "bots/individual/supply.h"
#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "sim/create/object_factory.h"
#include "sim/sim.h"

namespace {

// Times single vehicle activities against a frozen view of one bot. Game plays a round whose
// controllers do nothing but record the views they are given; each benchmark builds its own Game,
// arranges a scene round the first bot, ticks once to get a view that shows it, and then repeats
// one call on that view. No tick runs inside the timed loops, so the game moves on only between
// set-up steps.
constexpr size_t BOTS = 16;

// Copies the bot's view into the shared map on each tick and gives no inputs, so the bots stay
// passive. The map must outlive the controller, which holds only a pointer to it.
struct Keeper final : sim::BotController {
  std::map<uint64_t, sim::BotView>* views = nullptr;
  sim::PlayerRow player;
  void tick(sim::BotView& view, std::vector<sim::ControlInput>&) override { (*views)[player.value] = view; }
  std::optional<sim::RadioCall> radio(sim::BotView&) override { return std::nullopt; }
  sim::SpawnChoice spawn_choice(sim::SpawnInput&) override { return {}; }
};
struct KeeperFactory final : sim::ControllerFactory {
  std::map<uint64_t, sim::BotView>* views = nullptr;
  std::unique_ptr<sim::BotController> make_controller(sim::PlayerRow player) override {
    auto k = std::make_unique<Keeper>();
    k->views = views;
    k->player = player;
    return k;
  }
};

// The controllers point at views, so a Game must stay where it was built. sim is declared before
// world because the world is made from sim->level.
struct Game {
  std::unique_ptr<sim::Sim> sim = std::make_unique<sim::Sim>(sim::Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30));
  std::map<uint64_t, sim::BotView> views;
  std::shared_ptr<body::BodyWorld> world = body::new_world(sim->level);
  Game() {
    sim->round_running = true;
    sim::start_round(*sim);
    for (const sim::Side side : {sim::Side::One, sim::Side::Two}) {
      auto f = std::make_unique<KeeperFactory>();
      f->views = &views;
      sim->factories.emplace(side, std::move(f));
    }
    for (size_t i = 0; i < BOTS; ++i) {
      const sim::PlayerRow p = players::add_player(*sim, i % 2 == 0 ? sim::Side::One : sim::Side::Two, true);
      // Kit 3 is asked for on both sides, but clamp_kit has the last word, so the kit a bot really
      // carries is checked by the label in BM_SeekSupply.
      sim->players[p].kit = players::clamp_kit(*sim, sim->players[p].team, 3);
    }
    sim->bot_target = BOTS;
    // 10 s of play, in which the controllers are made and start to fill views; first() needs at
    // least one entry there.
    for (int t = 0; t < 300; ++t) sim::tick(*sim);
  }
  // The map is ordered by row value, so this is the lowest recorded row.
  sim::PlayerRow first() const { return sim::PlayerRow(views.begin()->first); }
  // The bot must have a soldier, whose position is read here. The car is put dx along x from it
  // and 1 higher, unrotated: a soldier at x 250 with dx 6 gets a car at x 256.
  sim::ObjectRow car_by(sim::PlayerRow p, float dx) {
    const sim::Vec3 at = sim->control_objects[*sim->players[p].soldier].mover.body.position;
    auto made = create::create_object(*sim, "Willys", sim::Vec3{at.x + dx, at.y + 1, at.z}, sim::Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1});
    return std::get<sim::ObjectRow>(*made);
  }
  // Ticks first, so that a car, seat or damage set up just before shows in the view. The reference
  // is to the map's entry, which the next tick overwrites; callers that keep a view copy it.
  const sim::BotView& view(sim::PlayerRow p) {
    sim::tick(*sim);
    return views.at(p.value);
  }
};

void BM_Drive(benchmark::State& state) {
  Game g;
  const sim::PlayerRow p = g.first();
  // The seat is taken before the view is asked for, since the loop drives by view.seat.
  entry::enter_seat(*g.sim, *g.sim->players[p].soldier, g.car_by(p, 6), 0);
  sim::BotView view = g.view(p);
  // These records last through the whole loop, so a way found in one call is there for the next.
  life::VehicleState vehicle;
  life::WalkRecord walk;
  std::vector<body::WorldPoint> way;
  life::RandomStream random{.state = 3};
  const life::VehicleTuning tuning{};
  std::vector<sim::ControlInput> out;
  const driver::Objective objective{1, {1024, 1024}, 20};
  for (auto _ : state) {
    out.clear();
    if (!view.seat) break;
    driver::drive(vehicle, view, *view.seat, out, driver::DriveParts{random, tuning, *g.world, way, walk}, false,
                  objective);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(way.empty() ? "no way" : "on its way");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Drive);

void BM_SapperScan(benchmark::State& state) {
  Game g;
  const sim::PlayerRow p = g.first();
  const sim::BotView view = g.view(p);
  sapper::SapperState s;
  life::FireState fire;
  std::vector<body::WorldPoint> way;
  life::WalkRecord walk;
  life::VehicleState vehicle;
  sapper::Objective objective;
  uint8_t toggle = 0;
  const life::VehicleTuning tuning{};
  std::vector<sim::ControlInput> out;
  const sapper::LifeParts parts{tuning, *g.world, fire, way, walk, vehicle, objective, toggle, false};
  for (auto _ : state) {
    // Both are put back before each call; otherwise a later scan time or a phase left by the last
    // call could keep the scan from running.
    s.next_scan = 0;
    s.phase = sapper::Phase::Idle;
    benchmark::DoNotOptimize(sapper::step(s, view, parts, false, out));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SapperScan);

void BM_BoardVehicle(benchmark::State& state) {
  Game g;
  const sim::PlayerRow p = g.first();
  g.car_by(p, 30);
  const sim::BotView view = g.view(p);
  life::VehicleState vehicle;
  vehicle.retry_set = true;
  uint8_t toggle = 0;
  const life::VehicleTuning tuning{};
  std::vector<sim::ControlInput> out;
  for (auto _ : state) benchmark::DoNotOptimize(life::board_vehicle(out, vehicle, view, tuning, toggle));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoardVehicle);

void BM_SeekSupply(benchmark::State& state) {
  Game g;
  const sim::PlayerRow p = g.first();
  const sim::ObjectRow car = g.car_by(p, 30);
  // Halved before the view is taken, because a car at full hit points would leave a repair pack
  // nothing to mend.
  g.sim->control_objects[car].armour->hit_points *= 0.5f;
  const sim::BotView view = g.view(p);
  life::SupplyState supply;
  life::WalkRecord walk;
  life::FireState fire;
  std::vector<uint64_t> leave_alone;
  const life::VehicleTuning tuning{};
  std::vector<sim::ControlInput> out;
  state.SetLabel(life::kit_slot(view, "repairpack") ? "engineer" : "no repair pack");
  for (auto _ : state) {
    // A task kept from the last call, or a check time still ahead, would let the call pass without
    // a new search.
    supply.task = life::SupplyTask::None;
    supply.next_check = 0;
    benchmark::DoNotOptimize(
        life::seek_supply(out, supply, view, bot_api::player_views(view), tuning, leave_alone, walk, fire));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeekSupply);

}  // namespace
