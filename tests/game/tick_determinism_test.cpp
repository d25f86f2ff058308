// Determinism of the tick on the demo game: two runs of 3000 ticks with the same scripted bots and players give
// the same logs and the same Sim, field by field.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_game.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/temp_folder.h"
#include "sim/bot_view.h"
#include "sim/level.h"

namespace sim {
namespace {

// Plays the same scripted round twice and compares what is left of it as text. The level is built
// and loaded once for the suite, while each call of run makes its own Sim from it. During the
// ticks the bots draw their decisions from splitmix streams whose seeds depend on their player row
// alone, so no outside randomness enters through them. At the end digest flattens the state and
// the logs into one string, and the test compares the strings of both runs.
uint64_t splitmix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

// A bot that steers by its own seeded stream, calls for help now and then and picks spawn groups by turn.
struct StreamBot : BotController {
  // Row 0 starts at 1 and row 1 at 7920, so each row has its own seed. A controller made anew for
  // the same row starts the same stream again.
  explicit StreamBot(PlayerRow p) : state(p.value * 7919 + 1) {}
  uint64_t state;
  void tick(BotView&, std::vector<ControlInput>& out) override {
    for (uint64_t i = 0; i < 4; ++i) {
      // The braces fix the order of the two draws from left to right: first the input, 0 to 11,
      // then its value. A remainder of 0 gives -20.0 and one of 4000 gives 20.0.
      out.push_back({splitmix(state) % 12, static_cast<float>(splitmix(state) % 4001) / 100.0f - 20.0f});
    }
  }
  std::optional<RadioCall> radio(BotView&) override {
    // The draw is made on every call, whether a message follows or not, so one call more or less
    // shifts all later decisions of this bot.
    if (splitmix(state) % 50 != 0) return std::nullopt;
    return RadioCall{.message = RadioMessage{.name = "PICKUP", .number = 6}};
  }
  SpawnChoice spawn_choice(SpawnInput& view) override {
    const uint64_t r = splitmix(state);
    // A single draw decides the whole choice. With r = 7 and two points, 7 % 3 is 1, so the bot
    // takes points[1] and kit 3. The test for no points has to come before the remainder by their
    // number.
    if (r % 3 == 0 || view.points.empty()) return SpawnChoice{};
    return SpawnChoice{.tag = SpawnChoiceTag::AtPoint,
                       .spawn_group = view.points[r % view.points.size()].id,
                       .kit = r % 4};
  }
};

struct StreamFactory : ControllerFactory {
  std::unique_ptr<BotController> make_controller(PlayerRow p) override { return std::make_unique<StreamBot>(p); }
};

std::string digest(const Sim& s) {
  std::ostringstream o;
  // Hexfloat stays set for the whole stream and writes floats exactly, so a difference in the last
  // bit shows. The default six digits would round it away.
  o << std::hexfloat << s.tick << ' ' << s.time << ' ' << s.rng << ' ' << static_cast<int>(s.round_over) << ' '
    << s.restart_in << ' ' << s.waves.open << ' ' << s.waves.next << ' ' << s.spawn_pass_in << ' '
    << s.rounds_played << '\n';
  for (const Player& p : s.players) {
    o << p.name << ' ' << static_cast<int>(p.team) << ' ' << p.kit << ' ' << (p.soldier ? p.soldier->value : 99999)
      << ' ' << p.in_play << p.vacated << p.hold << ' ' << p.deaths << ' ' << p.kills << ' ' << p.team_kills << ' '
      << p.captures << ' ' << p.score << ' ' << p.respawn_in << ' ' << p.out_of_area_s << '\n';
  }
  for (const ControlObject& c : s.control_objects) {
    o << c.template_name << ' ' << c.serial << ' ' << static_cast<int>(c.generation) << ' ' << static_cast<int>(c.team)
      << ' ' << c.removed << ' ' << c.mover.body.position.x << ' ' << c.mover.body.position.y << ' '
      << c.mover.body.position.z << ' ' << (c.armour ? c.armour->hit_points : -1.0f) << ' '
      << (c.in_vehicle ? c.in_vehicle->value : 99999) << ' ';
    if (c.soldier_anim) {
      for (float v : c.soldier_anim->inputs) o << v << ',';
      const SoldierAnim& a = *c.soldier_anim;
      o << ' ' << a.input_mask << ' ' << a.aim_skill << ' ' << a.speed_factor << ' ' << a.look_yaw << ' '
        << a.look_pitch << ' ' << a.walk_forward << ' ' << a.walk_side << ' ' << a.drift_yaw << ' ' << a.drift_pitch
        << ' ' << a.move_bits << ' ' << (a.lower.state ? a.lower.state->value : 99999) << ' '
        << (a.upper.state ? a.upper.state->value : 99999) << ' ' << a.lower.phase << ' ' << a.upper.phase << ' '
        << a.lower.rng << ' ';
      for (const MoverPart& p : c.mover.parts) o << p.contact.walk_velocity.x << ' ' << p.contact.walk_velocity.z << ' ';
      for (float v : c.mover.body.orientation) o << v << ',';
    }
    o << '\n';
  }
  for (const PlacedObject& p : s.placed_objects) o << p.name << ' ' << p.gone << ' ' << p.position.x << '\n';
  if (s.conquest) {
    o << s.conquest->tickets_left[0] << ' ' << s.conquest->tickets_left[1] << ' ' << s.conquest->events.size() << '\n';
    for (const ControlPointState& p : s.conquest->control_points) o << static_cast<int>(p.owner) << ' ';
  }
  // Log entries are written in the order they were added, so the same events in another order also
  // make the digests differ.
  for (const PlayerEvent& e : s.player_events.entries) {
    o << e.tick << ' ' << e.player.value << ' ' << static_cast<int>(e.kind) << ' ' << e.spawn_group << ' '
      << e.spawn_position << '\n';
  }
  for (const DamageEntry& d : s.damage_log.entries) {
    o << d.tick << ' ' << d.target.value << ' ' << d.amount << ' ' << static_cast<int>(d.cause) << '\n';
  }
  for (const RadioEntry& r : s.radio_log.entries) o << r.tick << ' ' << r.player.value << ' ' << r.message.name << '\n';
  return o.str();
}

class TickDeterminism : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game_ = new gamemaker::TempFolder();
    // The demo game has to be on disk before load_level reads it from the same folder.
    ASSERT_TRUE(gamemaker::make_demo_game(game_->path()));
    auto loaded = sim::load_level(game_->path().string(), gamemaker::DEMO_CHILD_MOD, gamemaker::DEMO_LEVEL,
                                  "conquest", [](std::string_view) { return std::optional<std::string>(); });
    ASSERT_TRUE(loaded) << loaded.error().text();
    // Ownership passes to the raw static pointer here, and TearDownTestSuite deletes it.
    level_ = loaded->release();
  }
  static void TearDownTestSuite() {
    // If the set-up stopped early, level_ is still null and this delete does nothing.
    delete level_;
    delete game_;
  }

