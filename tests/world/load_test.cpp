// world::load_with over registries filled from script lines and files held in memory: the terrain template's
// choice and values, each failure text, the world-size refusal, the combat area and the material map.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/unicode.h"
#include "script_feed.h"
#include "world/load.h"

namespace {

using world::LoadErrorKind;
using world_test::ScriptFeed;

// Files by path compared without regard to ASCII case, as the game's file system finds them.
struct Files {
  // Keys are stored in lower case. An entry added here directly with capitals in its path would
  // never be found, because the reader lowers what it is asked for before looking it up.
  std::map<std::string, base::Bytes> by_path;

  // A second put under the same path, in any ASCII case, replaces the first. Tests rely on this to
  // swap the heightmap that Level's constructor puts in.
  void put(std::string_view path, base::Bytes bytes) { by_path[base::ascii_lower(path)] = std::move(bytes); }

  // The returned function keeps a pointer to this Files and copies nothing up front, so the Files
  // must outlive it. Level::load uses it only for the length of one call.
  world::FileReader reader() const {
    return [this](std::string_view path) -> base::IoResult<base::Bytes> {
      auto it = by_path.find(base::ascii_lower(path));
      // The kind is what a failure text is built from: the missing heightmap case expects "not
      // found", not the message given here.
      if (it == by_path.end()) return base::io_error(base::IoKind::NotFound, fmt::format("no file {}", path));
      // The bytes are copied out, so the same path can be read again with the same result.
      return it->second;
    };
  }
};

// A heightmap of res × res samples, all `sample`.
base::Bytes heightmap(uint64_t res, uint16_t sample = 256) {
  base::Bytes out;
  for (uint64_t i = 0; i < res * res; ++i) {
    // Low byte first. The default 256 is 0x0100 and goes out as 00 01; a loader that swapped the
    // two bytes would see 1, so the check on the sample values also checks the byte order.
    out.push_back(static_cast<uint8_t>(sample));
    out.push_back(static_cast<uint8_t>(sample >> 8));
  }
  return out;
}

// The smallest script that loads. Lines run after it set properties of this same template, since
// it is still the current one, so it has to run first. The file has no extension: the loader adds
// ".raw" and turns the backslashes into slashes.
constexpr std::string_view TERRAIN =
    "GeometryTemplate.create PatchTerrain Terrain\n"
    "GeometryTemplate.file Bf1942\\Levels\\Test\\Heightmap\n";

// One test level: a test runs its script lines into the feed, puts or replaces files, and then
// calls load, which reads both as they stand at that moment.
struct Level {
  ScriptFeed feed;
  Files files;

  // This is the path TERRAIN names once its slashes are turned and ".raw" is added, so a test that
  // runs TERRAIN needs no heightmap of its own.
  Level() { files.put("bf1942/levels/test/heightmap.raw", heightmap(4)); }

