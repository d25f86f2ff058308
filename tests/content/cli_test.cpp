// The corvalisk-content program as a child process: every dispatch row, usage error and failure message, with
// standard output, standard error, exit code and the bytes of content.cfg after the run. Where a command ends
// in the status report, the lines before it are compared exactly and the report is recognised by its first line.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <iostream>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/platform.h"
#include "content/content.h"
#include "gamemaker/temp_folder.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using content::testing::run_program;

const std::string PROGRAM = CONTENT_PROGRAM;
// The first line expected in each file that the program saves, whatever the file began with
// before.
const std::string HEADER = "# corvalisk: content\n";

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: an empty string is found at any position, and the loop
// would not end.
std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
  return s;
}

// A scratch folder with a game install (in other letter case), a folder that is not one, a pack with a
// lower-case mods folder, an empty mods folder and a plain file.
class Cli : public ::testing::Test {
 protected:
  // Runs before each test with a folder of its own, so tests do not see each other's files. The
  // folder cfg is deliberately not among those created: a run starts without a config file, and
  // the program has to make the folder when it first saves.
  void SetUp() override {
    fs::create_directories(root() / "game/MODS/BF1942");
    // The game folder is spelled MODS/BF1942/Init.con while messages say Mods/bf1942/init.con, so
    // accepting it proves that letter case is ignored.
    std::ofstream(root() / "game/MODS/BF1942/Init.con") << "game.addModPath Mods/bf1942/\r\n";
    // Has the mod folder but no init.con, which is the one thing that makes install refuse it.
    fs::create_directories(root() / "notgame/Mods/bf1942");
    fs::create_directories(root() / "pack1/mods/bf1942");
    fs::create_directories(root() / "mods1");
    fs::create_directories(root() / "scratch");
    fs::create_directories(root() / "home");
    std::ofstream(root() / "file.txt") << "x";
  }

  const fs::path& root() const { return folder_.path(); }
  fs::path cfg() const { return root() / "cfg/content.cfg"; }
  // "{T}/x" is spelled as root() / "x" is, so that it reads as the program prints a path it was handed (on
  // Windows the joint is a backslash).
  std::string t(std::string_view text) const {
    // The form with the slash must be replaced first. If the bare {T} went first, it would also
    // consume the start of "{T}/x" and leave a forward slash where Windows paths have a backslash.
    return replace_all(replace_all(std::string(text), "{T}/", (root() / "").string()), "{T}", root().string());
  }

  // Runs the program with root() as its working folder, which is why a relative "game" comes out
  // as {T}/game. Placeholders are expanded in the arguments but not in `env`, so callers that pass
  // variables apply t themselves.
  content::testing::ProgramRun run(const std::vector<std::string>& args,
                                   std::optional<std::map<std::string, std::string>> env = std::nullopt) {
    // Only a call without `env` gets these defaults. An empty map is something else: it runs the
    // program with none of these variables set.
    if (!env) env = std::map<std::string, std::string>{{"CORVALISK_CONTENT", cfg().string()}, {"HOME", t("{T}/home")}};
    std::vector<std::string> words;
    for (const std::string& a : args) words.push_back(t(a));
    return run_program(PROGRAM, words, *env, root(), root() / "scratch");
  }

  // Makes the cfg folder if needed and expands {T} in the text. Binary mode keeps line ends as
  // given; in text mode Windows would write each line feed as two bytes and the comparison of
  // bytes would fail.
  void write_cfg(std::string_view text) {
    fs::create_directories(cfg().parent_path());
    std::ofstream(cfg(), std::ios::binary) << t(text);
  }

  // A file that is not there gives nullopt and an empty file gives an empty string, so a test can
  // tell "nothing was saved" from "an empty file was saved".
  std::optional<std::string> cfg_bytes() const {
    if (!fs::exists(cfg())) return std::nullopt;
    return content::testing::slurp(cfg());
  }

 private:
  gamemaker::TempFolder folder_;
};

// The order is part of what is tested: the same list appears in the usage text and in the message
// for an unknown key, and both are compared exactly. A new key has to be added here at its place.
std::string graphics_keys() {
  return "aniso, max_texture, mip_bias, shadows, shadow_quality, aa, sharpen, reflections, coverage, bloom, look, "
         "vignette, view_distance, motion_blur, ssao, contact_shadows, soft_particles, dof, render_scale, water_fx, "
         "dyn_lights, oit, lightmaps, object_shadows, envmap, fixed_light, water_gamma, mesh_shade, grass, clouds, "
         "decals, heat, relief, aerial";
}

