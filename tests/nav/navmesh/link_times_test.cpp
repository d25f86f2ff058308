// The link passes' timing line, asked for by NAVMESH_LINK_TIMES (set here before anything reads the switch record,
// so this program runs alone): a build with links writes the one line on standard error, even for a level without
// any links; a build without links writes nothing and has none.
#include <gtest/gtest.h>

#include <regex>

#include "nav/navmesh/cache.h"
#include "sim/env_switches.h"
#include "support/obstacle_level.h"
#include "support/test_os.h"

namespace {

TEST(NavmeshLinkTimes, TheLineIsWrittenOnlyWhenTheLinkPassesRun) {
  ASSERT_TRUE(test_os::set_env("NAVMESH_LINK_TIMES", "1"));
  ASSERT_TRUE(sim::env_switches().navmesh_link_times);
  sim::testing::ObstacleLevel maker;
  const auto level = maker.level("", 5);
  navmesh::Params params;
  ::testing::internal::CaptureStderr();
  const auto with = navmesh::build(*level, params, 2);
  const std::string line = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(with) << with.error();
  EXPECT_TRUE(with->links.empty()) << "flat ground: nothing to link";
  EXPECT_TRUE(std::regex_match(line, std::regex("links: ladders [0-9]+\\.[0-9]{2} s, drops [0-9]+\\.[0-9]{2} s, "
                                                "jumps [0-9]+\\.[0-9]{2} s\n")))
      << line;

  params.with_links = false;
  ::testing::internal::CaptureStderr();
  const auto without = navmesh::build(*level, params, 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(without) << without.error();
  EXPECT_TRUE(without->links.empty());
  EXPECT_EQ(navmesh::mesh_hash(*without), navmesh::mesh_hash(*with));
}

}  // namespace
