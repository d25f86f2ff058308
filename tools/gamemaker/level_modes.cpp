// The demo level's game modes. The templates join from Init (so every mode has them); conquest's groups, spawn
// points and settings from the conquest script; the flags from the capture-the-flag script; the objectives from
// the objective mode's script.
#include "gamemaker/level_modes.h"

#include <string>
#include <utility>

#include <fmt/format.h>

namespace gamemaker {
namespace {

// Settings go to the template last named by `create` or `active`; the control points and the radar
// are only made active, so they must exist before this script runs. Spawn group numbers tie three
// places together: the village's control point has spawnGroupId 3, its spawn point has group 3,
// and conquest_settings selects group 3. The objectives are linked by the names objectives() gives
// the spawners: the assault composite names radar_obj, which spawns the radar template, whose
// target is Radar_Station. Spelling and case vary between like lines, so names have to be matched
// without regard to case. A literal brace in the text would need doubling for fmt.
std::string mode_templates(std::string_view level) {
  return fmt::format(
      "rem *** control points, spawn points, flags and objectives of {0} ***\r\n"
      "ObjectTemplate.active {0}_Cpoint_Base1\r\n"
      "ObjectTemplate.radius 15\r\n"
      "ObjectTemplate.areaValueTeam1 60\r\n"
      "ObjectTemplate.spawnGroupId 1\r\n"
      "ObjectTemplate.unableToChangeTeam 1\r\n"
      "ObjectTemplate.active {0}_Cpoint_Base2\r\n"
      "ObjectTemplate.radius 15\r\n"
      "ObjectTemplate.AreaValueTeam2 60\r\n"
      "ObjectTemplate.SpawnGroupID 2\r\n"
      "ObjectTemplate.unableToChangeTeam 1\r\n"
      "ObjectTemplate.active {0}_Cpoint_Village\r\n"
      "ObjectTemplate.radius 20\r\n"
      "ObjectTemplate.setAreaValue 50\r\n"
      "ObjectTemplate.areaValueTeam2 80\r\n"
      "ObjectTemplate.spawnGroupId 3\r\n"
      "ObjectTemplate.timeToGetControl 10\r\n"
      "ObjectTemplate.timeToLoseControl 10.0\r\n"
      "ObjectTemplate.minNrToTakeControl 1\r\n"
      "\r\n"
      "ObjectTemplate.create SpawnPoint {0}_Sp_Base1\r\n"
      "ObjectTemplate.setGroup 1\r\n"
      "ObjectTemplate.create SpawnPoint {0}_Sp_Base2\r\n"
      "ObjectTemplate.setGroup  2 \r\n"
      "ObjectTemplate.create spawnpoint {0}_Sp_Village\r\n"
      "ObjectTemplate.group 3\r\n"
      "ObjectTemplate.setMinSpawnHeight 1.5\r\n"
      "ObjectTemplate.setSpawnAsParatroper 0\r\n"
      "\r\n"
      "ObjectTemplate.create FlagBase {0}_FlagBase_Axis\r\n"
      "ObjectTemplate.flagTemplate \"{0}_Flag_Axis\"\r\n"
      "ObjectTemplate.team 1\r\n"
      "ObjectTemplate.radius 6\r\n"
      "ObjectTemplate.setFlagLocation 0/2.5/0\r\n"
      "ObjectTemplate.create Flag {0}_Flag_Axis\r\n"
      "ObjectTemplate.timeToRespawn 30\r\n"
      "ObjectTemplate.radius 3\r\n"
      "ObjectTemplate.create FLAGBASE {0}_FlagBase_Allies\r\n"
      "ObjectTemplate.flagTemplate {0}_Flag_Allies\r\n"
      "ObjectTemplate.team 2\r\n"
      "ObjectTemplate.radius 6\r\n"
      "ObjectTemplate.setFlagLocation 0/2.5\r\n"
      "ObjectTemplate.create flag {0}_Flag_Allies\r\n"
      "ObjectTemplate.team 2\r\n"
      "ObjectTemplate.timeToRespawn 30\r\n"
      "ObjectTemplate.radius 3\r\n"
      "\r\n"
      "ObjectTemplate.active {0}_Radar\r\n"
      "ObjectTemplate.setTargetName Radar_Station\r\n"
      "ObjectTemplate.team 1\r\n"
      "ObjectTemplate.setObjectiveDelay 2\r\n"
      "ObjectTemplate.create TimerObjectiveTemplate {0}_Hold\r\n"
      "ObjectTemplate.timeLimit 600\r\n"
      "ObjectTemplate.setTeam 2\r\n"
      "ObjectTemplate.create ANDCompositeObjectiveTemplate {0}_Assault\r\n"
      "ObjectTemplate.addObjectiveSpawnerToComposite radar_obj\r\n"
      "ObjectTemplate.addObjectiveSpawnerToComposite\r\n"
      "ObjectTemplate.team 1\r\n"
      "ObjectTemplate.create ObjectSpawner {0}_Obj_Radar\r\n"
      "ObjectTemplate.setObjectTemplate 1 {0}_Radar\r\n"
      "ObjectTemplate.create ObjectSpawner {0}_Obj_Hold\r\n"
      "ObjectTemplate.setObjectTemplate 2\r\n"
      "ObjectTemplate.setObjectTemplate 2 {0}_Hold\r\n"
      "ObjectTemplate.create ObjectSpawner {0}_Obj_Assault\r\n"
      "ObjectTemplate.setObjectTemplate 1 {0}_Assault\r\n"
      "ObjectTemplate.create ObjectSpawner {0}_Radar_Station\r\n"
      "ObjectTemplate.setObjectTemplate 2 Tiger\r\n"
      "ObjectTemplate.team 2\r\n",
      level);
}

// SpawnPointManager lines act on the group last selected, and object lines on the object last
// created, so their order matters. Groups 1 and 2 get teams 1 and 2 and may not change them, which
// repeats unableToChangeTeam on the base control points; change both together. Group 3, the
// village's, gets no team here. The two depot spawn points are moved to group 4, apart from the
// three groups set up here. Positions are fixed numbers, heights included, and do not follow
// demo_height_m when the ground changes.
std::string conquest_settings(std::string_view level) {
  return fmt::format(
      "rem *** conquest settings, spawn groups and spawn points of {0} ***\r\n"
      "ObjectTemplate.active Allied_Depot_SpawnPoint\r\n"
      "ObjectTemplate.setGroup 4\r\n"
      "ObjectTemplate.active Axis_Depot_SpawnPoint\r\n"
      "ObjectTemplate.setGroup 4\r\n"
      "game.setTicketLostPerMin 1 10\r\n"
      "game.setTicketLostPerMin 2 10\r\n"
      "Game.setTicketLostAtEndPerMin 120\r\n"
      "game.setKit 1 0 GermanAssault\r\n"
      "game.setKit 1 1 GermanMedic\r\n"
      "game.setKit 2 0 USAssault\r\n"
      "game.setKit 2 1 USMedic\r\n"
      "game.setKit 2 2 \"USScout\"\r\n"
      "game.setTeamSkin 1 Wehrmacht\r\n"
      "game.setTeamSkin 2 USArmy\r\n"
      "game.timeToNextWave 15\r\n"
      "SpawnPointManager.group 1\r\n"
      "SpawnPointManager.groupTeam 1\r\n"
      "SpawnPointManager.groupEnableToChangeTeam 0\r\n"
      "spawnpointmanager.group 2\r\n"
      "spawnpointmanager.groupteam 2\r\n"
      "spawnpointmanager.groupEnableToChangeTeam 0\r\n"
      "spawnPointManager.group 3\r\n"
      "spawnPointManager.onlyForHuman 0\r\n"
      "Object.create {0}_Sp_Base1\r\n"
      "Object.absolutePosition 210/40/190\r\n"
      "Object.rotation 45/0/0\r\n"
      "Object.create {0}_Sp_Base2\r\n"
      "Object.absolutePosition 1790/40/1810\r\n"
      "Object.create {0}_Sp_Village\r\n"
      "Object.absolutePosition 1030/35/1020\r\n"
      "Object.create {0}_Sp_Village\r\n"
      "rem a spawn point an editor left without a position: counted, never used\r\n",
      level);
}

// The host condition stands inside the text because these lines go straight into CTF.con, while
// conquest has it round its run line. Only the flag bases are placed; each leads to its flag
// through the flagTemplate name set in mode_templates.
std::string ctf_flags(std::string_view level) {
  return fmt::format(
      "if v_arg1 == host\r\n"
      "  Object.create {0}_FlagBase_Axis\r\n"
      "  Object.absolutePosition 320/40/300\r\n"
      "  Object.create {0}_FlagBase_Allies\r\n"
      "  Object.absolutePosition 1680/40/1700\r\n"
      "endif\r\n",
      level);
}

// The mode has to be read into v_mode before the test. Each setName names the object just created,
// and the registrations and roots below use those names, not the template names, so they must
// follow the creations. Team 1's root is the assault composite, which leads to the radar; team 2's
// is the timed hold. Radar_Station is placed and named but not registered, as it is the radar
// objective's target and not an objective itself.
std::string objectives(std::string_view level) {
  return fmt::format(
      "game.getGamePlayMode -> v_mode\r\n"
      "if v_mode == GPM_OBJECTIVEMODE\r\n"
      "  Object.create {0}_Obj_Radar\r\n"
      "  Object.absolutePosition 1500/60/610\r\n"
      "  Object.setName Radar_Obj\r\n"
      "  Object.create {0}_Obj_Hold\r\n"
      "  Object.absolutePosition 1500/60/620\r\n"
      "  Object.setName Hold_Obj\r\n"
      "  Object.create {0}_Obj_Assault\r\n"
      "  Object.absolutePosition 1500/60/630\r\n"
      "  Object.setName Assault_Obj\r\n"
      "  Object.create {0}_Radar_Station\r\n"
      "  Object.absolutePosition 1520/60/600\r\n"
      "  Object.setName Radar_Station\r\n"
      "  ObjectiveManager.registerObjectSpawner Radar_Obj\r\n"
      "  objectiveManager.registerObjectSpawner Hold_Obj\r\n"
      "  objectivemanager.registerObjectSpawner Assault_Obj\r\n"
      "  objectivemanager.registerObjectSpawner Missing_Obj\r\n"
      "  ObjectiveManager.setRootObjectSpawner 1 Assault_Obj\r\n"
      "  ObjectiveManager.setRootObjectSpawner 2 Hold_Obj\r\n"
      "endif\r\n",
      level);
}

}  // namespace

// Meant to be called once for a level: a second call would append the same lines again and add
// second entries for both new scripts.
void add_level_modes(ModLayout& base, std::string_view level) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& files = archive_in(base, fmt::format("bf1942/levels/{}.rfa", level), fast).files;
  // Stands outside any condition, so the templates are there whichever mode is played; the other
  // scripts create objects from them. The path is relative to the level's folder and has no
  // ".con", and must agree with the entry name added below.
  append_lines(file_in(files, dir + "/Init.con"), "run Init/GameModes\r\n");
  append_lines(file_in(files, dir + "/Conquest.con"), "if v_arg1 == host\r\n  run Conquest/SpawnPoints\r\nendif\r\n");
  append_lines(file_in(files, dir + "/GameTypes/CTF.con"), ctf_flags(level));
  append_lines(file_in(files, dir + "/ObjectiveMode.con"), objectives(level));
  // The new entries are added after the edits above, and each file_in result is used only within
  // its own statement, so growing the vector leaves no reference in use.
  files.push_back(text_file(dir + "/Init/GameModes.con", mode_templates(level)));
  files.push_back(text_file(dir + "/Conquest/SpawnPoints.con", conquest_settings(level)));
}

}  // namespace gamemaker