// One run of the program and all that it must leave behind. The texts may hold {T}, since the rows
// are built without a fixture and the folder is known only when the test runs. The rows name their
// fields in the initialisers, which C++ accepts only in the order of declaration, so moving a
// field breaks them.
struct Row {
  std::string what;
  std::vector<std::string> args;
  std::optional<std::string> before;  // content.cfg before the run; none: no file
  std::string out;                    // standard output before the status report, exactly
  bool status = false;                // the status report follows
  std::string err;                    // standard error, exactly
  int exit_code = 0;
  // A row with `before` whose command is refused must repeat the text here; left out, it would
  // demand that the file has gone.
  std::optional<std::string> after;   // content.cfg after the run; none: no file
};

// Taken from the library, so the rows show only that the program prints this text on a wrong call.
// The wording itself is fixed in UsageTextNamesEveryCommandAndTheKeys.
const std::string USAGE_ERR = "corvalisk-content: " + content::usage() + "\n";
// Two packs, one on and one off, so that turning one on or off shows in the file and moving one
// shows in the order. Their folders are not created on disk: on, off, rm, up and down work by name
// and do not need them.
const std::string PACKS2 = HEADER + "pack=a|{T}/pa|on\npack=b|{T}/pb|off\ngraphics=original\n";
const std::string LINE = "\n";

