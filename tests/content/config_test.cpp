// content.cfg: the reader's line rules, the writer's order, round trips, the file's location, and saving: the
// folders made, the errors, and the old file kept whole when the writer dies between writing and renaming.
#include "content/config.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <fstream>
#include <map>

#include "gamemaker/temp_folder.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using config::Config;
using config::PackRef;

// The tests put this line before each text they expect from config::write, so a change to the
// writer's first line has to be made here too. It starts with #, so the reader passes over it and
// written text can be read back.
const std::string HEADER = "# corvalisk: content\n";

// Each case reads a text and writes the result out again, so one string comparison covers
// everything the reader kept. The written form spells out defaults: a pack without a third piece
// comes back as on, and graphics=original stands there even for empty input.
TEST(ConfigRead, LineRules) {
  struct Case {
    std::string what, text, written;  // written: config::write of what was read
  };
  // A pack line is cut at each | and the pieces are trimmed: "  a |  /p q  | off " gives a, "/p q"
  // and off, with the inner space kept. In pack=c|/c|off|x the fourth piece is dropped. A later
  // valid line replaces an earlier one, so aniso=5 then aniso=8 leaves 8, while an unknown word
  // such as graphics=fancy leaves the earlier edition in place.
  const std::vector<Case> cases = {
      {"empty", "", HEADER + "graphics=original\n"},
      {"CRLF reads as LF", "install=/g\r\nmods_dir=/m\r\ngraphics=enhanced\r\n",
       HEADER + "install=/g\nmods_dir=/m\ngraphics=enhanced\n"},
      {"white space around keys, values and pieces", " install =  /g \t\npack=  a |  /p q  | off \n",
       HEADER + "install=/g\npack=a|/p q|off\ngraphics=original\n"},
      {"the last install wins", "install=/a\ninstall=/b\n", HEADER + "install=/b\ngraphics=original\n"},
      {"an empty install is ignored", "install=/a\ninstall=\n", HEADER + "install=/a\ngraphics=original\n"},
      {"repeated mods_dir lines both stay", "mods_dir=/m\nmods_dir=/m\nmods_dir=\n",
       HEADER + "mods_dir=/m\nmods_dir=/m\ngraphics=original\n"},
      {"pack names equal without case: the first wins", "pack=Hd|/a\npack=hD|/b|off\n",
       HEADER + "pack=Hd|/a|on\ngraphics=original\n"},
      {"only lower-case off switches a pack off", "pack=a|/a|OFF\npack=b|/b|no\npack=c|/c|off|x\npack=d|/d|\n",
       HEADER + "pack=a|/a|on\npack=b|/b|on\npack=c|/c|off\npack=d|/d|on\ngraphics=original\n"},
      {"pack lines missing a piece", "pack=a\npack=|/x\npack=b|\npack= | \n", HEADER + "graphics=original\n"},
      {"edition in capitals, then an unknown word", "graphics=ENHANCED\ngraphics=fancy\n",
       HEADER + "graphics=enhanced\n"},
      {"vanilla and mejorado", "graphics=mejorado\ngraphics=Vanilla\n", HEADER + "graphics=original\n"},
      {"comments, blank lines, lines without =", "# install=/x\n\n  \njust words\n#\n",
       HEADER + "graphics=original\n"},
      {"keys are case-sensitive", "Install=/x\nGRAPHICS=enhanced\n", HEADER + "graphics=original\n"},
      {"graphics keys in table order, bad ones dropped", "aa=taa\naniso=5\nbloom=x\nfoo=1\naniso=8\n",
       HEADER + "graphics=original\naniso=8\naa=taa\n"},
      {"a value holding =", "install=/a=b\n", HEADER + "install=/a=b\ngraphics=original\n"},
      {"no line feed at the end", "graphics=enhanced", HEADER + "graphics=enhanced\n"},
      {"Unicode white space trimmed", "\xc2\xa0install=/g\xe2\x80\x83\n", HEADER + "install=/g\ngraphics=original\n"},
  };
  for (const Case& c : cases) {
    // Adds the case's name to a failure message, since all cases share one EXPECT_EQ.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(config::write(config::read(c.text)), c.written);
  }
}

