// Loading a level of the synthetic game: one Level per game mode, the level folders aliased, the path maps
// readable, the one-time slots built once, and the failure texts of each step passed on unchanged.
#include "sim/level.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "base/files.h"
#include "formats/pathmap.h"
#include "gamemaker/demo_game.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/level_world.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/temp_folder.h"
#include "gamemaker/vfs_demo.h"
#include "vfs/vfs.h"

namespace {

namespace fs = std::filesystem;

base::EnvLookup no_env() {
  return [](std::string_view) { return std::optional<std::string>(); };
}

void write(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(base::write_file_atomic(path, base::Bytes(text.begin(), text.end())));
}

class LevelTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gamemaker::make_demo_game(game_.path())); }

  tl::expected<std::unique_ptr<sim::Level>, sim::LevelError> load(std::string_view mod, std::string_view level,
                                                                   std::string_view mode) {
    return sim::load_level(game_.path().string(), mod, level, mode, no_env());
  }
  fs::path base_mod() const { return game_.path() / "Mods" / gamemaker::DEMO_MOD; }

  gamemaker::TempFolder game_;
};

TEST_F(LevelTest, EachModeTextGivesALevelWithItsModeName) {
  struct Case {
    const char* text;
    const char* mode;
  } cases[] = {
      {"conquest", "GPM_CQ"}, {"ctf", "GPM_CTF"},   {"CTF", "GPM_CTF"},   {"ObjectiveMode", "GPM_OBJECTIVEMODE"},
      {"coop", "GPM_COOP"},   {"TDM", "GPM_TDM"},   {"", "GPM_CQ"},       {"anything", "GPM_CQ"},
  };
  for (const auto& c : cases) {
    auto level = load(gamemaker::DEMO_CHILD_MOD, gamemaker::DEMO_LEVEL, c.text);
    ASSERT_TRUE(level) << c.text << ": " << level.error().text();
    EXPECT_EQ((*level)->mode, c.mode) << c.text;
    EXPECT_EQ((*level)->game_dir, game_.path().string());
    EXPECT_EQ((*level)->world.level, gamemaker::DEMO_LEVEL);
    EXPECT_EQ((*level)->world.res, gamemaker::DEMO_LEVEL_TERRAIN.res);
    EXPECT_FALSE((*level)->registry.templates.empty());
    EXPECT_FALSE((*level)->world.static_objects.empty()) << c.text;
  }
}

TEST_F(LevelTest, LevelFoldersAreAliasedAfterTheWorldIsBuilt) {
  // A level mesh wins over the game-wide one; a game-wide texture wins over the level's copy; a texture only the
  // level has becomes visible at the game-wide path.
  write(base_mod() / "standardmesh/hut.sm", "game-wide mesh");
  write(base_mod() / "texture/grass.dds", "game-wide texture");
  fs::path level_dir = base_mod() / "bf1942/levels" / gamemaker::DEMO_LEVEL;
  write(level_dir / "StandardMesh/Hut.sm", "level mesh");
  write(level_dir / "Texture/Grass.dds", "level texture");
  write(level_dir / "Texture/Sand.dds", "level sand");

  auto level = load(gamemaker::DEMO_MOD, gamemaker::DEMO_LEVEL, "conquest");
  ASSERT_TRUE(level) << level.error().text();
  auto text = [&](std::string_view path) {
    auto bytes = vfs::read((*level)->vfs, path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<" + bytes.error().text() + ">";
  };
  EXPECT_EQ(text("standardmesh/hut.sm"), "level mesh");
  EXPECT_EQ(text("texture/grass.dds"), "game-wide texture");
  EXPECT_EQ(text("texture/sand.dds"), "level sand");
}

TEST(LevelFolder, IsTheTerrainFilesFolder) {
  EXPECT_EQ(sim::level_folder("a/b/c"), "a/b");
  EXPECT_EQ(sim::level_folder("bf1942/levels/x/heightmap"), "bf1942/levels/x");
  EXPECT_EQ(sim::level_folder("heightmap"), "");
  EXPECT_EQ(sim::level_folder(""), "");
}

TEST_F(LevelTest, ThePathMapsOfTheLevelDecode) {
  auto level = load(gamemaker::DEMO_CHILD_MOD, gamemaker::DEMO_LEVEL, "conquest");
  ASSERT_TRUE(level) << level.error().text();
  std::string folder = sim::level_folder((*level)->world.terrain_file);
  for (const auto& map : gamemaker::demo_pathmaps(gamemaker::DEMO_LEVEL_TERRAIN)) {
    auto bytes = vfs::read((*level)->vfs, folder + "/" + map.file);
    ASSERT_TRUE(bytes) << map.file << ": " << bytes.error().text();
    auto decoded = pathmap::read(*bytes);
    ASSERT_TRUE(decoded) << map.file << ": " << decoded.error().text();
    EXPECT_EQ(decoded->width, map.shape.width()) << map.file;
    EXPECT_EQ(decoded->cells, gamemaker::demo_pathmap_cells(gamemaker::DEMO_LEVEL_TERRAIN, map)) << map.file;
  }
}

TEST_F(LevelTest, ASlotAskedByManyThreadsIsBuiltOnce) {
  auto level = load(gamemaker::DEMO_MOD, gamemaker::DEMO_LEVEL, "conquest");
  ASSERT_TRUE(level) << level.error().text();
  // The Level's grid slots are reached only through the grid builder, which comes with navigation: a slot of the
  // same kind stands in for them.
  const sim::OnceSlot<std::shared_ptr<const navgen::NavGrid>> slot;
  std::atomic<int> builds{0};
  std::vector<const void*> seen(12);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] {
      const auto& grid = slot.get([&] {
        ++builds;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::shared_ptr<const navgen::NavGrid>();
      });
      seen[i] = &grid;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(builds, 1);
  for (const void* p : seen) EXPECT_EQ(p, seen[0]);
}

TEST_F(LevelTest, FailuresCarryTheTextsOfTheirStep) {
  auto fails = [&](std::string_view mod, std::string_view level) {
    auto loaded = load(mod, level, "conquest");
    return loaded ? std::string("<loaded>") : loaded.error().text();
  };
  EXPECT_EQ(fails("nosuch", gamemaker::DEMO_LEVEL), "no mod nosuch");
  // A level that is not there is named, not the terrain it then lacks.
  EXPECT_EQ(fails(gamemaker::DEMO_MOD, "Nowhere"),
            "no level Nowhere in mod bf1942 (bf1942/levels/Nowhere/init.con not found)");

  // A loose heightmap wins over the level archive's copy (which has no patch number): an odd-sized one is refused.
  auto loaded = load(gamemaker::DEMO_MOD, gamemaker::DEMO_LEVEL, "conquest");
  ASSERT_TRUE(loaded);
  std::string terrain = (*loaded)->world.terrain_file;
  write(base_mod() / (terrain + ".raw"), std::string(2000, '\0'));
  EXPECT_EQ(fails(gamemaker::DEMO_MOD, gamemaker::DEMO_LEVEL), "heightmap is not square");

  fs::path lonely = game_.path() / "Mods/lonely";
  fs::create_directories(lonely);
  EXPECT_EQ(fails("lonely", gamemaker::DEMO_LEVEL), "mod has no init.con");
  write(lonely / "init.con", "game.addModPath Mods/Gone/\n");
  EXPECT_EQ(fails("lonely", gamemaker::DEMO_LEVEL),
            "mod path Mods/Gone/ not found under " + game_.path().string());
}

}  // namespace