// Each row starts from its own `before`, so rows do not depend on one another and can be added in
// any place. Rows with an error have neither `status` nor a changed file: where `before` is set,
// `after` is the same text, and where it is not, the refused command must not have created a file.
std::vector<Row> rows() {
  // What a run without a config file prints. Reading commands do not create one, so these rows
  // have no `after`.
  std::string none_yet = "config: {T}/cfg/content.cfg (none yet)\ninstall: none (corvalisk-content install <dir>)\n";
  // Verify and missing need an install to compare with; without one they fail with exit code 1 and
  // print nothing to standard output.
  std::string no_install = "corvalisk-content: no install yet: corvalisk-content install <dir>\n";
  // A save writes the graphics line even if nobody chose a setting, so the rows that begin without
  // a file still end with this one.
  std::string orig = "graphics=original\n";
  // Values are stored as understood, not as typed: " 2 " for bloom is saved as 1, aniso 5 stays 5,
  // max_texture 0 is refused and "Mejorado" becomes enhanced. Folders are compared after
  // resolving, so {T}//mods1/ equals the listed {T}/mods1 and is not added again. Pack names match
  // in any letter case: "B" turns on b. In printed text one replacement character stands for each
  // control character, so the two bytes \xc2\x9b give a single one, while the "[31m" behind the
  // escape stays.
  return {
      // Reading commands.
      {.what = "no command, no file: two lines", .args = {}, .out = none_yet},
      {.what = "list, no file", .args = {"list"}, .out = none_yet},
      {.what = "verify without install", .args = {"verify"}, .err = no_install, .exit_code = 1},
      {.what = "missing without install", .args = {"missing"}, .err = no_install, .exit_code = 1},
      // Usage errors: unknown words, letter case, wrong counts, wrong sub-commands.
      {.what = "LIST in capitals", .args = {"LIST"}, .err = USAGE_ERR, .exit_code = 1},
      {.what = "list with a word", .args = {"list", "x"}, .err = USAGE_ERR, .exit_code = 1},
      {.what = "unknown word", .args = {"show"}, .err = USAGE_ERR, .exit_code = 1},
      {.what = "verify with a word", .args = {"verify", "x"}, .err = USAGE_ERR, .exit_code = 1},
      {.what = "missing with a word", .args = {"missing", "x"}, .err = USAGE_ERR, .exit_code = 1},
      {.what = "install alone", .args = {"install"}, .err = USAGE_ERR, .exit_code = 1},
      {.what = "install two folders", .args = {"install", "a", "b"}, .err = USAGE_ERR, .exit_code = 1},
      {.what = "add alone", .args = {"add"}, .err = USAGE_ERR, .exit_code = 1},
      {.what = "graphics alone", .args = {"graphics"}, .err = USAGE_ERR, .exit_code = 1},
      {.what = "set with a key only", .args = {"set", "aniso"}, .err = USAGE_ERR, .exit_code = 1},
      {.what = "set with four words", .args = {"set", "aniso", "1", "2"}, .err = USAGE_ERR, .exit_code = 1},
      {.what = "mods-dir without folder", .args = {"mods-dir", "add"}, .err = USAGE_ERR, .exit_code = 1},
      {.what = "mods-dir other verb", .args = {"mods-dir", "list", "x"}, .err = USAGE_ERR, .exit_code = 1},
      {.what = "mods-dir ADD", .args = {"mods-dir", "ADD", "x"}, .err = USAGE_ERR, .exit_code = 1},
      {.what = "pack alone", .args = {"pack"}, .err = USAGE_ERR, .exit_code = 1},
      {.what = "pack add without folder", .args = {"pack", "add"}, .err = USAGE_ERR, .exit_code = 1},
      {.what = "pack on without name", .args = {"pack", "on"}, .err = USAGE_ERR, .exit_code = 1},
      {.what = "pack on two names", .args = {"pack", "on", "a", "b"}, .err = USAGE_ERR, .exit_code = 1},
      {.what = "pack other verb", .args = {"pack", "move", "a"}, .err = USAGE_ERR, .exit_code = 1},
      // install
      {.what = "install, folder in other case",
       .args = {"install", "{T}/game"},
       .status = true,
       .after = HEADER + "install={T}/game\n" + orig},
      {.what = "install, relative folder", .args = {"install", "game"}, .status = true,
       .after = HEADER + "install={T}/game\n" + orig},
      {.what = "install, not the game",
       .args = {"install", "{T}/notgame"},
       .err = "corvalisk-content: {T}/notgame: no Mods/bf1942/init.con\n",
       .exit_code = 1},
      {.what = "install, no such folder",
       .args = {"install", "nothere"},
       .err = "corvalisk-content: {T}/nothere: not a folder\n",
       .exit_code = 1},
      {.what = "install, a file",
       .args = {"install", "{T}/file.txt"},
       .err = "corvalisk-content: {T}/file.txt: not a folder\n",
       .exit_code = 1},
      // graphics and set
      {.what = "graphics Mejorado", .args = {"graphics", "Mejorado"}, .status = true,
       .after = HEADER + "graphics=enhanced\n"},
      {.what = "graphics other word",
       .args = {"graphics", "Fancy"},
       .err = "corvalisk-content: Fancy: original or enhanced\n",
       .exit_code = 1},
      {.what = "set aniso 5 keeps 5", .args = {"set", "aniso", "5"}, .status = true,
       .after = HEADER + orig + "aniso=5\n"},
      {.what = "set bloom clamps", .args = {"set", "bloom", " 2 "}, .status = true,
       .after = HEADER + orig + "bloom=1\n"},
      {.what = "set - unsets",
       .args = {"set", "look", "-"},
       .before = HEADER + orig + "look=warm\naniso=2\n",
       .status = true,
       .after = HEADER + orig + "aniso=2\n"},
      {.what = "set unknown key",
       .args = {"set", "Bloom", "1"},
       .err = "corvalisk-content: Bloom: one of " + graphics_keys() + "\n",
       .exit_code = 1},
      {.what = "set bad value",
       .args = {"set", "max_texture", "0"},
       .err = "corvalisk-content: max_texture: not a value: 0\n",
       .exit_code = 1},
      // mods-dir
      {.what = "mods-dir add", .args = {"mods-dir", "add", "mods1"}, .status = true,
       .after = HEADER + "mods_dir={T}/mods1\n" + orig},
      {.what = "mods-dir add, listed with a trailing separator",
       .args = {"mods-dir", "add", "{T}//mods1/"},
       .before = HEADER + "mods_dir={T}/mods1\n" + orig,
       .status = true,
       .after = HEADER + "mods_dir={T}/mods1\n" + orig},
      {.what = "mods-dir add, not a folder",
       .args = {"mods-dir", "add", "{T}/file.txt"},
       .err = "corvalisk-content: {T}/file.txt: not a folder\n",
       .exit_code = 1},
      {.what = "mods-dir rm of a folder that has gone, every equal entry",
       .args = {"mods-dir", "rm", "{T}/gone"},
       .before = HEADER + "mods_dir={T}/gone\nmods_dir={T}/mods1\nmods_dir={T}/gone/\n" + orig,
       .status = true,
       .after = HEADER + "mods_dir={T}/mods1\n" + orig},
      {.what = "mods-dir rm by the resolved folder",
       .args = {"mods-dir", "rm", "mods1"},
       .before = HEADER + "mods_dir={T}/mods1\n" + orig,
       .status = true,
       .after = HEADER + orig},
      {.what = "mods-dir rm, not listed",
       .args = {"mods-dir", "rm", "other"},
       .before = HEADER + "mods_dir={T}/mods1\n" + orig,
       .err = "corvalisk-content: other: not a mods_dir\n",
       .exit_code = 1,
       .after = HEADER + "mods_dir={T}/mods1\n" + orig},
      // pack add
      {.what = "pack add, default name",
       .args = {"pack", "add", "{T}/pack1"},
       .out = "pack1: {T}/pack1\n",
       .status = true,
       .after = HEADER + "pack=pack1|{T}/pack1|on\n" + orig},
      {.what = "pack add, name and ignored words",
       .args = {"pack", "add", "pack1", "Mine", "more", "words"},
       .out = "Mine: {T}/pack1\n",
       .status = true,
       .after = HEADER + "pack=Mine|{T}/pack1|on\n" + orig},
      {.what = "pack add, no Mods inside",
       .args = {"pack", "add", "{T}/mods1"},
       .err = "corvalisk-content: {T}/mods1: not a pack (no Mods/ inside)\n",
       .exit_code = 1},
      {.what = "pack add, name taken in other case",
       .args = {"pack", "add", "{T}/pack1", "A"},
       .before = PACKS2,
       .err = "corvalisk-content: a pack named A is there already\n",
       .exit_code = 1,
       .after = PACKS2},
      // pack on, off, rm, up, down
      {.what = "pack on", .args = {"pack", "on", "B"}, .before = PACKS2, .status = true,
       .after = HEADER + "pack=a|{T}/pa|on\npack=b|{T}/pb|on\n" + orig},
      {.what = "pack off", .args = {"pack", "off", "a"}, .before = PACKS2, .status = true,
       .after = HEADER + "pack=a|{T}/pa|off\npack=b|{T}/pb|off\n" + orig},
      {.what = "pack rm", .args = {"pack", "rm", "a"}, .before = PACKS2, .status = true,
       .after = HEADER + "pack=b|{T}/pb|off\n" + orig},
      {.what = "pack up of the first: saved unchanged", .args = {"pack", "up", "a"}, .before = PACKS2,
       .status = true, .after = PACKS2},
      {.what = "pack down of the last: saved unchanged", .args = {"pack", "down", "b"}, .before = PACKS2,
       .status = true, .after = PACKS2},
      {.what = "pack down", .args = {"pack", "down", "a"}, .before = PACKS2, .status = true,
       .after = HEADER + "pack=b|{T}/pb|off\npack=a|{T}/pa|on\n" + orig},
      {.what = "pack up", .args = {"pack", "up", "b"}, .before = PACKS2, .status = true,
       .after = HEADER + "pack=b|{T}/pb|off\npack=a|{T}/pa|on\n" + orig},
      {.what = "pack of no such name",
       .args = {"pack", "off", "Zed"},
       .before = PACKS2,
       .err = "corvalisk-content: no pack Zed\n",
       .exit_code = 1,
       .after = PACKS2},
      // Names and folders that would break content.cfg's lines are refused before anything is saved.
      {.what = "pack name with a line feed",
       .args = {"pack", "add", "{T}/pack1", "x\ninstall=/evil"},
       .before = PACKS2,
       .err = "corvalisk-content: x\xEF\xBF\xBDinstall=/evil: a name or folder may not hold a line break or \"|\"\n",
       .exit_code = 1,
       .after = PACKS2},
      {.what = "pack name with a bar",
       .args = {"pack", "add", "{T}/pack1", "x|y"},
       .err = "corvalisk-content: x|y: a name or folder may not hold a line break or \"|\"\n",
       .exit_code = 1},
      {.what = "install folder with a carriage return",
       .args = {"install", "{T}/game\r"},
       .err = "corvalisk-content: {T}/game\xEF\xBF\xBD: a name or folder may not hold a line break or \"|\"\n",
       .exit_code = 1},
      {.what = "mods-dir add folder with a bar",
       .args = {"mods-dir", "add", "a|b"},
       .err = "corvalisk-content: a|b: a name or folder may not hold a line break or \"|\"\n",
       .exit_code = 1},
      {.what = "add folder with a line feed",
       .args = {"add", "a\nb"},
       .err = "corvalisk-content: a\xEF\xBF\xBD" "b: a name or folder may not hold a line break or \"|\"\n",
       .exit_code = 1},
      // Control characters in what is printed are replaced.
      {.what = "escape sequence in a word",
       .args = {"graphics", "x\x1b[31m\x7f\xc2\x9b"},
       .err = "corvalisk-content: x\xEF\xBF\xBD[31m\xEF\xBF\xBD\xEF\xBF\xBD: original or enhanced\n",
       .exit_code = 1},
      // A hand-written comment and unknown lines do not survive a save; the header is rewritten.
      {.what = "comments dropped, header rewritten",
       .args = {"graphics", "original"},
       .before = "# mine\r\ninstall={T}/game\r\nfoo=bar\r\ngraphics=ENHANCED\r\n",
       .status = true,
       .after = HEADER + "install={T}/game\n" + orig},
  };
}


