// The cache file of a small level (64 m, four tiles): its folder and name, a key that changes with every input
// and with nothing else, a file that is loaded, and files that are missing, stale, damaged or cut short, which are
// rebuilt and rewritten through a temporary file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "base/platform.h"
#include "gamemaker/temp_folder.h"
#include "nav/navmesh/cache.h"
#include "nav/navmesh/navmesh.h"
#include "sim/level_slots.h"
#include "support/obstacle_level.h"

namespace {

namespace fs = std::filesystem;

TEST(NavmeshCacheNames, FolderBesideTheGameFolder) {
  struct Case {
    const char* game;
    fs::path want;
  };
  // A trailing slash must not count as a folder level, or the second case would put the cache
  // inside the game folder. A bare name or an empty one has no parent, so the current folder
  // stands in.
  const Case cases[] = {
      {"C:/Games/BF1942", fs::path("C:/Games") / "cache" / "navmesh"},
      {"/opt/games/bf1942/", fs::path("/opt/games") / "cache" / "navmesh"},
      {"", fs::path(".") / "cache" / "navmesh"},
      {"bf1942", fs::path(".") / "cache" / "navmesh"},
  };
  for (const Case& c : cases) EXPECT_EQ(navmesh::cache_dir(c.game), c.want) << c.game;
}

TEST(NavmeshCacheNames, FileNameCarriesTheKeyInHex) {
  EXPECT_EQ(navmesh::cache_file_name("El_Alamein", 255), fs::path("El_Alamein-00000000000000ff.navmesh"));
  fs::path tmp = navmesh::cache_file_name("El_Alamein", 255);
  tmp.replace_extension("tmp");
  EXPECT_EQ(tmp, fs::path("El_Alamein-00000000000000ff.tmp"));
}

// A flat 64 m level at 10 m, with a hill in one corner, and water at 5 m.
class NavmeshCache : public ::testing::Test {
 protected:
  // Each call makes a fresh level with the same content, so a test can change one input and
  // compare against an untouched twin. The 32 samples lie 2 m apart; the hill's samples 20 to 29
  // cover 40 to 58 m on both axes.
  std::unique_ptr<sim::Level> small_level() {
    auto level = files_.level("", 10);
    level->world.level = "Small";
    level->world.world_size = 64;
    level->world.res = 32;
    level->world.water_level = 5;
    level->world.heightmap.assign(32 * 32, static_cast<uint16_t>(10 * 256));
    for (uint64_t r = 20; r < 30; ++r) {
      for (uint64_t c = 20; c < 30; ++c) level->world.heightmap[r * 32 + c] = static_cast<uint16_t>(12 * 256);
    }
    return level;
  }