TEST(ConfigWrite, OrderAndRoundTrip) {
  Config c;
  c.install = "/games/Battlefield 1942";
  // /m1 stands twice to show that the writer and the reader keep both the order and the repeats of
  // this list.
  c.mods_dirs = {"/m1", "/m2", "/m1"};
  c.packs = {PackRef{.name = "hd-base", .folder = "/p/base", .on = true},
             PackRef{.name = "Sky", .folder = "/p/sky", .on = false}};
  c.edition = graphics::Edition::Enhanced;
  // view_distance is set before aniso but is expected after it, so the written order does not
  // depend on the order of setting.
  ASSERT_TRUE(graphics::parse(c.graphics, "view_distance", "2.5"));
  ASSERT_TRUE(graphics::parse(c.graphics, "aniso", "5"));
  std::string text = config::write(c);
  EXPECT_EQ(text, HEADER +
                      "install=/games/Battlefield 1942\nmods_dir=/m1\nmods_dir=/m2\nmods_dir=/m1\n"
                      "pack=hd-base|/p/base|on\npack=Sky|/p/sky|off\ngraphics=enhanced\naniso=5\nview_distance=2.5\n");
  EXPECT_EQ(config::read(text), c);
}

// A line feed or carriage return would break the line, and | would cut a pack into other pieces. A
// = is fine because the reader splits at the first one only (install=/a=b gives /a=b), and # is
// fine because a value comes after its key and so cannot start the line.
TEST(ConfigWrite, NamesAndFoldersThatWouldBreakLinesAreNotWritable) {
  for (std::string bad : {"a\nb", "a\rb", "a|b", "\n"}) EXPECT_FALSE(config::writable_text(bad));
  for (std::string good : {"a b", "a=b", "#a", "été", ""}) EXPECT_TRUE(config::writable_text(good));
}

// CORVALISK_CONTENT names the file itself and comes first. After it XDG_CONFIG_HOME beats APPDATA,
// and APPDATA beats HOME, which gets .config added. With none of them set there is no path.
TEST(ConfigPath, EnvironmentRules) {
  using Env = std::map<std::string, std::string>;
  // The returned function holds its own copy of the map, so it stays valid after the argument is
  // gone. It keeps an unset variable (nullopt) apart from one set to empty text, a difference the
  // XDG_CONFIG_HOME case below depends on.
  auto lookup = [](Env env) {
    return [env](std::string_view name) -> std::optional<std::string> {
      auto it = env.find(std::string(name));
      return it == env.end() ? std::nullopt : std::optional(it->second);
    };
  };
  EXPECT_EQ(config::path(lookup({{"HOME", "/h"}})), fs::path("/h/.config/corvalisk/content.cfg"));
  EXPECT_EQ(config::path(lookup({{"HOME", "/h"}, {"APPDATA", "/a"}})), fs::path("/a/corvalisk/content.cfg"));
  EXPECT_EQ(config::path(lookup({{"APPDATA", "/a"}, {"XDG_CONFIG_HOME", "/x"}})), fs::path("/x/corvalisk/content.cfg"));
  // A variable set to empty text still counts as set here, which gives a path relative to the
  // working folder.
  EXPECT_EQ(config::path(lookup({{"XDG_CONFIG_HOME", ""}})), fs::path("corvalisk/content.cfg"));
  EXPECT_EQ(config::path(lookup({{"CORVALISK_CONTENT", "c.cfg"}})), fs::path("c.cfg"));
  // A lone 0xC3 is the first byte of a two-byte UTF-8 character, so the value is not valid UTF-8;
  // it is passed over and HOME decides.
  EXPECT_EQ(config::path(lookup({{"CORVALISK_CONTENT", "\xc3"}, {"HOME", "/h"}})),
            fs::path("/h/.config/corvalisk/content.cfg"));
  EXPECT_EQ(config::path(lookup({})), std::nullopt);
  EXPECT_EQ(config::dir(lookup({{"HOME", "/h"}})), fs::path("/h/.config/corvalisk"));
  // With the file named directly there is no configuration folder to report, though path still
  // gives c.cfg.
  EXPECT_EQ(config::dir(lookup({{"CORVALISK_CONTENT", "c.cfg"}})), std::nullopt);
}