// Runs all rows in one fixture and compares the four results of each: exit code, both streams and
// the file. The checks are EXPECT, so a failing row does not hide the rows after it, and the trace
// names the row.
TEST_F(Cli, EveryRowGivesItsOutputExitCodeAndFile) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.what);
    // Removes the folder and not only the file, so a row without `before` begins as on a first
    // start and nothing from the previous row can satisfy `after`.
    fs::remove_all(root() / "cfg");
    if (row.before) write_cfg(*row.before);
    auto r = run(row.args);
    EXPECT_EQ(r.exit_code, row.exit_code);
    EXPECT_EQ(r.err, t(row.err));
    if (row.status) {
      // The row's own lines come first, then the first line of the report. For "pack add" that is
      // "pack1: {T}/pack1" followed by "config: " and the path.
      std::string head = t(row.out) + "config: " + cfg().string() + "\n";
      // Compares the beginning only, as the rest of the report depends on what is found on the
      // disk. Output shorter than `head` is no problem for substr; it simply compares unequal.
      EXPECT_EQ(r.out.substr(0, head.size()), head) << r.out;
    } else {
      EXPECT_EQ(r.out, t(row.out));
    }
    // Expands the placeholders only if there is a text, so that "no file" stays nullopt and is
    // compared as such with cfg_bytes.
    std::optional<std::string> after = row.after ? std::optional<std::string>(t(*row.after)) : std::nullopt;
    EXPECT_EQ(cfg_bytes(), after);
  }
}