  tl::expected<world::World, world::LoadError> load(std::string_view level = "Test") {
    return world::load_with(feed.registry, level, files.reader());
  }
};

TEST(Load, TerrainWithOnlyAFileTakesTheDefaults) {
  Level level;
  level.feed.run(TERRAIN);
  auto w = level.load();
  ASSERT_TRUE(w) << w.error().text();
  EXPECT_EQ(w->level, "Test");
  // Only the slashes change: the script's capitals are kept and no ".raw" is stored.
  EXPECT_EQ(w->terrain_file, "Bf1942/Levels/Test/Heightmap");
  EXPECT_EQ(w->world_size, 2048);
  EXPECT_EQ(w->y_scale, 1);
  EXPECT_EQ(w->water_level, 0);
  EXPECT_EQ(w->sea_floor_level, 5);
  EXPECT_EQ(w->tex_offset_x, 0);
  EXPECT_EQ(w->tex_base_name, "");
  // The side comes from the file's length alone: 32 bytes are 16 samples of two bytes, and the
  // root of 16 is 4.
  EXPECT_EQ(w->res, 4u);
  EXPECT_EQ(w->heightmap, std::vector<uint16_t>(16, 256));
  EXPECT_FALSE(w->material_map);
  EXPECT_FALSE(w->combat_area);
  EXPECT_TRUE(w->static_objects.empty());
  EXPECT_TRUE(w->spawners.empty());
}

TEST(Load, TerrainValuesAreReadStrictly) {
  Level level;
  level.feed.run(TERRAIN).run(
      "GeometryTemplate.worldSize 512\n"
      "GeometryTemplate.setWorldSize 2048m\n"  // the last setting wins, and does not read: the default
      "GeometryTemplate.yScale 0.5\n"
      "GeometryTemplate.waterLevel 12.5\n"
      "GeometryTemplate.texBaseName Textures\\Terrain\\tx\n"
      "GeometryTemplate.detailTexName Textures\\Detail\n"
      "GeometryTemplate.texOffsetX 3\n"
      "GeometryTemplate.texOffsetY -4\n"
      "GeometryTemplate.seaFloorLevel 1e1\n");
  auto w = level.load();
  ASSERT_TRUE(w) << w.error().text();
  // worldSize and setWorldSize name one property. The 512 does not come back when the later line
  // fails to read.
  EXPECT_EQ(w->world_size, 2048);
  EXPECT_EQ(w->y_scale, 0.5);
  EXPECT_EQ(w->water_level, 12.5);
  EXPECT_EQ(w->tex_base_name, "Textures/Terrain/tx");
  EXPECT_EQ(w->detail_tex_name, "Textures/Detail");
  EXPECT_EQ(w->tex_offset_x, 3);
  EXPECT_EQ(w->tex_offset_y, -4);
  // Exponent form counts as a number: 1e1 is 10.
  EXPECT_EQ(w->sea_floor_level, 10);
  // 12.5 has an exact 32-bit form, so the narrowed value can be compared exactly.
  EXPECT_EQ(w->water_level_m(), 12.5f);
}

TEST(Load, TerrainUnderTheLevelsOwnFolderWins) {
  // The folder in the paths below is in lower case, so both spellings have to match it without
  // regard to case.
  for (std::string_view level_name : {"El_Alamein", "EL_ALAMEIN"}) {
    Level level;
    // The wanted folder lies between two others, both in running order and by name, so taking
    // simply the first or the last candidate would fail here.
    level.feed.run_at("bf1942/levels/berlin/init/terrain.con",
                      "GeometryTemplate.create PatchTerrain Terrain\nGeometryTemplate.file other\n");
    // The kind is written in lower case here and still has to count as a PatchTerrain.
    level.feed.run_at("bf1942/levels/el_alamein/init/terrain.con",
                      "GeometryTemplate.create patchterrain AlameinTerrain\nGeometryTemplate.file mine\n");
    level.feed.run_at("bf1942/levels/stalingrad/init/terrain.con",
                      "GeometryTemplate.create PatchTerrain ZTerrain\nGeometryTemplate.file z\n"
                      "ObjectTemplate.create PatchTerrain NotGeometry\n");
    const con::Template* t = world::terrain_template(level.feed.registry, level_name);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, "AlameinTerrain");
  }
  // No candidate under the level's folder: any one, the same one every time.
  Level level;
  // B runs first and yet A is expected, so the fallback does not go by the order in which the
  // scripts ran.
  level.feed.run_at("bf1942/levels/b/terrain.con", "GeometryTemplate.create PatchTerrain B\n");
  level.feed.run_at("bf1942/levels/a/terrain.con", "GeometryTemplate.create PatchTerrain A\n");
  const con::Template* any = world::terrain_template(level.feed.registry, "Kursk");
  ASSERT_TRUE(any);
  EXPECT_EQ(any->name, "A");
}

