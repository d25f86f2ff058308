// The demo game's own memory file on the demo level's mesh, with the trace lines. The trace switch is read once a
// process, at the first read of the switches, so this test runs alone in its program with the switch set first.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

#include "bots/api/memory.h"
#include "game/round_start.h"
#include "nav/navmesh/navmesh.h"
#include "sim/sim.h"
#include "support/bot_demo.h"
#include "support/test_os.h"

namespace memory {
namespace {

// The demo game's memory file fits its level and tolls the polygons round the village for both sides.
TEST(BotMemory, TheDemoLevelsFileTollsTheVillageWithItsTraceLines) {
  test_os::set_env("CORVALISK_BOTS_MEMORY_TRACE", "");
  test_os::unset_env("CORVALISK_BOTS_MEMORY");
  const sim::Level& level = bot_demo::level();
  sim::Sim s = sim::Sim::create(level, 1.0 / 30);
  sim::start_round(s);
  const sim::BotView view{.sim = &s};
  const auto mesh = navmesh::world_navmesh(level);
  ASSERT_TRUE(mesh);
  const auto m = build_sides(view);
  ASSERT_TRUE(m);
  std::string expected;
  for (uint32_t side : {1u, 2u}) {
    const TollList list = apply(*m, *mesh, side, 300);
    EXPECT_FALSE(list.empty()) << side;
    uint64_t sum = 0;
    for (const Toll& t : list) sum += t.toll_cm;
    expected += fmt::format("bots memory: Demo_Island side {}: {} polygons of {} tolled, {:.0f} m in all\n", side,
                            list.size(), mesh->polys.size(), static_cast<double>(sum) / 100.0);
  }
  MemoryCell cell;
  ::testing::internal::CaptureStderr();
  const MemoryTolls& tolls = world_memory(cell, view, 300);
  world_memory(cell, view, 300);  // forced once
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), expected);
  ASSERT_TRUE(tolls.sides[0] && tolls.sides[1]);
  EXPECT_EQ(*tolls.sides[0], apply(*m, *mesh, 1, 300));
}

}  // namespace
}  // namespace memory