// A folder named outside ASCII goes from the command line into content.cfg as UTF-8, and from content.cfg back to
// the disk and into the report, on every system (Windows reads a plain char path in its ANSI code page).
TEST_F(Cli, AFolderNamedOutsideAsciiKeepsItsNameEverywhere) {
  const std::string name = "Spi\xC3\xABle \xD0\x98\xD0\xB3\xD1\x80\xD1\x8B \xE6\x97\xA5\xE6\x9C\xAC";  // "Spiële Игры 日本"
  // The name is UTF-8 bytes and has to go through path_from_utf8, so that the folder created here
  // is the one the program looks for when it gets the same bytes as an argument.
  const fs::path game = base::path_from_utf8(t("{T}/") + name);
  fs::create_directories(game / "Mods/bf1942");
  std::ofstream(game / "Mods/bf1942/init.con") << "game.addModPath Mods/bf1942/\r\n";
  // Goes through the arguments of the child process, so the name crosses the command line as well
  // as the file.
  auto r = run({"install", "{T}/" + name});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The bytes of the name must be in the file unchanged, neither escaped nor converted to another
  // encoding.
  EXPECT_EQ(cfg_bytes(), t(HEADER + "install={T}/" + name + "\ngraphics=original\n"));
  // A second process knows the folder only from content.cfg, so this covers the way back from the
  // file.
  auto listed = run({"list"});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_NE(listed.out.find(t("install: {T}/" + name + "\n")), std::string::npos) << listed.out;
  // The base mod was read from the install on the disk.
  EXPECT_NE(listed.out.find("Battlefield 1942 (version not in the catalog)"), std::string::npos) << listed.out;
}

// Spells the text out in full, because the rows compare with content::usage() itself and would
// accept any wording. A new command or key needs its change here.
TEST_F(Cli, UsageTextNamesEveryCommandAndTheKeys) {
  EXPECT_EQ(content::usage(),
            "usage: list | missing | verify | install <dir> | add <dir> | mods-dir add|rm <dir> | "
            "pack add <dir> [name] | pack on|off|rm|up|down <name> | graphics original|enhanced | "
            "set <key> <v|-> (keys: " + graphics_keys() + ")");
}