TEST(Load, EachFailureHasItsText) {
  struct Case {
    const char* what;
    std::string script;
    base::Bytes heightmap;
    LoadErrorKind kind;
    std::string text;
  };
  // Names levels/test/height.raw, where the loop puts each case's bytes, and not the heightmap
  // that Level's constructor adds.
  const std::string file_line = "GeometryTemplate.file Levels\\Test\\Height\n";
  // The first case has a mesh named Terrain and an object named PatchTerrain: a name does not make
  // a terrain. The sample counts are near misses: 1000 lies between 31² = 961 and 32² = 1024, and
  // 3 between 1 and 4. Zero samples would pass a bare square test, yet an empty file is refused
  // too.
  const Case cases[] = {
      {"no terrain", "GeometryTemplate.create StandardMesh Terrain\nObjectTemplate.create Bundle PatchTerrain\n",
       heightmap(4), LoadErrorKind::NoTerrain, "no PatchTerrain template"},
      {"no file", "GeometryTemplate.create PatchTerrain T\nGeometryTemplate.worldSize 16\n", heightmap(4),
       LoadErrorKind::NoTerrainFile, "terrain has no file"},
      {"file without value", "GeometryTemplate.create PatchTerrain T\nGeometryTemplate.file\n", heightmap(4),
       LoadErrorKind::NoTerrainFile, "terrain has no file"},
      {"missing heightmap", "GeometryTemplate.create PatchTerrain T\nGeometryTemplate.file Levels\\Test\\Gone\n",
       heightmap(4), LoadErrorKind::HeightmapUnread, "Levels/Test/Gone.raw: not found"},
      {"not square", "GeometryTemplate.create PatchTerrain T\n" + file_line, base::Bytes(2 * 1000, 0),
       LoadErrorKind::HeightmapNotSquare, "heightmap is not square"},
      {"empty", "GeometryTemplate.create PatchTerrain T\n" + file_line, {}, LoadErrorKind::HeightmapNotSquare,
       "heightmap is not square"},
      {"three samples", "GeometryTemplate.create PatchTerrain T\n" + file_line, base::Bytes(6, 0),
       LoadErrorKind::HeightmapNotSquare, "heightmap is not square"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Level level;
    level.files.put("levels/test/height.raw", c.heightmap);
    level.feed.run(c.script);
    auto w = level.load();
    // Must stop the test when the load succeeds, since the lines below read the error, which a
    // loaded world does not have.
    ASSERT_FALSE(w);
    EXPECT_EQ(w.error().kind, c.kind) << world::name(w.error().kind);
    EXPECT_EQ(w.error().text(), c.text);
  }
}

TEST(Load, WorldSmallerThanItsSamplesIsRefused) {
  // A world size below the sample count makes the wrapped sampler's cell 0 and its heights not-a-number. A size
  // that is not finite does not read at all: the world takes the default size (and notes it).
  struct Case {
    const char* size;
    uint64_t res;
    bool loads;
  };
  // Equal is enough: 16 over 16 samples loads, while 15.9 is refused. The three sizes that are not
  // finite load because the default 2048 takes their place, and that is well above 4 samples.
  const Case cases[] = {
      {"16", 16, true},  {"15.9", 16, false}, {"1", 1, true},     {"0", 1, false},   {"-64", 4, false},
      {"inf", 4, true},  {"-inf", 4, true},   {"nan", 4, true},   {"64", 64, true},  {"63", 64, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Level level;
    // Replaces the constructor's 4 × 4 file, so that the case's own sample count is what the size
    // is held against.
    level.files.put("bf1942/levels/test/heightmap.raw", heightmap(c.res));
    level.feed.run(TERRAIN).run(fmt::format("GeometryTemplate.worldSize {}", c.size));
    auto w = level.load();
    if (c.loads) {
      ASSERT_TRUE(w) << w.error().text();
      // Negative coordinates lie outside the world, so the sampler has to wrap them before it can
      // find a cell.
      auto h = w->height_normal(-3, -5);  // through the wrapped sampler
      EXPECT_TRUE(std::isfinite(h.height_m));
      EXPECT_TRUE(std::isfinite(w->world_size));
      // std::stod also reads "inf" and "nan", so the expected count follows from the case's text:
      // one note for a size that is not finite, none otherwise.
      EXPECT_EQ(w->value_notes.size(), std::isfinite(std::stod(c.size)) ? 0u : 1u);
      continue;
    }
    ASSERT_FALSE(w);
    EXPECT_EQ(w.error().kind, LoadErrorKind::BadWorldSize);
    // Only asks that the text quotes the offending size, so the wording around it may change.
    EXPECT_NE(w.error().text().find(c.size), std::string::npos) << w.error().text();
  }
}

TEST(Load, CombatAreaIsTheLastSettingWithFourNumbers) {
  struct Case {
    const char* lines;
    std::optional<world::CombatArea> want;
  };
  // The last setActiveCombatArea line decides alone. Five numbers after a good line leave no area
  // instead of falling back to the good one, and a good line after a bad one counts. A value such
  // as 2048m or a missing fourth number also gives no area, and setCombatArea is a different
  // command.
  const Case cases[] = {
      {"game.setActiveCombatArea 10 20 1000 900", world::CombatArea{10, 20, 1000, 900}},
      {"game.setActiveCombatArea 10 20 1000 900\ngame.setActiveCombatArea 1 2 3 4 5", std::nullopt},
      {"game.setActiveCombatArea 1 2 3 4 5\ngame.setActiveCombatArea 0 0 2048 2048.5",
       world::CombatArea{0, 0, 2048, 2048.5}},
      {"game.setActiveCombatArea 0 0 2048 2048m", std::nullopt},
      {"game.setActiveCombatArea 0 0 2048", std::nullopt},
      {"game.setCombatArea 0 0 2048 2048", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Level level;
    level.feed.run(TERRAIN).run(c.lines);
    auto w = level.load();
    // A combat area that does not read is no failure: the world still loads, just without one.
    ASSERT_TRUE(w) << w.error().text();
    EXPECT_EQ(w->combat_area, c.want);
  }
}

TEST(Load, MaterialMapNeedsASizeAndEnoughBytes) {
  struct Case {
    const char* lines;
    size_t bytes;
    std::optional<uint64_t> size;  // none: no material map
  };
  // One byte per cell, so size 256 needs 256 × 256 = 65536 bytes: 65535 is one short, and 70000
  // has bytes to spare. The square of 4294967296 is 2^64, which wraps to 0 in 64 bits, so a plain
  // product would make a 10-byte file look large enough.
  const Case cases[] = {
      {"GeometryTemplate.materialSize 256", 65536, 256},
      {"GeometryTemplate.materialSize 256", 65535, std::nullopt},
      {"GeometryTemplate.materialSize +256", 70000, 256},
      {"GeometryTemplate.materialSize 0", 10, std::nullopt},
      {"GeometryTemplate.materialSize 2.5", 10, std::nullopt},
      {"GeometryTemplate.materialSize 4294967296", 10, std::nullopt},  // its square is beyond any file
      {"", 10, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} with {} bytes", c.lines, c.bytes));
    Level level;
    // The material is the low four bits of a byte, so 0x13 reads as 3; the high bits are set to
    // show that they are dropped.
    level.files.put("bf1942/levels/test/materialmap.raw", base::Bytes(c.bytes, 0x13));
    level.feed.run(TERRAIN).run("GeometryTemplate.materialMap bf1942\\levels\\TEST\\Materialmap").run(c.lines);
    auto w = level.load();
    ASSERT_TRUE(w) << w.error().text();
    // Has to stop the test on a mismatch, because the lines below look inside the map.
    ASSERT_EQ(w->material_map.has_value(), c.size.has_value());
    if (!c.size) continue;
    EXPECT_EQ(w->material_size, *c.size);
    EXPECT_EQ(w->material_map->size(), c.bytes);  // trailing bytes stay
    EXPECT_EQ(world::material_at(*w, 1, 1), 3);
  }
  // A material map that cannot be read is simply absent.
  Level level;
  // The size 2 is valid, so the unreadable file is the only reason for having no map.
  level.feed.run(TERRAIN).run("GeometryTemplate.materialMap Nowhere\nGeometryTemplate.materialSize 2");
  auto w = level.load();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->material_map);
}

TEST(Load, PlacedObjectsBecomeStaticObjectsAndSpawners) {
  Level level;
  level.feed.run(TERRAIN).run(
      "ObjectTemplate.create ObjectSpawner Tanks\n"
      "ObjectTemplate.setObjectTemplate 1 Sherman\n"
      "ObjectTemplate.create SimpleObject Hut\n"
      "Object.create Tanks\n"
      "Object.absolutePosition 1/2/3\n"
      "Object.setTeam 1\n"
      "Object.create Hut\n"
      "Object.absolutePosition 4/5/6\n"
      "Object.create Hut\n");
  auto w = level.load();
  ASSERT_TRUE(w) << w.error().text();
  // Three objects are created but two are listed: the second Hut has no absolute position and is
  // left out. The spawner counts as a static object as well as a spawner.
  ASSERT_EQ(w->static_objects.size(), 2u);
  EXPECT_EQ(w->static_objects[0].kind, "ObjectSpawner");
  EXPECT_EQ(w->static_objects[1].template_name, "Hut");
  ASSERT_EQ(w->spawners.size(), 1u);
  // The team comes from the placed object's own setTeam line, as the Tanks template sets none.
  EXPECT_EQ(w->spawners[0].team, 1u);
  EXPECT_EQ(w->spawners[0].position, (world::Vec3d{1, 2, 3}));
}

}  // namespace

namespace {

// Not-a-number and infinities ("nan", "inf", "1e999") where a place, rotation, size, level, delay, distance or
// radius is read: the field reads as unreadable (its default, the object or area left out, the line not counted)
// and the world notes each one.
TEST(Load, NonFiniteNumbersReadAsUnreadableWithANote) {
  Level level;
  // Joined into one script on purpose. The feed counts the empty piece after a final line break as
  // a line, so running TERRAIN by itself first would move the later line numbers in the notes up
  // by one.
  level.feed.run(std::string(TERRAIN) +
                 "GeometryTemplate.waterLevel nan\n"
                 "GeometryTemplate.yScale inf\n"
                 "GeometryTemplate.seaFloorLevel -INF\n"
                 "GeometryTemplate.worldSize 1e999\n"
                 "ObjectTemplate.create ObjectSpawner Trucks\n"
                 "ObjectTemplate.setObjectTemplate 1 Truck\n"
                 "ObjectTemplate.minSpawnDelay 10\n"
                 "ObjectTemplate.maxSpawnDelay nan\n"
                 "ObjectTemplate.distance inf\n"
                 "ObjectTemplate.radius NaN\n"
                 "ObjectTemplate.spawnOffset 0/nan/0\n"
                 "ObjectTemplate.create Bundle Camp\n"
                 "ObjectTemplate.addTemplate Trucks\n"
                 "ObjectTemplate.setPosition 1/inf/1\n"
                 "Object.create Trucks\n"
                 "Object.absolutePosition 1/2/3\n"
                 "Object.rotation nan/0/0\n"
                 "Object.create Trucks\n"
                 "Object.absolutePosition inf/2/3\n"
                 "Object.create Camp\n"
                 "Object.absolutePosition 5/5/5\n"
                 "game.setActiveCombatArea 0 0 nan 100\n");
  auto w = level.load();
  ASSERT_TRUE(w) << w.error().text();
  EXPECT_EQ(w->water_level, 0);
  EXPECT_EQ(w->y_scale, 1);
  EXPECT_EQ(w->sea_floor_level, 5);
  // 1e999 is too large for a double and is treated like an infinity.
  EXPECT_EQ(w->world_size, 2048);
  EXPECT_FALSE(w->combat_area);
  // The object placed at infinity is left out; the others keep their place, the rotation its default.
  ASSERT_EQ(w->static_objects.size(), 2u);
  // One is the first placed Trucks, the other is the Trucks that Camp carries.
  ASSERT_EQ(w->spawners.size(), 2u);
  const world::Spawner& placed = w->spawners[0];
  EXPECT_EQ(placed.position, (world::Vec3d{1, 2, 3}));
  EXPECT_EQ(placed.rotation, (world::Vec3d{0, 0, 0}));
  // The fields fail one by one: the readable minimum stays although the maximum next to it falls
  // back to its default.
  EXPECT_EQ(placed.min_spawn_delay, 10);
  // Compared with a fresh Spawner, so the test holds if the default values are changed.
  EXPECT_EQ(placed.max_spawn_delay, world::Spawner{}.max_spawn_delay);
  EXPECT_EQ(placed.distance, world::Spawner{}.distance);
  EXPECT_EQ(placed.radius, world::Spawner{}.radius);
  EXPECT_EQ(placed.spawn_offset, (world::Vec3d{0, 0, 0}));
  // The carried spawner's place in its tree does not read either: it stands where the camp stands.
  EXPECT_EQ(w->spawners[1].position, (world::Vec3d{5, 5, 5}));
  for (const auto& s : w->spawners) {
    EXPECT_TRUE(std::isfinite(s.position.x) && std::isfinite(s.position.y) && std::isfinite(s.position.z));
  }

  // The order is checked as well: terrain, then templates and placed objects by line, and the
  // combat area last.
  std::vector<std::string> notes;
  for (const world::ValueNote& note : w->value_notes) notes.push_back(note.text());
  const std::string at = "bf1942/levels/test/init.con:";
  EXPECT_EQ(notes, (std::vector<std::string>{
                       at + "1: Terrain waterlevel nan is not a finite number",
                       at + "1: Terrain yscale inf is not a finite number",
                       at + "1: Terrain seafloorlevel -INF is not a finite number",
                       at + "1: Terrain worldsize 1e999 is not a finite number",
                       at + "7: Trucks maxspawndelay nan is not a finite number",
                       at + "7: Trucks distance inf is not a finite number",
                       at + "7: Trucks radius NaN is not a finite number",
                       at + "7: Trucks spawnoffset 0/nan/0 is not a finite number",
                       at + "14: Camp setposition 1/inf/1 is not a finite number",
                       at + "17: Trucks rotation nan/0/0 is not a finite number",
                       at + "20: Trucks absoluteposition inf/2/3 is not a finite number",
                       "game.setactivecombatarea nan is not a finite number",
                   }));
}

}  // namespace
