// The built-in fingerprint text: the files of the game's three data folders in version 1.6. Only six rows carry
// their size and digest so far; every other row has null for both (not recorded) until a table made from a
// clean install fills them in. No size or digest is made up.
#include "content/fingerprint.h"

namespace fingerprint {

namespace {

// Holds the JSON that load() parses into the built-in tables: one object per data folder, each row
// a path, a size and a digest. tables() fetches it through builtin_text(), and text that load()
// refuses ends the program, so an edit here has to keep the JSON valid and each row at three
// values. Row order becomes the order of the lists in a TableCheck. In check(), a row with two
// nulls can only end up missing or unknown, so with these rows the same count reaches at most 3
// for bf1942, 2 for XPack1 and 1 for XPack2.
constexpr std::string_view FINGERPRINTS_JSON = R"json([
  {"folder": "bf1942", "version": "1.6", "files": [
    ["Archives/StandardMesh_001.rfa", null, null],
    ["Archives/ai.rfa", null, null],
    ["Archives/aiMeshes.rfa", null, null],
    ["Archives/animations.rfa", null, null],
    ["Archives/bf1942/Game.rfa", null, null],
    ["Archives/bf1942/levels/Aberdeen.rfa", null, null],
    ["Archives/bf1942/levels/Battle_of_Britain.rfa", null, null],
    ["Archives/bf1942/levels/Battle_of_the_Bulge.rfa", null, null],
    ["Archives/bf1942/levels/Battle_of_the_Bulge_003.rfa", null, null],
    ["Archives/bf1942/levels/Battleaxe.rfa", null, null],
    ["Archives/bf1942/levels/Battleaxe_003.rfa", null, null],
    ["Archives/bf1942/levels/Berlin.rfa", null, null],
    ["Archives/bf1942/levels/Berlin_003.rfa", null, null],
    ["Archives/bf1942/levels/Bocage.rfa", null, null],
    ["Archives/bf1942/levels/Bocage_003.rfa", null, null],
    ["Archives/bf1942/levels/Coral_Sea_003.rfa", null, null],
    ["Archives/bf1942/levels/Coral_sea.rfa", null, null],
    ["Archives/bf1942/levels/El_Alamein.rfa", 44480010, "071d5c7dc08c347d922e9cb0bb3f7d74"],
    ["Archives/bf1942/levels/El_Alamein_003.rfa", null, null],
    ["Archives/bf1942/levels/Gazala.rfa", null, null],
    ["Archives/bf1942/levels/Gazala_003.rfa", null, null],
    ["Archives/bf1942/levels/GuadalCanal.rfa", null, null],
    ["Archives/bf1942/levels/GuadalCanal_003.rfa", null, null],
    ["Archives/bf1942/levels/Invasion_of_the_Philippines.rfa", null, null],
    ["Archives/bf1942/levels/Iwo_Jima.rfa", null, null],
    ["Archives/bf1942/levels/Iwo_Jima_003.rfa", null, null],
    ["Archives/bf1942/levels/Kharkov.rfa", null, null],
    ["Archives/bf1942/levels/Kharkov_003.rfa", null, null],
    ["Archives/bf1942/levels/Kursk.rfa", null, null],
    ["Archives/bf1942/levels/Kursk_003.rfa", null, null],
    ["Archives/bf1942/levels/Liberation_of_Caen.rfa", null, null],
    ["Archives/bf1942/levels/Market_Garden.rfa", null, null],
    ["Archives/bf1942/levels/Market_Garden_003.rfa", null, null],
    ["Archives/bf1942/levels/Midway.rfa", null, null],
    ["Archives/bf1942/levels/Midway_003.rfa", null, null],
    ["Archives/bf1942/levels/Omaha_Beach.rfa", null, null],
    ["Archives/bf1942/levels/Omaha_Beach_003.rfa", null, null],
    ["Archives/bf1942/levels/Stalingrad.rfa", null, null],
    ["Archives/bf1942/levels/Stalingrad_003.rfa", null, null],
    ["Archives/bf1942/levels/Tobruk.rfa", null, null],
    ["Archives/bf1942/levels/Tobruk_003.rfa", null, null],
    ["Archives/bf1942/levels/Wake.rfa", null, null],
    ["Archives/bf1942/levels/Wake_003.rfa", null, null],
    ["Archives/bf1942/levels/aberdeen_003.rfa", null, null],
    ["Archives/font.rfa", null, null],
    ["Archives/menu.rfa", null, null],
    ["Archives/objects.rfa", null, null],
    ["Archives/shaders.rfa", null, null],
    ["Archives/sound.rfa", 218499997, "4007b13dcaca758554108d422559a7d6"],
    ["Archives/sound_001.rfa", null, null],
    ["Archives/standardMesh.rfa", null, null],
    ["Archives/texture.rfa", null, null],
    ["Archives/texture_001.rfa", null, null],
    ["Archives/treeMesh.rfa", null, null],
    ["init.con", 444, "af3e96eb74bbef119081d0f1b8a9adc6"]
  ]},
  {"folder": "XPack1", "version": "1.6", "files": [
    ["Archives/AIMeshes.rfa", null, null],
    ["Archives/Animations.rfa", null, null],
    ["Archives/Bf1942/Game.rfa", null, null],
    ["Archives/Bf1942/Levels/Anzio.rfa", null, null],
    ["Archives/Bf1942/Levels/Anzio_003.rfa", null, null],
    ["Archives/Bf1942/Levels/Santo_Croce.rfa", null, null],
    ["Archives/Bf1942/Levels/Santo_croce_003.rfa", null, null],
    ["Archives/Bf1942/Levels/baytown.rfa", null, null],
    ["Archives/Bf1942/Levels/baytown_003.rfa", null, null],
    ["Archives/Bf1942/Levels/cassino.rfa", null, null],
    ["Archives/Bf1942/Levels/cassino_003.rfa", null, null],
    ["Archives/Bf1942/Levels/husky.rfa", null, null],
    ["Archives/Bf1942/Levels/husky_003.rfa", null, null],
    ["Archives/Bf1942/Levels/salerno.rfa", null, null],
    ["Archives/Bf1942/Levels/salerno_001.rfa", 1355, "3b4c6c951cb8c424d33c24ff4baf78e4"],
    ["Archives/Bf1942/Levels/salerno_003.rfa", null, null],
    ["Archives/Menu.rfa", null, null],
    ["Archives/Objects.rfa", null, null],
    ["Archives/Sound.rfa", null, null],
    ["Archives/StandardMesh.rfa", null, null],
    ["Archives/Texture.rfa", null, null],
    ["Archives/TreeMesh.rfa", null, null],
    ["Archives/menu_001.rfa", null, null],
    ["init.con", 512, "1d360be8695593de7b33eccf2db849dc"]
  ]},
  {"folder": "XPack2", "version": "1.6", "files": [
    ["Archives/AIMeshes.rfa", null, null],
    ["Archives/Animations.rfa", null, null],
    ["Archives/Menu.rfa", null, null],
    ["Archives/Objects.rfa", null, null],
    ["Archives/StandardMesh.rfa", null, null],
    ["Archives/Texture.rfa", null, null],
    ["Archives/TreeMesh.rfa", null, null],
    ["Archives/bf1942/Game.rfa", null, null],
    ["Archives/bf1942/Levels/Eagles_Nest.rfa", null, null],
    ["Archives/bf1942/Levels/Essen.rfa", null, null],
    ["Archives/bf1942/Levels/Gothic_Line.rfa", null, null],
    ["Archives/bf1942/Levels/Hellendoorn.rfa", null, null],
    ["Archives/bf1942/Levels/Hellendoorn_001.rfa", null, null],
    ["Archives/bf1942/Levels/Kbely_Airfield.rfa", null, null],
    ["Archives/bf1942/Levels/Mimoyecques.rfa", null, null],
    ["Archives/bf1942/Levels/Peenemunde.rfa", null, null],
    ["Archives/bf1942/Levels/Raid_on_Agheila.rfa", null, null],
    ["Archives/bf1942/Levels/Telemark.rfa", null, null],
    ["Archives/sound.rfa", null, null],
    ["init.con", 264, "c12771325f5ed8deec2689b250801f88"]
  ]}
]
)json";

}  // namespace

// The view points at a string literal, which lives as long as the program, so callers may keep it
// without copying. Its length is worked out at compile time and leaves out the terminating zero.
// The raw literal's delimiter lets the JSON keep its quotes unescaped; the text only must not
// contain a closing parenthesis followed by json and a quote. This function is the one way to the
// constant, which the unnamed namespace hides from other sources.
std::string_view builtin_text() { return FINGERPRINTS_JSON; }

}  // namespace fingerprint
