// The round start on the demo game in each game mode, loaded end to end through its mod chain, archives and
// start-up scripts: the mode states, the score scripts, the tickets, the spawners in reverse order with the
// sides their control points give them, and what they spawn at the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gamemaker/demo_game.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/temp_folder.h"
#include "sim/level.h"
#include "sim/round_start.h"

namespace {

class DemoRound : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game_ = new gamemaker::TempFolder();
    ASSERT_TRUE(gamemaker::make_demo_game(game_->path()));
  }
  static void TearDownTestSuite() { delete game_; }

  static std::unique_ptr<sim::Level> load(std::string_view mode) {
    auto loaded = sim::load_level(game_->path().string(), gamemaker::DEMO_CHILD_MOD, gamemaker::DEMO_LEVEL, mode,
                                  [](const char*) { return std::optional<std::string>(); });
    EXPECT_TRUE(loaded) << loaded.error().text();
    return loaded ? std::move(*loaded) : nullptr;
  }

  static const sim::SpawnerState* named(const sim::Sim& sim, std::string_view name) {
    for (const sim::SpawnerState& s : sim.spawners) {
      if (s.name == name) return &s;
    }
    return nullptr;
  }

  static inline gamemaker::TempFolder* game_ = nullptr;
};

TEST_F(DemoRound, EveryModeStartsWithItsStatesScoresTicketsAndSpawners) {
  struct Case {
    std::string mode;
    bool ctf;
    bool objective;
    int32_t kill;
    int32_t capture;
    int32_t team_kill;
    std::array<int32_t, 2> tickets;
  };
  const Case cases[] = {
      {"conquest", false, false, 2, 10, -3, {400, 400}},
      {"tdm", false, false, 1, 20, -5, {400, 400}},
      {"ctf", true, false, 1, 50, -3, {400, 400}},
      {"objectivemode", false, true, 2, 10, -3, {400, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    auto level = load(c.mode);
    ASSERT_TRUE(level);
    sim::Sim sim = sim::Sim::create(*level, 1.0 / 30);
    const std::vector<sim::ObjectRow> created = sim::start_round(sim);
    ASSERT_TRUE(sim.conquest);
    EXPECT_EQ(sim.ctf.has_value(), c.ctf);
    EXPECT_EQ(sim.objective.has_value(), c.objective);
    EXPECT_EQ(sim.score_settings.kill, c.kill);
    EXPECT_EQ(sim.score_settings.capture, c.capture);
    EXPECT_EQ(sim.score_settings.team_kill, c.team_kill);
    EXPECT_EQ(sim.conquest->tickets_left, c.tickets);
    EXPECT_EQ(sim.conquest->control_points.size(), 3u);

    // The level's spawners lie in reverse order, the carried ones (compounds) among them.
    const auto& defined = level->world.spawners;
    ASSERT_GE(sim.spawners.size(), defined.size());
    for (size_t i = 0; i < defined.size(); ++i) {
      EXPECT_EQ(sim.spawners[i].name, defined[defined.size() - 1 - i].name) << i;
    }
    // Base 1 names its own side and waits its longest delay; base 2 takes side 2 from its control point; the
    // village's point has no side, so its spawner keeps its template's and hands it to the car it makes now.
    const sim::SpawnerState* base1 = named(sim, "Base1_Tanks");
    const sim::SpawnerState* base2 = named(sim, "Base2_Tanks");
    const sim::SpawnerState* village = named(sim, "Village_Jeeps");
    ASSERT_TRUE(base1 && base2 && village);
    EXPECT_EQ(base1->template_name, "Sherman");
    EXPECT_EQ(base1->timer, 40.0f);
    EXPECT_FALSE(base1->last_spawned);
    EXPECT_EQ(base2->team, sim::Side::Two);
    EXPECT_EQ(base2->template_name, "Tiger");
    EXPECT_EQ(base2->timer, 30.0f);
    EXPECT_EQ(village->template_name, "Kubelwagen");
    ASSERT_TRUE(village->last_spawned);
    const sim::ObjectRow car = std::get<sim::ObjectRow>(*village->last_spawned);
    EXPECT_EQ(sim.control_objects[car].template_name, "Kubelwagen");
    EXPECT_EQ(sim.control_objects[car].team, sim::Side::Two);
    EXPECT_TRUE(village->holding);
    EXPECT_EQ(village->timer, 15.0f);
    EXPECT_NE(std::find(created.begin(), created.end(), car), created.end());
  }
}

}  // namespace