  // 3000 ticks of a round with ten bots and two humans; every 97 ticks the first soldier in play is shot by the
  // last one, and every 400 ticks the first human goes on hold or comes back.
  static std::string run() {
    Sim sim = Sim::create(*level_, 1.0 / 30);
    sim.round_running = true;  // no start delay
    // Humans count towards the target, so 12 less the two who join below leaves ten bots.
    sim.bot_target = 12;
    sim.factories.emplace(Side::One, std::make_unique<StreamFactory>());
    sim.factories.emplace(Side::Two, std::make_unique<StreamFactory>());
    start_round(sim);
    const PlayerRow first = players::join(sim, Side::None);
    players::join(sim, Side::None);
    // 3000 ticks of 1/30 s are 100 s of play, with 30 shots and 7 changes of the hold.
    for (uint64_t t = 1; t <= 3000; ++t) {
      if (t % 97 == 0) {
        std::optional<ObjectRow> victim;
        std::optional<ObjectRow> shooter;
        for (const Player& p : sim.players) {
          if (!p.in_play || !p.soldier) continue;
          // The victim is set once and the shooter on every pass, so they end as the first and the
          // last soldier in play. With only one in play he is his own shooter; with none, nothing
          // is queued.
          if (!victim) victim = p.soldier;
          shooter = p.soldier;
        }
        if (victim) sim.queued_damage.push_back({.target = *victim, .amount = 500, .cause = 4, .source = shooter});
      }
      if (t % 400 == 0) sim.players[first].hold = !sim.players[first].hold;
      tick(sim);
    }
    // Two runs in which nothing happened would also be equal, so these checks keep the comparison
    // meaningful. They are EXPECTs because the ASSERT macros need a function that returns void.
    EXPECT_GT(sim.player_events.entries.size(), 20u) << "the run spawned and killed";
    EXPECT_FALSE(sim.radio_log.entries.empty());
    return digest(sim);
  }

  // Static because gtest makes a new fixture object for each test, while the folder and the level
  // serve the whole suite.
  static inline gamemaker::TempFolder* game_ = nullptr;
  static inline Level* level_ = nullptr;
};

TEST_F(TickDeterminism, TwoRunsGiveTheSameLogsAndState) {
  const std::string a = run();
  const std::string b = run();
  EXPECT_EQ(a.size(), b.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing both digests in full.
  EXPECT_TRUE(a == b) << "the runs differ";
}

}  // namespace
}  // namespace sim