// Each case sets several variables at once and looks for the file where the winning one puts it,
// which fixes their order. A relative result is taken from the working folder: the empty
// XDG_CONFIG_HOME leads to {T}/corvalisk/content.cfg, and my.cfg to {T}/my.cfg.
TEST_F(Cli, ConfigPathComesFromTheEnvironment) {
  struct Case {
    std::string what;
    std::map<std::string, std::string> env;
    std::string file;  // where content.cfg is written; empty: the run fails
  };
  // The environments and files are expanded with t here, because run expands the arguments alone.
  std::vector<Case> cases = {
      {"XDG_CONFIG_HOME first", {{"XDG_CONFIG_HOME", t("{T}/xdg")}, {"APPDATA", t("{T}/app")}, {"HOME", t("{T}/home")}},
       t("{T}/xdg/corvalisk/content.cfg")},
      {"APPDATA next", {{"APPDATA", t("{T}/app")}, {"HOME", t("{T}/home")}}, t("{T}/app/corvalisk/content.cfg")},
      {"HOME last", {{"HOME", t("{T}/home")}}, t("{T}/home/.config/corvalisk/content.cfg")},
      {"an empty XDG_CONFIG_HOME counts as set", {{"XDG_CONFIG_HOME", ""}, {"HOME", t("{T}/home")}},
       t("{T}/corvalisk/content.cfg")},
      {"CORVALISK_CONTENT names the file", {{"CORVALISK_CONTENT", "my.cfg"}, {"HOME", t("{T}/home")}},
       t("{T}/my.cfg")},
#ifndef _WIN32  // a Windows environment is UTF-16 text: it cannot hold bytes that are not UTF-8
      {"CORVALISK_CONTENT not UTF-8 is passed over", {{"CORVALISK_CONTENT", "a\xff"}, {"HOME", t("{T}/home")}},
       t("{T}/home/.config/corvalisk/content.cfg")},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = run({"graphics", "enhanced"}, c.env);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The expected place is read directly, so a config saved anywhere else fails the case even
    // though the run reported success.
    EXPECT_EQ(content::testing::slurp(c.file), HEADER + "graphics=enhanced\n");
    // Removed so that a later case cannot find the file of an earlier one and pass without having
    // written its own.
    fs::remove(c.file);
  }
  // The empty map, unlike leaving the argument out, gives the program no variable to find a folder
  // by. Even a command that only reads must then fail, with its message on standard error and
  // nothing on standard output.
  auto r = run({"list"}, std::map<std::string, std::string>{});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "corvalisk-content: no config folder (HOME or APPDATA unset)\n");
}

// Follows one unreadable file through three runs: a reading one that leaves it alone, the first
// save that moves it aside, and a second save that must not touch the backup.
TEST_F(Cli, UnreadableConfigIsKeptBeforeTheFirstSaveOverIt) {
  // The bytes \xff and \xfe do not occur in UTF-8, so the text as a whole is unreadable although
  // its first line looks like a good entry.
  std::string damaged = "install=/x\n\xff\xfe broken\n";
  write_cfg(damaged);
  const std::string warning =
      t("corvalisk-content: {T}/cfg/content.cfg: cannot be read (not UTF-8 text); shown as empty until a save keeps "
        "it aside\n");
  // A run that saves nothing leaves it as it is, and says that what it shows is not the file.
  auto listed = run({"list"});
  // An unreadable file is a warning and not a failure: the exit code stays 0.
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_EQ(listed.err, warning);
  EXPECT_EQ(cfg_bytes(), damaged);
  // The first save keeps it as content.cfg.bak and says so once.
  auto saved = run({"graphics", "enhanced"});
  EXPECT_EQ(saved.exit_code, 0);
  // The order is fixed: reading the file gives the warning, and the save that follows adds the
  // line about the backup.
  EXPECT_EQ(saved.err,
            warning + t("{T}/cfg/content.cfg: could not be read (not UTF-8 text); kept as {T}/cfg/content.cfg.bak\n"));
  // The new file starts from empty settings. The install line of the damaged file is not carried
  // over; it survives only in the backup.
  EXPECT_EQ(cfg_bytes(), HEADER + "graphics=enhanced\n");
  EXPECT_EQ(content::testing::slurp(root() / "cfg/content.cfg.bak"), damaged);
  // From then on the file reads, and no further backup is made.
  auto again = run({"graphics", "original"});
  // The file now on disk is the one saved by the previous run, so neither the warning nor the
  // backup line may appear again.
  EXPECT_EQ(again.err, "");
  // Had this save made a backup too, the damaged text would have been overwritten with the
  // readable settings and lost.
  EXPECT_EQ(content::testing::slurp(root() / "cfg/content.cfg.bak"), damaged);
}

