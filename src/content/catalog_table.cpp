// The built-in catalog text. The web addresses of the download pages are not recorded yet: each entry that has
// pages says how many under "links_wanted" (a key the reader skips), and its "links" list stays empty until the
// addresses are filled in. No address is made up.
#include "content/catalog.h"

namespace catalog {

namespace {

// The "json" delimiter is needed because the text itself holds a parenthesis followed by a quote,
// as in "commercial (EA)", which would end a plain raw string. Backslashes reach the parser
// untouched, so \" inside a note is a JSON escape. Each entry needs id, name and kind. A needs id
// may stand further down: graphicsplus names hd-base, which comes after it. The order of the packs
// counts, since pack_for takes the first match: a folder holding the markers of both hd-base and
// hd-skybox is reported as hd-base. Leaving out folder, as hd-skybox does, reads the same as null.
constexpr std::string_view CATALOG_JSON = R"json([
  {"id": "bf1942", "name": "Battlefield 1942", "kind": "base", "folder": "bf1942",
   "versions": ["1.6", "1.61"], "needs": [], "links": [],
   "license": "commercial (EA); you need your own copy",
   "note": "the base game's data; importing from the discs is separate (corvalisk-import)"},
  {"id": "xpack1", "name": "The Road to Rome", "kind": "expansion", "folder": "XPack1",
   "versions": ["1.6", "1.61"], "needs": ["bf1942"], "links": [],
   "license": "commercial (EA)"},
  {"id": "xpack2", "name": "Secret Weapons of WWII", "kind": "expansion", "folder": "XPack2",
   "versions": ["1.6", "1.61"], "needs": ["bf1942"], "links": [],
   "license": "commercial (EA)"},
  {"id": "desertcombat", "name": "Desert Combat 0.7", "kind": "mod", "folder": "DesertCombat",
   "versions": ["0.7"], "needs": ["bf1942"], "links": [], "links_wanted": 2,
   "license": "Trauma Studios freeware; not rehosted",
   "note": "base of DC Final and DC Extended"},
  {"id": "dc_final", "name": "Desert Combat Final", "kind": "mod", "folder": "DC_Final",
   "versions": ["0.8"], "needs": ["desertcombat"], "links": [], "links_wanted": 1,
   "license": "Trauma Studios freeware; not rehosted"},
  {"id": "dc_extended", "name": "Desert Combat Extended", "kind": "mod", "folder": "DC_Extended",
   "versions": ["0.9.0"], "needs": ["desertcombat"], "links": [],
   "license": "no written licence: local only",
   "note": "the release \"DC Extended 0.9\" on a mod-hosting site, installed with DCX.9_Install.exe"},
  {"id": "gcmod", "name": "Galactic Conquest", "kind": "mod", "folder": "GCMOD",
   "versions": ["8.5"], "needs": ["bf1942"], "links": [], "links_wanted": 1,
   "note_wanted": "where the mod's script sources are published",
   "license": "forbids redistribution: local only"},
  {"id": "gc_redux", "name": "Galactic Conquest Redux", "kind": "mod", "folder": "GC_Redux",
   "versions": ["0.96a"], "needs": ["bf1942"], "links": [],
   "license": "no written licence: local only",
   "note": "the release \"GC Redux 0.96\" on a mod-hosting site, plus the 0.96a patch"},
  {"id": "graphicsplus", "name": "HD Remaster: graphicsplus", "kind": "mod", "folder": "graphicsplus",
   "versions": ["1.0"], "needs": ["bf1942", "hd-base"], "links": [], "links_wanted": 1,
   "license": "no written licence: local only",
   "note": "BF1942customgraphicsmod2023.zip; registered with mods_dir=<…>/Mods"},
  {"id": "hd-base", "name": "HD Remaster: textures and meshes", "kind": "pack", "folder": null,
   "markers": ["Mods/bf1942/Settings/VideoDefault.con", "Mods/bf1942/Archives/texture.rfa"],
   "needs": ["bf1942"], "links": [], "links_wanted": 1,
   "license": "no written licence: local only",
   "note": "BF1942graphicsmod2023.zip, the \"Graphics Mod\" folder; its exe, dgVoodoo and ReShade are not used"},
  {"id": "hd-skybox", "name": "HD Remaster: skies", "kind": "pack",
   "markers": ["Mods/bf1942/Archives/bf1942/levels/El_Alamein_006.rfa"],
   "needs": ["bf1942"], "links": [], "links_wanted": 1,
   "license": "no written licence: local only",
   "note": "SkyboxMultiplayer.zip"},
  {"id": "hd-xpack", "name": "HD Remaster: expansions", "kind": "pack",
   "markers": ["Mods/SWExtra/init.con"],
   "needs": ["xpack1", "xpack2"], "links": [], "links_wanted": 1,
   "license": "no written licence: local only",
   "note": "XpackModded2023.zip"},
  {"id": "swextra", "name": "HD Remaster: Secret Weapons EXTRA", "kind": "mod", "folder": "SWExtra",
   "versions": ["1.6"], "needs": ["xpack2", "hd-xpack"], "links": [], "links_wanted": 1,
   "license": "no written licence: local only",
   "note": "comes in XpackModded2023.zip: offered with the hd-xpack pack on"},
  {"id": "rtrextra", "name": "HD Remaster: Road to Rome EXTRA", "kind": "mod", "folder": "RoadtoRomeEXTRA",
   "versions": ["1.6"], "needs": ["xpack1", "hd-xpack"], "links": [], "links_wanted": 1,
   "license": "no written licence: local only",
   "note": "comes in XpackModded2023.zip: offered with the hd-xpack pack on"}
]
)json";

}  // namespace

// The view points at a string literal, which lives as long as the process, so callers may keep it
// without a copy. entries() hands it to load on first use, and that is when a mistake in the text
// shows, not at compile time: a links value written as a string instead of an array builds without
// complaint, then ends the program with exit code 70 and a message naming the entry's number and
// the field. A misspelt optional key is quieter still, because unknown keys are skipped: "marker"
// for "markers" would leave a pack with no markers, and pack_for would never choose it.
std::string_view builtin_text() { return CATALOG_JSON; }

}  // namespace catalog
