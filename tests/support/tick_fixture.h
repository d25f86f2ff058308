// A small level for the tick's tests: soldier templates of both sides with 100 hit points, a Sim over it with the
// round running, and helpers that put players and soldiers into it, give a side spawn groups and record the
// phases the tick calls through its hooks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/players/player_rules.h"
#include "game/tick/tick.h"
#include "sim/bot_view.h"
#include "sim/sim.h"
#include "support/object_level.h"

namespace sim::testing {

inline constexpr const char* TICK_SCRIPT =
    "ObjectTemplate.create BFSoldier GermanSoldier\nObjectTemplate.hasArmor 1\n"
    "ObjectTemplate.hitPoints 100\nObjectTemplate.maxHitPoints 100\n"
    "ObjectTemplate.create BFSoldier USSoldier\nObjectTemplate.hasArmor 1\n"
    "ObjectTemplate.hitPoints 100\nObjectTemplate.maxHitPoints 100\n"
    "ObjectTemplate.create PlayerControlObject Jeep\nObjectTemplate.setHasMobilePhysics 1\n"
    "ObjectTemplate.hasArmor 1\nObjectTemplate.hitPoints 50\nObjectTemplate.maxHitPoints 50\n";

// A controller whose inputs, radio call and spawn choice the test sets; it writes what it is asked into a log.
struct ScriptedController : BotController {
  std::vector<std::string>* log = nullptr;
  PlayerRow player;
  std::vector<ControlInput> inputs;
  std::optional<RadioCall> call;
  SpawnChoice choice;
  void tick(BotView& view, std::vector<ControlInput>& out) override {
    if (log) log->push_back("bot " + std::to_string(player.value) + " t=" + std::to_string(view.time));
    out = inputs;
  }
  std::optional<RadioCall> radio(BotView&) override { return call; }
  SpawnChoice spawn_choice(SpawnInput&) override { return choice; }
};

struct ScriptedFactory : ControllerFactory {
  std::vector<std::string>* log = nullptr;
  std::function<void(ScriptedController&)> setup;
  int made = 0;
  std::unique_ptr<BotController> make_controller(PlayerRow player) override {
    auto c = std::make_unique<ScriptedController>();
    c->log = log;
    c->player = player;
    if (setup) setup(*c);
    made += 1;
    return c;
  }
};

class TickTest : public ::testing::Test {
 protected:
  TickTest() : level_(TICK_SCRIPT), sim_(Sim::create(level_.level(), 1.0 / 30)) {
    sim_.round_running = true;
  }

  // Spawn group 1 of side 1 at the origin and group 2 of side 2 100 m away, one point each.
  void spawn_groups() {
    sim_.conquest.emplace();
    sim_.conquest->tickets_left = {100, 100};
    SpawnGroup one{.team = Side::One, .spawn_point_count = 1};
    one.spawn_points.push_back(SpawnPoint{.position = {0, 0, 0}});
    SpawnGroup two{.team = Side::Two, .spawn_point_count = 1};
    two.spawn_points.push_back(SpawnPoint{.position = {100, 0, 0}});
    sim_.conquest->spawn_groups.emplace(1, std::move(one));
    sim_.conquest->spawn_groups.emplace(2, std::move(two));
  }

  ObjectRow soldier_at(Vec3 at, Side team) {
    ControlObject o{.team = team, .mover = {.body = {.position = at}}};
    o.armour = Armour{.hit_points = 100, .max_hit_points = 100};
    o.soldier_anim.emplace();
    return sim_.control_objects.push_back(std::move(o));
  }

  // A player of `team` in play with a soldier on foot at `at`.
  PlayerRow playing(Side team, Vec3 at = {}, bool bot = false) {
    const PlayerRow p = players::add_player(sim_, team, bot);
    sim_.players[p].soldier = soldier_at(at, team);
    sim_.players[p].in_play = true;
    return p;
  }

  // The player's soldier dies this tick, killed by `attacker`.
  void kill(PlayerRow p, std::optional<ObjectRow> attacker = std::nullopt) {
    Armour& a = *sim_.control_objects[*sim_.players[p].soldier].armour;
    a.hit_points = 0;
    a.destroyed = true;
    a.last_attacker = attacker;
  }

  void run(int ticks) {
    for (int i = 0; i < ticks; ++i) tick(sim_);
  }

  size_t events_of(PlayerEventKind kind) const {
    size_t n = 0;
    for (const PlayerEvent& e : sim_.player_events.entries) n += e.kind == kind ? 1 : 0;
    return n;
  }

  ObjectLevel level_;
  Sim sim_;
};

}  // namespace sim::testing
