// The demo level's world scripts, written as the game's level scripts are: Windows line ends and back slashes in
// file names, templates in mixed case, numbers as the game writes them. Heights of placed things come from the
// same height function as the heightmap, so everything stands on the ground.
#include "gamemaker/level_world.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "gamemaker/game_folder.h"

namespace gamemaker {

namespace {

// Writes the demo level's world as script text and adds it to a mod layout held in memory. Small
// helpers each return one script, or a piece of one, as a string; two functions wrap these into
// named files; the last one puts the files into the level's archive and the object archive and
// hooks them up with run lines. One DemoTerrain feeds the terrain script, the ground files and the
// height of each placed thing, so pass the same one throughout. Names and spawner ids tie the
// scripts to each other and to the tables in the header.
void append_text(base::Bytes& data, std::string_view text) { data.insert(data.end(), text.begin(), text.end()); }

// Works on its own copy, so the caller's path keeps its forward slashes: "bf1942/levels/x" comes
// back as "bf1942\levels\x". File names inside script text need this form, archive entry names the
// other.
std::string back_slashes(std::string text) {
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

// Only the height is rounded, to two decimals; x, z and yaw are written as short as they can be
// while still reading back the same. The text ends with a line end, so callers can add more lines
// for the same object straight after it.
std::string placement_lines(const DemoPlacement& p, const DemoTerrain& terrain) {
  return fmt::format(
      "Object.create {}\r\n"
      "Object.absolutePosition {}/{:.2f}/{}\r\n"
      "Object.rotation {}/0/0\r\n",
      p.template_name, p.x_m, demo_height_m(terrain, p.x_m, p.z_m), p.z_m, p.yaw_deg);
}

std::string terrain_script(std::string_view level, const DemoTerrain& t) {
  std::string folder = back_slashes(fmt::format("bf1942/levels/{}", level));
  // The numbered fields let the level name and the folder appear several times; a new argument
  // goes at the end, or the numbers after it shift.
  return fmt::format(
      "rem *** terrain of {0} ***\r\n"
      "GeometryTemplate.create PatchTerrain {0}_Terrain\r\n"
      "GeometryTemplate.file {1}\\{2}\r\n"
      "GeometryTemplate.worldSize {3}\r\n"
      "GeometryTemplate.yScale {4}\r\n"
      "GeometryTemplate.waterLevel {5}\r\n"
      "GeometryTemplate.seaFloorLevel {6}\r\n"
      "GeometryTemplate.texBaseName {1}\\Texturemaps\\tx\r\n"
      "GeometryTemplate.detailTexName {1}\\Texturemaps\\detailmap\r\n"
      "GeometryTemplate.texOffsetX 0\r\n"
      "GeometryTemplate.texOffsetY 0\r\n"
      "GeometryTemplate.materialMap {1}\\{7}\r\n"
      "GeometryTemplate.materialSize {8}\r\n",
      level, folder, HEIGHTMAP_NAME, t.world_size, t.y_scale, t.water_level, t.sea_floor_level, MATERIAL_MAP_NAME,
      t.material_size);
}

std::string spawner_templates(std::string_view level) {
  // The first lines use "active" rather than "create": they reopen control point templates that
  // must exist before this script runs. The ids 1 to 3 set there are the osid values of
  // DEMO_SPAWNERS, and the three spawner names created below are its template names. In
  // setObjectTemplate the number is the team, so a tank spawner held by team 1 gives a Sherman and
  // one held by team 2 a Tiger.
  return fmt::format(
      "rem *** object spawners of {0}: control point n serves spawners with object spawner id n ***\r\n"
      "ObjectTemplate.active {0}_Cpoint_Base1\r\n"
      "ObjectTemplate.setObjectSpawnerId 1\r\n"
      "ObjectTemplate.active {0}_Cpoint_Base2\r\n"
      "ObjectTemplate.setObjectSpawnerId 2\r\n"
      "ObjectTemplate.active {0}_Cpoint_Village\r\n"
      "ObjectTemplate.setObjectSpawnerId 3\r\n"
      "\r\n"
      "ObjectTemplate.create ObjectSpawner Demo_Tanks_Base1\r\n"
      "ObjectTemplate.setObjectTemplate 1 Sherman\r\n"
      "ObjectTemplate.setObjectTemplate 2 Tiger\r\n"
      "ObjectTemplate.minSpawnDelay 20\r\n"
      "ObjectTemplate.maxSpawnDelay 40\r\n"
      "ObjectTemplate.spawnDelayAtStart 1\r\n"
      "ObjectTemplate.timeToLive 60\r\n"
      "ObjectTemplate.distance 50\r\n"
      "ObjectTemplate.maxNrOfObjectSpawned 2\r\n"
      "ObjectTemplate.team 1\r\n"
      "\r\n"
      "ObjectTemplate.create ObjectSpawner Demo_Tanks_Base2\r\n"
      "ObjectTemplate.setObjectTemplate 1 Sherman\r\n"
      "ObjectTemplate.setObjectTemplate 2 Tiger\r\n"
      "ObjectTemplate.spawnDelay 30\r\n"
      "ObjectTemplate.spawnDelayAtStart 1\r\n"
      "ObjectTemplate.spawnOffset 0/0.5/0\r\n"
      "\r\n"
      "ObjectTemplate.create ObjectSpawner Demo_Jeeps_Village\r\n"
      "ObjectTemplate.setObjectTemplate 1 Jeep\r\n"
      "ObjectTemplate.setObjectTemplate 2 Kubelwagen\r\n"
      "ObjectTemplate.spawnDelay 15\r\n"
      "ObjectTemplate.holdObject 1\r\n"
      "ObjectTemplate.teamOnVehicle 1\r\n"
      "ObjectTemplate.team 2\r\n",
      level);
}

std::string spawner_placements(const DemoTerrain& terrain) {
  std::string s = "rem *** where the vehicles come from ***\r\n";
  for (const DemoSpawner& spawner : DEMO_SPAWNERS) {
    // These lines create the object, and the ones added after it go on to describe that same
    // object, so nothing may come between them. The first entry gives Demo_Tanks_Base1 at
    // 230/height/200 with rotation 45/0/0, then id 1, the name Base1_Tanks and team 1.
    s += placement_lines(spawner.at, terrain);
    s += fmt::format("Object.setOSId {}\r\nObject.setName {}\r\n", spawner.osid, spawner.name);
    // Real levels give a placed spawner its side without the "set" prefix, in lower case.
    if (spawner.team_line) s += fmt::format("object.team {}\r\n", *spawner.team_line);
  }
  return s;
}

// A compound of one side: a wall, a yard holding the side's truck spawner and a spawn point. The truck stands on the
// yard's side away from the lanes the base's cars drive out through toward the village, as a level's parked
// vehicles keep out of its roads.
std::string depot_compound(std::string_view side, uint32_t team, std::string_view truck) {
  // Each setPosition belongs to the addTemplate line before it and is relative to the parent. The
  // yard sits at 0/0/12 in the compound and the truck spawner at -12/0/-12 in the yard, so the
  // trucks appear at -12/0/0 of the compound. The team number fills both the setObjectTemplate
  // slot and the team line, so a depot offers a truck to its own side alone. Depot_Wall is shared
  // by both sides and must be created outside this text, once.
  return fmt::format(
      "ObjectTemplate.create Bundle {0}_Depot_Compound\r\n"
      "ObjectTemplate.addTemplate Depot_Wall\r\n"
      "ObjectTemplate.setPosition 0/0/-8\r\n"
      "ObjectTemplate.addTemplate {0}_Depot_Yard\r\n"
      "ObjectTemplate.setPosition 0/0/12\r\n"
      "\r\n"
      "ObjectTemplate.create Bundle {0}_Depot_Yard\r\n"
      "ObjectTemplate.addTemplate {0}_Depot_Trucks\r\n"
      "ObjectTemplate.setPosition -12/0/-12\r\n"
      "ObjectTemplate.setRotation 90/0/0\r\n"
      "ObjectTemplate.addTemplate {0}_Depot_SpawnPoint\r\n"
      "ObjectTemplate.setPosition -4/0/2\r\n"
      "\r\n"
      "ObjectTemplate.create ObjectSpawner {0}_Depot_Trucks\r\n"
      "ObjectTemplate.setObjectTemplate {1} {2}\r\n"
      "ObjectTemplate.minSpawnDelay 10\r\n"
      "ObjectTemplate.maxSpawnDelay 20\r\n"
      "ObjectTemplate.team {1}\r\n"
      "\r\n"
      "ObjectTemplate.create SpawnPoint {0}_Depot_SpawnPoint\r\n",
      side, team, truck);
}

}  // namespace

std::vector<RfaFile> level_world_scripts(std::string_view level, const DemoTerrain& terrain) {
  std::string dir = fmt::format("bf1942/levels/{}", level);
  std::string buildings = "rem *** buildings ***\r\n";
  for (const DemoPlacement& p : DEMO_BUILDINGS) buildings += placement_lines(p, terrain);
  // These names must stay in step with the run lines in add_level_world, which leave out the
  // folder and the ".con": "run Init/Terrain" reaches Init/Terrain.con.
  return {
      text_file(dir + "/Init/Terrain.con", terrain_script(level, terrain)),
      text_file(dir + "/Conquest/ObjectSpawnTemplates.con", spawner_templates(level)),
      text_file(dir + "/Conquest/ObjectSpawns.con", spawner_placements(terrain)),
      text_file(dir + "/StaticObjects/Buildings.con", buildings),
  };
}

std::vector<RfaFile> level_world_object_scripts() {
  // The Farmhouse bundle and the two compounds created here are the template names that
  // DEMO_BUILDINGS places, so a renamed bundle must be renamed there too. The farmhouse walls have
  // no setPosition and stay at the bundle's origin, while the roof is raised by 4.
  return {
      text_file("objects/buildings/Farmhouse/objects.con",
             "rem *** a farmhouse: walls, roof, chimney and a tree of random look ***\r\n"
             "ObjectTemplate.create Bundle Farmhouse\r\n"
             "ObjectTemplate.addTemplate Farmhouse_Walls\r\n"
             "ObjectTemplate.addTemplate Farmhouse_Roof\r\n"
             "ObjectTemplate.setPosition 0/4/0\r\n"
             "ObjectTemplate.addTemplate Farmhouse_Chimney\r\n"
             "ObjectTemplate.setPosition 2/6.5/1\r\n"
             "ObjectTemplate.setRotation 0/0/5\r\n"
             "ObjectTemplate.addTemplate Farmhouse_Tree\r\n"
             "ObjectTemplate.setPosition -7/0/3\r\n"
             "ObjectTemplate.setRandomGeometries 3\r\n"
             "ObjectTemplate.create SimpleObject Farmhouse_Walls\r\n"
             "ObjectTemplate.geometry Farmhouse_Walls_m\r\n"
             "ObjectTemplate.create SimpleObject Farmhouse_Roof\r\n"
             "ObjectTemplate.geometry Farmhouse_Roof_m\r\n"
             "ObjectTemplate.create SimpleObject Farmhouse_Chimney\r\n"
             "ObjectTemplate.create SimpleObject Farmhouse_Tree1\r\n"
             "ObjectTemplate.geometry Tree_Pine_m\r\n"),
      text_file("objects/buildings/Depot_Compound/objects.con",
             "ObjectTemplate.create SimpleObject Depot_Wall\r\n"
             "ObjectTemplate.geometry Depot_Wall_m\r\n"
             "\r\n" +
                 depot_compound("Allied", 1, "Jeep") + "\r\n" + depot_compound("Axis", 2, "Kubelwagen")),
  };
}

// Call this once per level: it doesn't look for the results of an earlier call, so a second one
// would add the run lines and the files again.
void add_level_world(ModLayout& base, std::string_view level, const DemoTerrain& terrain) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& files = archive_in(base, fmt::format("bf1942/levels/{}.rfa", level), fast).files;
  // The level's own scripts run the new ones: the terrain from Init, the spawners from the conquest script, the
  // buildings before the other static objects.
  auto append = [](RfaFile& file, std::string_view text) {
    // Without this, a script whose last line has no line end would run together with the added
    // text and spoil both commands. An empty script gets no blank line at its top.
    if (!file.data.empty() && file.data.back() != '\n') append_text(file.data, "\r\n");
    append_text(file.data, text);
  };
  append(file_in(files, dir + "/Init.con"), "run Init/Terrain\r\n");
  // The level is fought over all of its terrain: its combat area is the whole square.
  append(file_in(files, dir + "/Init.con"),
         fmt::format("game.setActiveCombatArea 0 0 {0} {0}\r\n", terrain.world_size));
  // The order matters: ObjectSpawns creates objects from the templates that ObjectSpawnTemplates
  // defines. Both come at the end of the script so that the control points they refer to can be
  // set up first.
  append(file_in(files, dir + "/Conquest.con"), "run Conquest/ObjectSpawnTemplates\r\nrun Conquest/ObjectSpawns\r\n");
  RfaFile& statics = file_in(files, dir + "/StaticObjects.con");
  const std::string_view run = "run StaticObjects/Buildings\r\n";
  // The inserted text ends with its own line end, so the script's old first line stays whole.
  statics.data.insert(statics.data.begin(), run.begin(), run.end());

  // The new files are added after the edits above, since growing the list may move its entries and
  // leave references such as statics dangling.
  for (RfaFile& file : level_world_scripts(level, terrain)) files.push_back(std::move(file));
  for (GroundFile& file : level_ground_files(terrain)) {
    // Ground files carry paths relative to the level, unlike the scripts above, whose names are
    // already complete.
    files.push_back(RfaFile{.name = dir + "/" + file.path, .data = std::move(file.bytes)});
  }
  // From here on the level's file list is no longer touched; this call may add an archive to the
  // layout and so move the others.
  auto& objects = archive_in(base, "objects.rfa", fast).files;
  for (RfaFile& file : level_world_object_scripts()) objects.push_back(std::move(file));
}

}  // namespace gamemaker