// Uses a plain file as a parent folder, so creating the folder fails for any user. Taking away
// write permission would not stop an administrator.
TEST_F(Cli, SaveFailureIsReportedWithThePath) {
  auto r = run({"graphics", "enhanced"},
               std::map<std::string, std::string>{{"CORVALISK_CONTENT", t("{T}/file.txt/sub/content.cfg")}});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  // With position 0, rfind finds the text only at the start, so this tests a beginning. What
  // follows is the system's own wording and differs between platforms. The path named is the
  // folder that could not be made, not content.cfg.
  EXPECT_EQ(r.err.rfind(t("corvalisk-content: {T}/file.txt/sub: "), 0), 0u) << r.err;
}

// Writes two files and checks the whole report. init.con has a known size and digest and does not
// match them, so it is the one different; the texture archive is found but cannot be checked. With
// 53 missing, that accounts for 55 rows. Ten missing names are printed and the rest summed up: 10
// + 43 = 53.
TEST_F(Cli, VerifyReportsTheBuiltInTablesOnAFakeInstall) {
  // With the built-in tables only six rows carry a size and digest, so files that the synthetic install writes
  // for the other rows are "not known to us", never the same.
  fs::create_directories(root() / "inst/Mods/bf1942/Archives");
  std::ofstream(root() / "inst/Mods/bf1942/init.con") << "game.addModPath Mods/bf1942/\r\n";
  // Written in other letter case than the Archives/texture.rfa of the catalog, yet it must count
  // as found and not as missing.
  std::ofstream(root() / "inst/Mods/bf1942/Archives/TEXTURE.rfa") << "pixels";
  // Leaves out the graphics line on purpose: a save would add it, so the comparison of the file at
  // the end notices even a save that changes no setting.
  write_cfg(HEADER + "install={T}/inst\n");
  auto r = run({"verify"});
  // Different and missing files are findings and not errors, so the exit code is 0.
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  // The names are in byte order, in which capitals come before small letters; StandardMesh_001.rfa
  // therefore precedes ai.rfa.
  EXPECT_EQ(r.out, t("{T}/inst\n"
                     "bf1942     nearest is 1.6: 0 the same, 1 different, 53 missing, 1 not known to us\n"
                     "           different: init.con\n"
                     "           missing: Archives/StandardMesh_001.rfa\n"
                     "           missing: Archives/ai.rfa\n"
                     "           missing: Archives/aiMeshes.rfa\n"
                     "           missing: Archives/animations.rfa\n"
                     "           missing: Archives/bf1942/Game.rfa\n"
                     "           missing: Archives/bf1942/levels/Aberdeen.rfa\n"
                     "           missing: Archives/bf1942/levels/Battle_of_Britain.rfa\n"
                     "           missing: Archives/bf1942/levels/Battle_of_the_Bulge.rfa\n"
                     "           missing: Archives/bf1942/levels/Battle_of_the_Bulge_003.rfa\n"
                     "           missing: Archives/bf1942/levels/Battleaxe.rfa\n"
                     "           missing: and 43 more\n"
                     "(another edition or a patch we do not know looks like this too; it may play well)\n"
                     "(files not known to us were found but not checked: our tables do not yet hold their sizes "
                     "and digests)\n"));
  // No save, no status report.
  EXPECT_EQ(cfg_bytes(), t(HEADER + "install={T}/inst\n"));
}

// The fixture's game folder has just the init.con of the base game, which is enough for that entry
// to count as present while the expansions and mods are listed.
TEST_F(Cli, MissingListsEntriesWithLinksNoteAndLicence) {
  write_cfg(HEADER + "install={T}/game\n");
  auto r = run({"missing"});
  EXPECT_EQ(r.exit_code, 0);
  // The base game is present; the first entries after it, in catalog order.
  std::string indent(26, ' ');
  // The id is padded to 15 characters and the kind to 11, which makes the 26 blanks that indent
  // the lines below. A note comes before the licence, and an entry without a note has the licence
  // line alone.
  std::string head = "xpack1         expansion  The Road to Rome\n" + indent + "(commercial (EA))\n" +
                     "xpack2         expansion  Secret Weapons of WWII\n" + indent + "(commercial (EA))\n" +
                     "desertcombat   mod        Desert Combat 0.7\n" + indent + "base of DC Final and DC Extended\n" +
                     indent + "(Trauma Studios freeware; not rehosted)\n";
  // Only the first three entries are compared, so later catalog entries can change without
  // touching this test.
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  // The blank after the name is needed: it matches the padded id column of the base game's own
  // entry, but not a path or file name that merely contains bf1942.
  EXPECT_EQ(r.out.find("bf1942 "), std::string::npos);
}

