// The catalog: the reading rules over small texts, the built-in list of fourteen entries in order, and the
// lookups by folder name and by a pack's marker files, whatever their letter case on disk.
#include "content/catalog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "gamemaker/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Pins which texts load and what the message says when one does not. Unknown keys are skipped
// whatever they hold, yet a repeated key is refused even when it is unknown. Null is accepted for
// folder but not for name or versions. Entries are counted from 1 in messages, so a fault in the
// second object reads "entry 2".
TEST(CatalogRead, ReadingRules) {
  struct Case {
    std::string what, text;
    // Only a part of the message: the test looks for it anywhere in the error, so the syntax cases
    // can say "at byte" without fixing the position.
    std::string error;  // empty: reads
  };
  // The last case opens 40 brackets, more than the 32 levels allowed, and closes them all, so
  // depth is the reason for the refusal and not a missing bracket.
  const std::vector<Case> cases = {
      {"empty list", "[]", ""},
      {"CRLF and tabs between tokens", "[\r\n\t{\"id\":\"a\",\r\n\"name\":\"A\",\"kind\":\"mod\"}\r\n]\r\n", ""},
      {"unknown keys skipped whatever their value",
       R"([{"id":"a","name":"A","kind":"mod","x":{"y":[1,null,{"z":true}]},"links_wanted":2}])", ""},
      {"folder null", R"([{"id":"a","name":"A","kind":"pack","folder":null}])", ""},
      {"repeated key", R"([{"id":"a","name":"A","kind":"mod","id":"b"}])", "duplicate field id"},
      {"repeated unknown key", R"([{"id":"a","name":"A","kind":"mod","q":1,"q":2}])", "duplicate field q"},
      {"missing name", R"([{"id":"a","kind":"mod"}])", "entry 1: missing field name"},
      {"missing id in the second", R"([{"id":"a","name":"A","kind":"mod"},{"name":"B","kind":"mod"}])",
       "entry 2: missing field id"},
      {"missing kind", R"([{"id":"a","name":"A"}])", "entry 1: missing field kind"},
      {"null name", R"([{"id":"a","name":null,"kind":"mod"}])", "entry 1: field name is a null, not a string"},
      {"null versions", R"([{"id":"a","name":"A","kind":"mod","versions":null}])",
       "entry 1: field versions is a null, not an array"},
      {"number in needs", R"([{"id":"a","name":"A","kind":"mod","needs":["b",3]}])",
       "entry 1: field needs holds a whole number, not a string"},
      {"internal as a string", R"([{"id":"a","name":"A","kind":"mod","internal":"yes"}])",
       "entry 1: field internal is a string, not true/false"},
      {"folder as a number", R"([{"id":"a","name":"A","kind":"mod","folder":1}])",
       "entry 1: field folder is a whole number, not a string"},
      {"an entry written as an array", R"([["a","A","mod"]])", "entry 1: a array, not an object"},
      {"not an array", R"({"id":"a"})", "a object, not an array of entries"},
      {"text after the closing bracket", "[] x", "at byte"},
      {"a second value after it", "[][]", "at byte"},
      {"unclosed", "[{\"id\":\"a\"", "at byte"},
      {"nested too deep", std::string(40, '[') + std::string(40, ']'), "nested deeper than 32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = catalog::load(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(r.has_value()) << r.error();
    } else {
      // Stops here if the text loaded after all, because the next line reads the error, which
      // exists only in a failed result.
      ASSERT_FALSE(r.has_value());
      EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    }
  }
}

// The first entry sets every field; the second gives its keys in another order and leaves out the
// optional ones. Its null folder must equal a folder that was not given, and the lists, texts and
// the internal flag must equal their defaults.
TEST(CatalogRead, FieldsAndDefaults) {
  auto r = catalog::load(R"([
    {"id":"a","name":"A","kind":"mod","folder":"AFolder","versions":["1.0","1.0b"],"needs":["x"],
     "links":["l1","l2"],"license":"free","note":"n","internal":true,"markers":["m/1"]},
    {"kind":"pack","name":"B","id":"b","folder":null}])");
  ASSERT_TRUE(r.has_value()) << r.error();
  ASSERT_EQ(r->size(), 2u);
  // Compares whole entries, so a value read into the wrong field fails as well as one that was
  // lost.
  EXPECT_EQ((*r)[0], (catalog::Entry{.id = "a", .name = "A", .kind = "mod", .folder = "AFolder",
                                     .versions = {"1.0", "1.0b"}, .markers = {"m/1"}, .needs = {"x"},
                                     .links = {"l1", "l2"}, .license = "free", .note = "n", .internal = true}));
  EXPECT_EQ((*r)[1], (catalog::Entry{.id = "b", .name = "B", .kind = "pack"}));
}

