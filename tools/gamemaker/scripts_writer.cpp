// The synthetic game's scripts, written the way the game's own scripts are: rem lines, constants, if blocks on
// the host argument, runs of scripts beside the running one, template families spread over several folders.
// Names of files and templates come in mixed case on purpose; the loaders find them without regard to case.
#include "gamemaker/scripts_writer.h"

#include <fmt/format.h>

#include <array>
#include <span>

#include "base/unicode.h"
#include "gamemaker/family_drive.h"
#include "gamemaker/game_folder.h"
#include "gamemaker/vfs_demo.h"

namespace gamemaker {

namespace {

// Composes script text and files it into mod layouts that are written to disk at the end. Small
// functions turn one name into the script of a vehicle, weapon or static object; the add functions
// choose names by index and put the texts into archives or loose files. The scripts are tied
// together by name alone: object scripts name geometries, level scripts name objects, and one
// script runs another, so a renamed item has to change in each text that mentions it.
// write_demo_scripts drives both mods, the base one first.
constexpr std::array<std::string_view, 6> VEHICLE_NAMES = {"Jeep", "Sherman", "T34", "Tiger", "Kubelwagen", "M10"};
// The first name is the weapon that the patch archive defines a second time.
constexpr std::array<std::string_view, 4> WEAPON_NAMES = {"Colt", "Thompson", "Kar98k", "MP40"};
// The level's scripts place Barrel, Crate, Bunker and Hut by name. Hut is the last of the eight,
// so its template exists only when at least eight statics are asked for.
constexpr std::array<std::string_view, 8> STATIC_NAMES = {"Barrel", "Crate",     "Sandbags", "Bunker",
                                                          "Fence",  "Tree_Pine", "Rock",     "Hut"};

// Name number i of a family: the fixed names first, then the stem with the index padded to four
// digits. The index keeps counting through the fixed names, so with six vehicle names the first
// made-up one is Vehicle0006. Different indices therefore give different names, which matters
// because the names also become folders.
std::string family_name(std::span<const std::string_view> names, uint32_t i, std::string_view stem) {
  if (i < names.size()) return std::string(names[i]);
  return fmt::format("{}{:04}", stem, i);
}

// A vehicle of the family; one with a drive train carries its wheels below its engine, the others on the root.
std::string vehicle_objects(const std::string& name) {
  // Decides both where the wheels hang and who writes the engine below, so the two tests on it
  // have to agree.
  const FamilyDrive drive = family_drive(name);
  // Child templates are named here before the text creates them, so a reader of this script has to
  // accept names that are defined further down. A setPosition line belongs to the addTemplate line
  // just above it, which fixes their order.
  std::string s = fmt::format(
      "rem *** {0} ***\r\n"
      "ObjectTemplate.create PlayerControlObject {0}\r\n"
      "ObjectTemplate.setNetworkableInfo VehicleInfo\r\n"
      "ObjectTemplate.geometry {0}_m\r\n"
      "ObjectTemplate.setHasMobilePhysics 1\r\n"
      "ObjectTemplate.addTemplate {0}Engine\r\n"
      "ObjectTemplate.setPosition 0/0.4/0\r\n"
      "ObjectTemplate.addTemplate {0}Seat\r\n"
      "ObjectTemplate.setPosition 0/1.2/-0.5\r\n"
      "ObjectTemplate.addTemplate {0}Entry\r\n",
      name);
  // The test on drive sits in the loop condition, so a vehicle with a drive train gets no wheels
  // on its root. Odd wheels are at x -0.8 and even ones at 0.8; the first two are at z 1.4 and the
  // last two at -1.4, so wheel 3 lands at -0.8/0.3/-1.4.
  for (int w = 1; w <= 4 && drive == FamilyDrive::None; ++w) {
    s += fmt::format("ObjectTemplate.addTemplate {}Wheel{}\r\nObjectTemplate.setPosition {}/0.3/{}\r\n", name, w,
                     w % 2 ? "-0.8" : "0.8", w <= 2 ? "1.4" : "-1.4");
  }
  // The gun is the root's last child and has to stay above the first create line of this block:
  // after that line, addTemplate would add to the seat instead of the vehicle.
  s += fmt::format(
      "ObjectTemplate.addTemplate {0}Gun\r\n"
      "\r\n"
      "ObjectTemplate.create Bundle {0}Seat\r\n"
      "ObjectTemplate.setSeatInformation \"Driver seat\" 0/1.2/-0.5\r\n"
      "ObjectTemplate.create EntryPoint {0}Entry\r\n"
      "ObjectTemplate.setEntryRadius 2.5\r\n",
      name);
  // By now the entry point is the template created last, so the vehicle must be made active again
  // before its mass is set.
  if (name == "Jeep") {
    s += fmt::format("ObjectTemplate.active Jeep\r\nObjectTemplate.setMass {}\r\n", FAMILY_JEEP_MASS_KG);
  }
  // The root has already named its engine as a child, so whichever branch runs has to supply a
  // template of that name.
  if (drive != FamilyDrive::None) {
    s += family_drive_train(name, drive);
  } else {
    s += fmt::format(
        "ObjectTemplate.create Engine {0}Engine\r\n"
        "ObjectTemplate.setMaxRpm 3000\r\n"
        "ObjectTemplate.setAcceleration 3/0/0\r\n",
        name);
    // Four separate templates, one for each wheel the root added above, all sharing a single
    // geometry name.
    for (int w = 1; w <= 4; ++w) {
      s += fmt::format("ObjectTemplate.create RotationalBundle {0}Wheel{1}\r\nObjectTemplate.geometry {0}Wheel_m\r\n",
                       name, w);
    }
  }
  // Plain text for both kinds of vehicle. The wreck comes last, so it is the current template when
  // this script ends, and a caller that appends settings for the vehicle must select it again
  // first.
  s += fmt::format(
      "ObjectTemplate.create FireArms {0}Gun\r\n"
      "ObjectTemplate.setProjectileTemplate {0}Shell\r\n"
      "ObjectTemplate.create Projectile {0}Shell\r\n"
      "ObjectTemplate.setMinDamage 50\r\n"
      "ObjectTemplate.create SimpleObject {0}Wreck\r\n"
      "ObjectTemplate.geometry {0}Wreck_m\r\n",
      name);
  return s;
}

// Ties the geometry names to mesh files, with the file names in lower case: Sherman gives
// Sherman_m with file sherman, and ShermanWreck_m with file sherman_wreck. The _m names must match
// the geometry lines that vehicle_objects writes.
std::string vehicle_geometries(const std::string& name) {
  std::string lower = base::ascii_lower(name);
  return fmt::format(
      "GeometryTemplate.create StandardMesh {0}_m\r\n"
      "GeometryTemplate.file {1}\r\n"
      "GeometryTemplate.create StandardMesh {0}Wreck_m\r\n"
      "GeometryTemplate.file {1}_wreck\r\n",
      name, lower);
}

// The ammo count is the one thing that differs between the base script and its patched copy. Lines
// end in a bare line feed here, while the vehicle scripts use carriage return and line feed, so
// readers meet both endings.
std::string weapon_objects(const std::string& name, int ammo) {
  return fmt::format(
      "rem *** {0} ***\n"
      "ObjectTemplate.create HandFireArms {0}\n"
      "ObjectTemplate.setAmmoCount {2}\n"
      "ObjectTemplate.setProjectileTemplate {0}Bullet\n"
      "ObjectTemplate.create Projectile {0}Bullet\n"
      "ObjectTemplate.setMinDamage 25\n",
      name, "", ammo);
}

// Object and geometry share one script here, while a vehicle has two files. Tree_Pine becomes
// object Tree_Pine with geometry Tree_Pine_m and mesh file tree_pine.
std::string static_objects(const std::string& name) {
  return fmt::format(
      "ObjectTemplate.create SimpleObject {0}\n"
      "ObjectTemplate.geometry {0}_m\n"
      "GeometryTemplate.create StandardMesh {0}_m\n"
      "GeometryTemplate.file {1}\n",
      name, base::ascii_lower(name));
}

// Fills two archives: the game's settings compressed at the Lzo1x999 level, and the animation
// states stored plainly, so a reader of the base mod goes through both storage forms.
void add_game_scripts(ModLayout& base) {
  const RfaOptions best{.compression = RfaCompression::Lzo1x999};
  auto& game = archive_in(base, "bf1942/game.rfa", best).files;
  // Jeep and Jeep_m are defined here with a mass of 1 and the file jeep_lod0, and again by the
  // object scripts with another type, mass and file. Loading both therefore meets a duplicate of
  // each name. The constant is declared before the line that uses it.
  file_in(game, "bf1942/game/init.con") =
      text_file("bf1942/game/init.con",
             "rem *** The game's own init: runs once, before any level script ***\r\n"
             "const c_default_tickets = 150\r\n"
             "game.setDefaultNumberOfTickets c_default_tickets\r\n"
             "NetworkableInfo.createNewInfo VehicleInfo\r\n"
             "NetworkableInfo.createNewInfo SoldierInfo\r\n"
             "GeometryTemplate.create StandardMesh Jeep_m\r\n"
             "GeometryTemplate.file jeep_lod0\r\n"
             "ObjectTemplate.create Camera IntroCamera\r\n"
             "ObjectTemplate.setFov 70\r\n"
             "ObjectTemplate.create SimpleObject Jeep\r\n"
             "ObjectTemplate.setMass 1\r\n"
             "Object.create IntroCamera\r\n"
             "Object.absolutePosition 0/100/0\r\n"
             "run menu/menuInit\r\n");
  // Reached through the run line that ends init.con, which gives the path from that script's
  // folder and leaves out the extension, so moving or renaming this file means changing that line.
  file_in(game, "bf1942/game/menu/menuInit.con") = text_file("bf1942/game/menu/menuInit.con",
                                                          "rem menu settings\r\n"
                                                          "renderer.setFogColor 120 130 140\r\n"
                                                          "console.setShowFPS 0\r\n");
  // The score scripts of the modes: conquest (and every other mode), team deathmatch and capture the flag.
  file_in(game, "bf1942/game/ScoreManagerSettings.con") = text_file("bf1942/game/ScoreManagerSettings.con",
                                                                 "rem points per event\r\n"
                                                                 "ScoreManager.kill 2\r\n"
                                                                 "ScoreManager.death 0\r\n"
                                                                 "scoremanager.Capture 10\r\n");
  // The tk line gives readers a negative value, which the other two score scripts do not have.
  file_in(game, "bf1942/game/ScoreManagerSettingsTDM.con") = text_file("bf1942/game/ScoreManagerSettingsTDM.con",
                                                                    "ScoreManager.kill 1\r\n"
                                                                    "ScoreManager.tk -5\r\n");
  // The kill line has a space after its value, so a reader has to trim it. Method names differ in
  // case from those in the other score scripts.
  file_in(game, "bf1942/game/ScoreManagerSettingsCTF.con") = text_file("bf1942/game/ScoreManagerSettingsCTF.con",
                                                                    "ScoreManager.capture 50\r\n"
                                                                    "ScoreManager.Kill 1 \r\n");
  // Settings belong to the cell or material selected above them. The materials are filled unevenly
  // on purpose of coverage: 0 and 1 have all three values, 2 has no resistance, 3 no elasticity,
  // 192 just friction, and 193 to 195 nothing at all, so a reader needs a default for each value.
  file_in(game, "bf1942/game/MaterialManagerSettings.con") = text_file("bf1942/game/MaterialManagerSettings.con",
                                                                    "MaterialManager.createCell 0 0\r\n"
                                                                    "MaterialManager.setDamageMod 1\r\n"
                                                                    "MaterialManager.createCell 0 1\r\n"
                                                                    "MaterialManager.setDamageMod 0.5\r\n"
                                                                    "rem surfaces: default, grass, rock, sand\r\n"
                                                                    "MaterialManager.material 0\r\n"
                                                                    "MaterialManager.materialFriction 0.9\r\n"
                                                                    "MaterialManager.materialElasticity 0.1\r\n"
                                                                    "MaterialManager.materialResistance 0.01\r\n"
                                                                    "MaterialManager.Material 1\r\n"
                                                                    "MaterialManager.MaterialFriction 1.0\r\n"
                                                                    "MaterialManager.materialElasticity 0.05\r\n"
                                                                    "MaterialManager.materialResistance 0.05\r\n"
                                                                    "MaterialManager.material 2\r\n"
                                                                    "MaterialManager.materialFriction 1.2\r\n"
                                                                    "MaterialManager.materialElasticity 0.2\r\n"
                                                                    "MaterialManager.material 3\r\n"
                                                                    "MaterialManager.materialFriction 0.7\r\n"
                                                                    "MaterialManager.materialResistance 0.3\r\n"
                                                                    "rem ladder rungs\r\n"
                                                                    "MaterialManager.material 192\r\n"
                                                                    "MaterialManager.materialFriction 1.0\r\n"
                                                                    "MaterialManager.material 193\r\n"
                                                                    "MaterialManager.material 194\r\n"
                                                                    "MaterialManager.material 195\r\n");
  // Default options mean no compression, so these entries are stored as they are.
  auto& animations = archive_in(base, "animations.rfa", RfaOptions{}).files;
  file_in(animations, "animations/AnimationStates.con") = text_file("animations/AnimationStates.con",
                                                                 "AnimationStateMachine.create Soldier\r\n"
                                                                 "AnimationStateMachine.addState Idle\r\n"
                                                                 "AnimationStateMachine.addState Run\r\n");
}

// Spreads the families over three places: vehicles and weapons in objects.rfa, a changed weapon in
// objects_001.rfa, statics as loose files. Files are appended without a check for an existing
// path, so a second call on the same layout would add them twice. A count of zero leaves its
// family out.
void add_object_scripts(ModLayout& base, const ObjectScriptCounts& counts) {
  const RfaOptions best{.compression = RfaCompression::Lzo1x999};
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  auto& objects = archive_in(base, "objects.rfa", best).files;
  for (uint32_t i = 0; i < counts.vehicles; ++i) {
    std::string name = family_name(VEHICLE_NAMES, i, "Vehicle");
    std::string folder = fmt::format("objects/vehicles/land/{}", name);
    // Both scripts get the same name, which keeps the object's geometry line and the geometry
    // template matched.
    objects.push_back(text_file(folder + "/Objects.con", vehicle_objects(name)));
    objects.push_back(text_file(folder + "/geometries.con", vehicle_geometries(name)));
  }
  // A copy an editor left beside a script: its name holds ".con", so it runs as well.
  if (counts.vehicles > 1) {
    // Index 1 is Sherman, whose folder exists only from two vehicles on, hence the test above. The
    // script creates ShermanBackup, a name no other script here uses, so its presence shows that
    // the copy was run.
    std::string name = family_name(VEHICLE_NAMES, 1, "Vehicle");
    objects.push_back(text_file(fmt::format("objects/vehicles/land/{}/Objects.con.backup", name),
                             fmt::format("ObjectTemplate.create SimpleObject {}Backup\n", name)));
  }
  for (uint32_t i = 0; i < counts.weapons; ++i) {
    std::string name = family_name(WEAPON_NAMES, i, "Weapon");
    // Eight rounds is the unpatched value; the patch below writes seven.
    objects.push_back(text_file(fmt::format("objects/handweapons/{}/objects.con", name), weapon_objects(name, 8)));
  }
  // The patch archive changes the first hand weapon.
  if (counts.weapons > 0) {
    // The path must be the same as that of the entry in objects.rfa, since the patch replaces a
    // file by its path. For Colt the ammo count goes from 8 to 7 and the rest of the text is
    // equal, so that number tells which copy was read.
    std::string name = family_name(WEAPON_NAMES, 0, "Weapon");
    auto& patch = archive_in(base, "objects_001.rfa", fast).files;
    patch.push_back(text_file(fmt::format("objects/handweapons/{}/objects.con", name), weapon_objects(name, 7)));
  }
  // These stay outside any archive, under a folder spelled Objects, while the archive entries use
  // objects; a loader has to join the two spellings.
  for (uint32_t i = 0; i < counts.statics; ++i) {
    std::string name = family_name(STATIC_NAMES, i, "Static");
    base.loose.push_back(
        text_file(fmt::format("Archives/Objects/StaticObjects/{}/objects.con", name), static_objects(name)));
  }
  // Its name does not hold ".con", so it sits among the scripts without being one.
  base.loose.push_back(text_file("Archives/objects/readme.txt", "Object scripts of the demo game.\n"));
}

// Puts all scripts of one level into an archive named after it. The level name also prefixes the
// control points, flag base and radar, so Init.con, which creates the templates, and the mode
// scripts, which place them, must receive the same name.
void add_level_scripts(ModLayout& base, std::string_view level) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& files = archive_in(base, fmt::format("bf1942/levels/{}.rfa", level), fast).files;
  // Declares what the other level scripts use: the ticket constant and the templates they place.
  // The name lines probe number reading with a plus sign, doubled and trailing spaces, and "2x"
  // where a team number belongs. Sky is run last, so its settings come after the ones here.
  files.push_back(
      text_file(dir + "/Init.con", fmt::format("rem *** {0} ***\r\n"
                                            "const c_tickets = 200\r\n"
                                            "game.setActiveCombatArea 0 0 2048 2048\r\n"
                                            "game.setViewDistance 500\r\n"
                                            "ObjectTemplate.create ControlPoint {0}_Cpoint_Base1\r\n"
                                            "ObjectTemplate.setTeam 1\r\n"
                                            "ObjectTemplate.create ControlPoint {0}_Cpoint_Base2\r\n"
                                            "ObjectTemplate.setTeam 2\r\n"
                                            "ObjectTemplate.create ControlPoint {0}_Cpoint_Village\r\n"
                                            "ObjectTemplate.create FlagBase {0}_FlagBase\r\n"
                                            "ObjectTemplate.create DestroyTargetObjectiveTemplate {0}_Radar\r\n"
                                            "game.setRandomNames 0\r\n"
                                            "game.addFirstNameOnTeam 1 Hans\r\n"
                                            "game.addFirstNameOnTeam +1  Fritz \r\n"
                                            "game.addSecondNameOnTeam 1 Weber\r\n"
                                            "game.addSecondNameOnTeam 1 Braun\r\n"
                                            "game.addFirstNameOnTeam 2 Joe\r\n"
                                            "game.addFirstNameOnTeam 2x Nobody\r\n"
                                            "game.addSecondNameOnTeam 2 Miller\r\n"
                                            "run Sky\r\n",
                                            level)));
  // Sets the view distance to 650 after Init.con has set 500, so the order of the two scripts
  // decides the final value.
  files.push_back(text_file(dir + "/Sky.con",
                         "Sky.setSunColor 1 0.9 0.8\r\n"
                         "Water.setWaterLevel 20\r\n"
                         "Game.SetViewDistance 650\r\n"));
  // Relies on Init.con having run before, for c_tickets as well as for the control point
  // templates. The village point gets no team there, unlike the two bases. Without the argument
  // host the whole block is skipped and nothing is placed.
  files.push_back(
      text_file(dir + "/Conquest.con", fmt::format("rem conquest: the server runs this with the argument host\r\n"
                                                "if v_arg1 == host\r\n"
                                                "  game.setNumberOfTickets 1 c_tickets\r\n"
                                                "  game.setNumberOfTickets 2 c_tickets\r\n"
                                                "  Object.create {0}_Cpoint_Base1\r\n"
                                                "  Object.absolutePosition 200/40/200\r\n"
                                                "  Object.create {0}_Cpoint_Base2\r\n"
                                                "  Object.absolutePosition 1800/40/1800\r\n"
                                                "  Object.create {0}_Cpoint_Village\r\n"
                                                "  Object.absolutePosition 1024/35/1024\r\n"
                                                "endif\r\n",
                                                level)));
  // One flag base template is placed twice, so the team is set on each object after its creation
  // and not on the template. A setTeam line has to stay below the create line of its own object.
  files.push_back(text_file(dir + "/GameTypes/CTF.con", fmt::format("if v_arg1 == host\r\n"
                                                                 "  game.setNumberOfTickets 1 3\r\n"
                                                                 "  Object.create {0}_FlagBase\r\n"
                                                                 "  Object.absolutePosition 300/40/300\r\n"
                                                                 "  Object.setTeam 1\r\n"
                                                                 "  Object.create {0}_FlagBase\r\n"
                                                                 "  Object.absolutePosition 1700/40/1700\r\n"
                                                                 "  Object.setTeam 2\r\n"
                                                                 "endif\r\n",
                                                                 level)));
  // The condition depends on a value fetched from the game into v_mode, not on the host argument,
  // so whoever runs this script has to support the arrow form and answer the query first.
  files.push_back(text_file(dir + "/ObjectiveMode.con", fmt::format("game.getGamePlayMode -> v_mode\r\n"
                                                                 "if v_mode == GPM_OBJECTIVEMODE\r\n"
                                                                 "  ObjectiveManager.setTimeLimit 1200\r\n"
                                                                 "  ObjectiveManager.setDefender 2\r\n"
                                                                 "  Object.create {0}_Radar\r\n"
                                                                 "  Object.absolutePosition 1500/60/600\r\n"
                                                                 "  Object.setTeam 2\r\n"
                                                                 "endif\r\n",
                                                                 level)));
  // Runs without any condition. The templates come from add_object_scripts, and Bunker is the
  // fourth static name, so fewer than four statics leave an object here without its template.
  // Crate has no rotation line, which leaves it at the default.
  files.push_back(text_file(dir + "/StaticObjects.con",
                         "rem static objects of the level\r\n"
                         "Object.create Barrel\r\nObject.absolutePosition 1010/35/1012\r\nObject.rotation 90/0/0\r\n"
                         "Object.create Crate\r\nObject.absolutePosition 1016/35/1008\r\n"
                         "Object.create Bunker\r\nObject.absolutePosition 1030/36/990\r\nObject.rotation 180/0/0\r\n"));
  // Places an object that StaticObjects.con does not, so a Hut in the level shows that this copy
  // was run too.
  files.push_back(text_file(dir + "/StaticObjects.con.backup", "Object.create Hut\r\n"));
  files.push_back(text_file(dir + "/SinglePlayer/Bots.con",
                         "aiSettings.setMaxNBots 16\r\n"
                         "aiSettings.setBotSkill 0.7\r\n"));
}

}  // namespace