// Opened rather than started from a terminal: after the report (or the error) the note and a wait for Enter.
TEST_F(Cli, AnOpenedProgramEndsWithItsNoteAndWaitsForEnter) {
  // Printed after the report as well as after an error, and to standard output in both cases. It
  // begins with a line feed that sets it off from what was printed before.
  const std::string note =
      "\nThis is a command-line tool: to change what is listed, open a terminal in this folder and run, for example,\n"
      "  .\\corvalisk-content add <folder>      a mod or a graphics pack from any folder\n"
      "  .\\corvalisk-content pack off <name>   turn a pack off (on, up, down, rm)\n"
      "  .\\corvalisk-content verify            check the game's files\n"
      "Mods go in the game's Mods folder and graphics packs in a `content` folder next to corvalisk.exe;\n"
      "both are found on their own. To play, open corvalisk.exe.\n"
      "\nPress Enter to close.\n";
#ifdef _WIN32
  GTEST_SKIP() << "runs the command layer in a forked child with its own standard streams; Windows has no fork";
#else
  // The first pass runs without a command and ends in the report with code 0; the second passes an
  // unknown word and ends in the usage error with code 1. Both must print the note and wait.
  for (bool fails : {false, true}) {
    fs::path out = root() / "scratch/opened.out", err = root() / "scratch/opened.err", in = root() / "scratch/in";
    // The empty first line is the press of Enter. The second line is there to be left unread: the
    // child reads it afterwards to show that the wait took one line and no more.
    std::ofstream(in) << "\nleft over\n";
    // Empties the buffers before the fork. The child gets a copy of them, and text still waiting
    // there would be written a second time, into the child's output.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child has to leave through _exit on each path. Returning would let it run on as a second
    // copy of the test program, with the fixture's clean-up and the remaining tests.
    if (pid == 0) {
      ::setenv("CORVALISK_CONTENT", cfg().c_str(), 1);
      // Redirects the three standard streams to files. Exit code 99 marks a failure of this
      // set-up, so it cannot be taken for a result of the program, which is 0 or 1 here.
      if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr) ||
          !std::freopen(in.c_str(), "r", stdin)) {
        ::_exit(99);
      }
      // Calls the command layer directly, with true as the second argument for a program that was
      // opened and not started from a terminal.
      int code = content::main(fails ? std::vector<std::string>{"nope"} : std::vector<std::string>{}, true);
      // Only the first line was read.
      std::string rest;
      // The streams std::cin and stdin are synchronised by default, so this continues exactly
      // where the wait for Enter stopped. If the wait took too little or too much, the line is not
      // "left over" and the code becomes 98.
      std::getline(std::cin, rest);
      // _exit does not write out the stdio buffers, so without this flush the files could lack the
      // end of the output.
      std::fflush(nullptr);
      ::_exit(rest == "left over" ? code : 98);
    }
    int status = 0;
    // Waits for the child to end, so the files are complete before they are read below, and makes
    // sure that the status belongs to this child.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // WEXITSTATUS has a meaning only after a normal exit, so a child ended by a signal must stop
    // the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), fails ? 1 : 0);
    std::string printed = content::testing::slurp(out);
    if (fails) {
      // On an error standard output holds the note alone; the usage text goes to standard error.
      EXPECT_EQ(printed, note);
      EXPECT_EQ(content::testing::slurp(err), USAGE_ERR);
    } else {
      // Must come before the subtraction below: the sizes are unsigned, so with shorter output the
      // difference would wrap to a huge position and substr would throw.
      ASSERT_GE(printed.size(), note.size());
      // The eight characters "config: " open the status report, which shows that the report came
      // before the note.
      EXPECT_EQ(printed.substr(0, 8), "config: ");
      EXPECT_EQ(printed.substr(printed.size() - note.size()), note);
    }
  }
#endif
}

}  // namespace
