// A demo game whose bots are capture controllers: players joined on both sides as bots, their soldiers spawned by
// the game, and a factory on each side whose controllers keep a copy of the view the bot phase built for them and
// press what the test gives them. The bots' tests build their own placing helpers on it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "sim/sim.h"
#include "support/bot_demo.h"

namespace testing_support {

struct Seen {
  std::map<uint64_t, sim::BotView> views;  // by player row, the last view built
  std::map<uint64_t, std::vector<sim::ControlInput>> press;  // given to each player's soldier every tick
};

struct Capture final : sim::BotController {
  Seen* seen = nullptr;
  sim::PlayerRow player;
  void tick(sim::BotView& view, std::vector<sim::ControlInput>& inputs) override {
    seen->views[player.value] = view;
    seen->views[player.value].view_cache = {};
    if (const auto it = seen->press.find(player.value); it != seen->press.end()) inputs = it->second;
  }
  std::optional<sim::RadioCall> radio(sim::BotView&) override { return std::nullopt; }
  sim::SpawnChoice spawn_choice(sim::SpawnInput&) override {
    return sim::SpawnChoice{.tag = sim::SpawnChoiceTag::NoChoice};
  }
};

struct CaptureFactory final : sim::ControllerFactory {
  Seen* seen = nullptr;
  std::unique_ptr<sim::BotController> make_controller(sim::PlayerRow player) override {
    auto c = std::make_unique<Capture>();
    c->seen = seen;
    c->player = player;
    return c;
  }
};

struct CaptureGame {
  std::unique_ptr<sim::Sim> owned = std::make_unique<sim::Sim>(sim::Sim::create(bot_demo::level(), 1.0 / 30));
  sim::Sim& sim = *owned;
  Seen seen;
  std::vector<sim::PlayerRow> players;

  // One player a side entry, with that kit.
  explicit CaptureGame(std::vector<std::pair<sim::Side, uint64_t>> joins) {
    sim.round_running = true;
    sim::start_round(sim);
    for (auto [side, kit] : joins) {
      const sim::PlayerRow p = players::join(sim, side);
      sim.players[p].kit = players::clamp_kit(sim, side, kit);
      players.push_back(p);
    }
    for (int i = 0; i < 300 && !all_in_play(); ++i) sim::tick(sim);
    EXPECT_TRUE(all_in_play());
    for (int i = 0; i < 60; ++i) sim::tick(sim);
    for (sim::Side side : {sim::Side::One, sim::Side::Two}) {
      auto f = std::make_unique<CaptureFactory>();
      f->seen = &seen;
      sim.factories[side] = std::move(f);
    }
    for (sim::PlayerRow p : players) sim.players[p].is_bot = true;
  }
  bool all_in_play() const {
    return std::all_of(players.begin(), players.end(), [&](sim::PlayerRow p) { return sim.players[p].in_play; });
  }
  sim::ObjectRow soldier_row(size_t i) const { return *sim.players[players[i]].soldier; }
  sim::ControlObject& soldier(size_t i) { return sim.control_objects[soldier_row(i)]; }
  // Runs one tick and answers the view the bot phase built for player i in it.
  const sim::BotView& view(size_t i) {
    sim::tick(sim);
    return seen.views.at(players[i].value);
  }
};

}  // namespace testing_support