// Fills the layout in memory and writes nothing to disk. Call it once per layout, because the
// object and level scripts are appended on each call.
void add_base_scripts(ModLayout& base, const ObjectScriptCounts& counts) {
  // The mod's own init, loose at the root of its folder, is a different file from the game's
  // init.con inside game.rfa.
  file_in(base.loose, "init.con") = text_file("init.con",
                                           "rem *** bf1942 ***\r\n"
                                           "game.addModPath Mods/bf1942/\r\n"
                                           "game.setCustomGameName bf1942\r\n"
                                           "game.setCustomGameVersion 1.61\r\n");
  add_game_scripts(base);
  add_object_scripts(base, counts);
  add_level_scripts(base, DEMO_LEVEL);
}

// Fills the child mod with one replaced vehicle and one new object, all as loose files without an
// archive.
void add_child_mod(ModLayout& child) {
  std::string jeep = vehicle_objects("Jeep");
  // The text from vehicle_objects has already set the jeep's mass, so this later line overrides it
  // with 1400. The active line is needed because that text ends with the wreck as the current
  // template, which would otherwise take the mass.
  jeep += "ObjectTemplate.active Jeep\r\nObjectTemplate.setMass 1400\r\n";
  // The mod's own path comes before the base game's. The base folder is spelled BF1942 here and
  // bf1942 in the base mod's init, so resolving it has to ignore case.
  file_in(child.loose, "Init.con") = text_file("Init.con",
                                            "rem *** demo_mod: a small mod over the base game ***\r\n"
                                            "game.addModPath Mods/demo_mod/\r\n"
                                            "game.addModPath Mods/BF1942/\r\n"
                                            "game.setCustomGameName \"Demo Mod\"\r\n"
                                            "game.setCustomGameVersion 0.1\r\n"
                                            "game.setCustomGameUrl http://demo-mod.invalid/\r\n"
                                            "game.setCustomGameInfo \"A heavier jeep and a signpost\"\r\n");
  // Apart from the Archives prefix this is the path of the Jeep script inside the base mod's
  // objects.rfa, which is what makes it an override; a changed vehicle folder must change in both
  // places.
  child.loose.push_back(text_file("Archives/objects/vehicles/land/Jeep/Objects.con", jeep));
  // A template the base mod does not have, so finding it proves that the child's own files were
  // loaded.
  child.loose.push_back(text_file("Archives/objects/demo/Signpost/objects.con",
                               "ObjectTemplate.create SimpleObject Signpost\n"
                               "ObjectTemplate.geometry Signpost_m\n"
                               "GeometryTemplate.create StandardMesh Signpost_m\n"
                               "GeometryTemplate.file signpost\n"));
}

// Fills and writes the base mod, then the child mod that builds on it. The two layouts are
// separate, so neither can pick up the other's files.
base::IoResult<void> write_demo_scripts(const std::filesystem::path& root, const ObjectScriptCounts& counts) {
  ModLayout base;
  add_base_scripts(base, counts);
  // A failed write ends the function with its error before the child mod is begun; whatever was
  // already written is not removed here.
  if (auto written = write_mod(mod_folder(root, DEMO_MOD), base); !written) return written;
  ModLayout child;
  add_child_mod(child);
  return write_mod(mod_folder(root, DEMO_CHILD_MOD_FOLDER), child);
}

}  // namespace gamemaker