// The order matters to the checks further down, which pick entries by position: 0 is bf1942, 8
// graphicsplus, 9 hd-base and 13 rtrextra. An entry inserted before one of these shifts them, and
// the positions must be changed with the list.
TEST(CatalogBuiltIn, FourteenEntriesInOrder) {
  const auto& list = catalog::entries();
  std::vector<std::string> ids;
  for (const auto& e : list) ids.push_back(e.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"bf1942", "xpack1", "xpack2", "desertcombat", "dc_final", "dc_extended",
                                           "gcmod", "gc_redux", "graphicsplus", "hd-base", "hd-skybox", "hd-xpack",
                                           "swextra", "rtrextra"}));
  // Compares addresses, not contents: a second call must hand out the same list, so references to
  // it stay usable.
  EXPECT_EQ(&catalog::entries(), &list);  // parsed once
  EXPECT_EQ(list[0], (catalog::Entry{.id = "bf1942", .name = "Battlefield 1942", .kind = "base", .folder = "bf1942",
                                     .versions = {"1.6", "1.61"},
                                     .license = "commercial (EA); you need your own copy",
                                     .note = "the base game's data; importing from the discs is separate "
                                             "(corvalisk-import)"}));
  EXPECT_EQ(list[9].markers, (std::vector<std::string>{"Mods/bf1942/Settings/VideoDefault.con",
                                                       "Mods/bf1942/Archives/texture.rfa"}));
  EXPECT_EQ(list[9].note,
            "BF1942graphicsmod2023.zip, the \"Graphics Mod\" folder; its exe, dgVoodoo and ReShade are not used");
  // The three escaped bytes are the UTF-8 form of the ellipsis character.
  EXPECT_EQ(list[8].note, "BF1942customgraphicsmod2023.zip; registered with mods_dir=<\xE2\x80\xA6>/Mods");
  EXPECT_EQ(list[13].needs, (std::vector<std::string>{"xpack1", "hd-xpack"}));
  for (const auto& e : list) {
    EXPECT_FALSE(e.internal) << e.id;
    // Holds in both directions: a pack has no folder, and an entry of another kind must have one.
    // Packs are therefore out of reach of by_folder and are found through pack_for.
    EXPECT_EQ(e.kind == "pack", !e.folder.has_value()) << e.id;
    EXPECT_FALSE(e.license.empty()) << e.id;
  }
}

// hd-base is an id but, as a pack, has no folder, so it is not found. A trailing blank makes the
// name longer and no match, and the empty name does not match the entries without a folder.
TEST(CatalogLookup, ByFolderIgnoresAsciiCaseButNotLength) {
  EXPECT_EQ(catalog::by_folder("xpack1")->id, "xpack1");
  EXPECT_EQ(catalog::by_folder("XPACK1")->id, "xpack1");
  EXPECT_EQ(catalog::by_folder("hd-base"), nullptr);
  EXPECT_EQ(catalog::by_folder("DesertCombat "), nullptr);
  EXPECT_EQ(catalog::by_folder("dc_final")->id, "dc_final");
  EXPECT_EQ(catalog::by_folder(""), nullptr);
}

// Creates the parent folders too, so a test can name a deep path at once. The content does not
// matter to the lookup, which goes by names.
void touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

// A folder counts as a pack only when all markers of an entry are there. `half` has the texture
// archive but not the VideoDefault.con that hd-base also asks for, so it gives null; `both` has
// the two in other letter case and is hd-base, with a level archive beside them.
TEST(CatalogLookup, PackForNeedsEveryMarkerInAnyCase) {
  gamemaker::TempFolder tmp;
  fs::path xpack = tmp.path() / "x", half = tmp.path() / "half", both = tmp.path() / "both";
  touch(xpack / "mods/swextra/INIT.CON");
  touch(half / "Mods/bf1942/Archives/texture.rfa");
  touch(both / "MODS/BF1942/settings/videodefault.con");
  touch(both / "MODS/BF1942/ARCHIVES/texture.rfa");
  touch(both / "MODS/BF1942/ARCHIVES/bf1942/levels/el_alamein_006.rfa");
  EXPECT_EQ(catalog::pack_for(xpack)->id, "hd-xpack");
  EXPECT_EQ(catalog::pack_for(half), nullptr);
  EXPECT_EQ(catalog::pack_for(both)->id, "hd-base");
  // A folder that does not exist is answered with null like one without markers, not with an
  // error.
  EXPECT_EQ(catalog::pack_for(tmp.path() / "nothere"), nullptr);
  // A marker may name a folder.
  fs::create_directories(tmp.path() / "dir/Mods/SWExtra/init.con");
  EXPECT_EQ(catalog::pack_for(tmp.path() / "dir")->id, "hd-xpack");
}

}  // namespace