  sim::testing::ObstacleLevel files_;
  // The fixture is constructed anew for each test, so every test starts with an empty cache
  // folder.
  gamemaker::TempFolder cache_;
};

TEST_F(NavmeshCache, KeyChangesWithEachInputAndWithNothingElse) {
  auto level = small_level();
  const navmesh::Params params;
  const uint64_t key = navmesh::cache_key_value(*level, params);
  EXPECT_EQ(navmesh::cache_key_value(*level, params), key);
  // A second level object with equal content must give the same key; a key that took in addresses
  // or other per-object state would never find its file again.
  EXPECT_EQ(navmesh::cache_key_value(*small_level(), params), key);

  auto water = small_level();
  water->world.water_level = 5.5;
  EXPECT_NE(navmesh::cache_key_value(*water, params), key);
  auto sample = small_level();
  sample->world.heightmap[3 * 32 + 4] += 1;
  EXPECT_NE(navmesh::cache_key_value(*sample, params), key);
  navmesh::Params deeper = params;
  deeper.max_water_depth = 2;
  EXPECT_NE(navmesh::cache_key_value(*level, deeper), key);
  navmesh::Params no_links = params;
  no_links.with_links = false;
  EXPECT_NE(navmesh::cache_key_value(*level, no_links), key);
}

TEST_F(NavmeshCache, BuiltThenLoadedThenRebuiltWhenDamaged) {
  auto level = small_level();
  const navmesh::Params params;
  const fs::path folder = cache_.path() / "cache" / "navmesh";  // made by the first save
  const fs::path file = navmesh::cache_key(*level, params, folder);
  EXPECT_EQ(file.filename().string().substr(0, 6), "Small-");

  auto first = navmesh::load_or_build(*level, params, 2, folder);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->state, navmesh::LoadState::Saved);
  EXPECT_EQ(first->mesh.side, 2u);
  EXPECT_FALSE(first->mesh.polys.empty());
  // The height grid is not part of the encoded record, and decoding alone leaves it empty.
  // load_or_build has to supply it on the loading path too, which is why it is compared apart from
  // same_record below.
  ASSERT_TRUE(first->mesh.height_grid);
  auto bytes = base::read_file(file);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, navmesh::encode(first->mesh));
  fs::path tmp = file;
  tmp.replace_extension("tmp");
  EXPECT_FALSE(fs::exists(tmp));

  auto second = navmesh::load_or_build(*level, params, 2, folder);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->state, navmesh::LoadState::Loaded);
  EXPECT_TRUE(second->mesh.same_record(first->mesh));
  EXPECT_EQ(second->mesh.height_grid, first->mesh.height_grid);

  // A file that does not decode is a missing file: rebuilt, rewritten, never a stop.
  auto write = [&](const std::vector<uint8_t>& b) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> content;
  };
  std::vector<uint8_t> bad_flag = *bytes;
  // Byte 37 is the last of the 38 parameter bytes, the with_links flag, where only 0 and 1 decode.
  bad_flag[37] = 2;
  // The stats list ends the file with 16 bytes for each of the four tiles, 64 in all, so a cut of
  // 20 leaves 44 of them.
  std::vector<uint8_t> cut(bytes->begin(), bytes->end() - 20);  // inside the stats list
  const Case cases[] = {{"with_links byte 2", bad_flag}, {"cut short", cut}, {"empty", {}}};
  for (const Case& c : cases) {
    write(c.content);
    auto again = navmesh::load_or_build(*level, params, 2, folder);
    ASSERT_TRUE(again) << c.what;
    EXPECT_EQ(again->state, navmesh::LoadState::Saved) << c.what;
    // The hash leaves out the stage times, which differ from build to build. For the same reason
    // the file is compared with the mesh just rebuilt and not with the first one's bytes.
    EXPECT_EQ(navmesh::mesh_hash(again->mesh), navmesh::mesh_hash(first->mesh)) << c.what;
    EXPECT_EQ(base::read_file(file).value_or(base::Bytes{}), navmesh::encode(again->mesh)) << c.what;
  }

  // Extra bytes after the record are ignored: the file is loaded.
  std::vector<uint8_t> longer = *bytes;
  longer.insert(longer.end(), {9, 9, 9});
  write(longer);
  auto extra = navmesh::load_or_build(*level, params, 2, folder);
  ASSERT_TRUE(extra);
  EXPECT_EQ(extra->state, navmesh::LoadState::Loaded);
}

TEST_F(NavmeshCache, AChangedInputMissesAndWritesANewFileBesideTheOld) {
  auto level = small_level();
  const fs::path folder = cache_.path();
  ASSERT_TRUE(navmesh::load_or_build(*level, navmesh::Params{}, 1, folder));
  auto changed = small_level();
  changed->world.water_level = 11;  // floods the flat ground
  auto miss = navmesh::load_or_build(*changed, navmesh::Params{}, 1, folder);
  ASSERT_TRUE(miss);
  EXPECT_EQ(miss->state, navmesh::LoadState::Saved);
  // The water level is part of the key and the key part of the file name, so the old file is
  // neither overwritten nor removed. A count of two also shows that no temporary file stayed
  // behind.
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 2u);
}

TEST_F(NavmeshCache, AFolderThatCannotBeMadeLeavesTheMeshUnsaved) {
  auto level = small_level();
  // A regular file stands where a parent folder is needed, so creating the folder fails whatever
  // rights the user running the test has.
  const fs::path blocker = cache_.path() / "file";
  std::ofstream(blocker) << "not a folder";
  auto r = navmesh::load_or_build(*level, navmesh::Params{}, 1, blocker / "navmesh");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->state, navmesh::LoadState::NotSaved);
  EXPECT_FALSE(r->mesh.polys.empty());
}

TEST_F(NavmeshCache, TheLevelsSlotBuildsOnceForManyFirstReaders) {
  auto level = small_level();
  // The cache goes beside the game folder, so this puts it at cache/navmesh in the temporary
  // folder, where the last check looks for it.
  level->game_dir = (cache_.path() / "game").string();  // as the command line gives it
  std::vector<std::shared_ptr<const navmesh::NavMesh>> seen(4);
  {
    // Each thread writes its own element of a vector that is not resized, so no lock is needed
    // here. The jthreads join at the end of this block, before the results are read.
    std::vector<std::jthread> readers;
    for (auto& s : seen) readers.emplace_back([&] { s = navmesh::world_navmesh(*level); });
  }
  ASSERT_TRUE(seen[0]);
  // Equal pointers, not just equal meshes: the four readers share one object.
  for (const auto& s : seen) EXPECT_EQ(s.get(), seen[0].get());
  EXPECT_TRUE(seen[0]->height_grid);
  EXPECT_TRUE(fs::exists(navmesh::cache_key(*level, seen[0]->params, cache_.path() / "cache" / "navmesh")));
}

}  // namespace