// load_file tells a missing file from an unreadable one, while load gives nullopt for both.
TEST(ConfigLoad, MissingUnreadableAndRead) {
  gamemaker::TempFolder tmp;
  fs::path file = tmp.path() / "content.cfg";
  EXPECT_EQ(config::load_file(file).state, config::FileState::Missing);
  EXPECT_EQ(config::load(file), std::nullopt);
  // 0x28 cannot follow 0xC3 in UTF-8, and that makes the whole file unreadable, good first line
  // included. The unnamed stream is closed at the end of the statement, so the bytes are on disk
  // before the next line loads them.
  std::ofstream(file, std::ios::binary) << "graphics=enhanced\n\xc3\x28\n";
  EXPECT_EQ(config::load_file(file).state, config::FileState::Unreadable);
  EXPECT_EQ(config::load(file), std::nullopt);
  std::ofstream(file, std::ios::binary) << "graphics=enhanced\n";
  auto loaded = config::load_file(file);
  EXPECT_EQ(loaded.state, config::FileState::Read);
  EXPECT_EQ(loaded.config.edition, graphics::Edition::Enhanced);
  // The file has to go first, as a folder cannot be made under a name that a file holds.
  fs::remove(file);
  fs::create_directory(file);  // a folder where the file should be cannot be read
  EXPECT_EQ(config::load_file(file).state, config::FileState::Unreadable);
}

// Neither a nor a/b exists at the start, so the first save has to make both.
TEST(ConfigSave, MakesFoldersAndReplacesTheFileWhole) {
  gamemaker::TempFolder tmp;
  fs::path file = tmp.path() / "a/b/content.cfg";
  Config c;
  c.install = "/g";
  ASSERT_TRUE(config::save(c, file).has_value());
  EXPECT_EQ(content::testing::slurp(file), HEADER + "install=/g\ngraphics=original\n");
  // Without install the second text is shorter than the first, so any remainder of the old text
  // would show in the comparison.
  c.install.reset();
  ASSERT_TRUE(config::save(c, file).has_value());
  EXPECT_EQ(content::testing::slurp(file), HEADER + "graphics=original\n");
  // Nothing but the file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(ConfigSave, ErrorsNameThePath) {
  gamemaker::TempFolder tmp;
  // A plain file where a parent folder is needed makes creating plain/sub fail, and the error then
  // names that folder, not the file.
  std::ofstream(tmp.path() / "plain") << "x";
  auto parent = config::save(Config{}, tmp.path() / "plain/sub/content.cfg");
  ASSERT_FALSE(parent.has_value());
  // rfind with position 0 matches only at the start, so this checks that the message begins with
  // the path and ": ".
  EXPECT_EQ(parent.error().rfind((tmp.path() / "plain/sub").string() + ": ", 0), 0u) << parent.error();

  fs::create_directory(tmp.path() / "cfg");
  fs::create_directory(tmp.path() / "cfg/content.cfg");  // a folder cannot be replaced by a file
  auto file = config::save(Config{}, tmp.path() / "cfg/content.cfg");
  ASSERT_FALSE(file.has_value());
  EXPECT_EQ(file.error().rfind((tmp.path() / "cfg/content.cfg").string() + ": ", 0), 0u) << file.error();
  // One entry, the content.cfg folder itself, means that the failed save left no temporary file
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path() / "cfg"), fs::directory_iterator()), 1);
}

TEST(ConfigSave, RefusesAConfigurationThatWouldBreakItsLines) {
  gamemaker::TempFolder tmp;
  fs::path file = tmp.path() / "content.cfg";
  std::ofstream(file, std::ios::binary) << "graphics=enhanced\n";
  // Each configuration puts a forbidden character in a different field: install, mods_dir, pack
  // name, pack folder. Written out, the first would become two install lines, and the reader would
  // take the second. The old text must still be there after each refusal.
  for (Config c : {Config{.install = fs::path("/g\ninstall=/evil")},
                   Config{.mods_dirs = {"/m\r"}},
                   Config{.packs = {PackRef{.name = "a|b", .folder = "/p"}}},
                   Config{.packs = {PackRef{.name = "a", .folder = "/p\n"}}}}) {
    auto saved = config::save(c, file);
    ASSERT_FALSE(saved.has_value());
    EXPECT_NE(saved.error().find("cannot be kept"), std::string::npos);
    EXPECT_EQ(content::testing::slurp(file), "graphics=enhanced\n");
  }
}

TEST(ConfigSave, AWriterKilledBeforeTheRenameLeavesTheOldFileWhole) {
  gamemaker::TempFolder tmp;
  fs::path file = tmp.path() / "content.cfg";
  std::string old_text = HEADER + "install=/old\ngraphics=original\n";
  std::ofstream(file, std::ios::binary) << old_text;
  Config big;
  // 2000 folders make a text of about 39,000 bytes, far longer than the old file, so a partly
  // replaced target could not pass for either one.
  for (int i = 0; i < 2000; ++i) big.mods_dirs.push_back("/mods/" + std::to_string(i));

#ifdef _WIN32
  // No fork here: the state a writer killed at this moment would leave is looked at from inside the save. The
  // new text is complete in its temporary file beside the target, and the target is still the old file, whole.
  bool looked = false;
  // The third argument is called with the temporary file's path once the new text is written and
  // before the rename.
  ASSERT_TRUE(config::save(big, file, [&](const fs::path& temporary) {
                looked = true;
                EXPECT_EQ(temporary.parent_path(), file.parent_path());
                EXPECT_EQ(content::testing::slurp(temporary), config::write(big));
                EXPECT_EQ(content::testing::slurp(file), old_text);
                EXPECT_EQ(config::load(file)->install, fs::path("/old"));
              }).has_value());
  EXPECT_TRUE(looked);
  EXPECT_EQ(config::load(file), big);
  // On this branch the save went through, so the old text is put back for the checks after #endif,
  // which both branches share.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << old_text;
#else
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // Only the child saves. Should the hook not run, _exit ends the child without returning into the
  // test runner, and the WIFSIGNALED check in the parent fails.
  if (pid == 0) {
    // The new text is complete in its temporary file; the writer dies before it can rename it.
    (void)config::save(big, file, [](const fs::path&) { ::kill(::getpid(), SIGKILL); });
    ::_exit(0);
  }
  int status = 0;
  // The parent waits for the child to end before it looks at the file. WTERMSIG has a meaning only
  // once WIFSIGNALED holds, hence the ASSERT before it.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(content::testing::slurp(file), old_text);
#endif
  EXPECT_EQ(config::load(file)->install, fs::path("/old"));
  // The next save goes through and replaces the file whole.
  ASSERT_TRUE(config::save(big, file).has_value());
  // SIGKILL cannot be caught, so the killed child had no chance to clean up; this save has to
  // succeed all the same.
  EXPECT_EQ(config::load(file), big);
}

TEST(ConfigSave, ALinkStaysALinkAndPermissionsStay) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files carry no POSIX permission bits, and making a link needs a privilege there";
#endif
  gamemaker::TempFolder tmp;
  fs::create_directories(tmp.path() / "dotfiles");
  fs::path real = tmp.path() / "dotfiles/content.cfg", link = tmp.path() / "content.cfg";
  std::ofstream(real) << "graphics=original\n";
  // These permissions are set by hand so that the check after the save can tell whether the
  // replaced file took them over.
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
  // The link's target is relative and is resolved from the link's own folder, not from the working
  // folder.
  fs::create_symlink("dotfiles/content.cfg", link);
  ASSERT_TRUE(config::save(Config{.edition = graphics::Edition::Enhanced}, link).has_value());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(content::testing::slurp(real), HEADER + "graphics=enhanced\n");
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // A dangling link gets its file.
  fs::remove(real);
  ASSERT_TRUE(config::save(Config{}, link).has_value());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(content::testing::slurp(real), HEADER + "graphics=original\n");
}

TEST(ConfigSave, KeepBackupMovesTheOldFileAside) {
  gamemaker::TempFolder tmp;
  fs::path file = tmp.path() / "content.cfg";
  // The byte 0xFF does not occur in UTF-8, so this stands for a file that cannot be read; the
  // backup must hold it unchanged.
  std::ofstream(file, std::ios::binary) << "\xff";
  auto kept = config::keep_backup(file);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(*kept, tmp.path() / "content.cfg.bak");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(content::testing::slurp(*kept), "\xff");
}

}  // namespace
