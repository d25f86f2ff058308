// corvalisk-content keeps every setting it was given: each case runs the program as a child process and compares
// content.cfg's bytes before and after. Names the file cannot hold, backups, things that are not a regular file,
// unreadable and read-only files, killed saves, relative folders, output errors and two runs at once.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "base/platform.h"
#include "fixture.h"
#include "run_program.h"

namespace content {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::RunOptions;
using testing::slurp;

const std::string HEADER = "# corvalisk: content\n";

#ifndef _WIN32
bool is_root() { return ::geteuid() == 0; }
#endif

// A scratch machine: a game install, a content folder, a working folder and content.cfg named by
// CORVALISK_CONTENT.
class Keeping : public ::testing::Test {
 protected:
  testing::TempTree t;
  fs::path game = t.install("game");
  fs::path content = t.dir("content");
  fs::path work = t.dir("work");
  fs::path cfg_dir = t.dir("cfg");
  fs::path cfg = cfg_dir / "content.cfg";
  std::map<std::string, std::string> env{{"CORVALISK_CONTENT", base::utf8_from_path(cfg)},
                                         {"CORVALISK_CONTENT_DIRS", base::utf8_from_path(content)},
                                         {"HOME", base::utf8_from_path(t.dir("home"))}};

  // The path below the root as the program prints it: each "/" of `rel` the system's own separator.
  std::string p(std::string_view rel) const {
    fs::path path = t.root();
    for (size_t start = 0, end = 0; end != std::string_view::npos; start = end + 1) {
      end = rel.find('/', start);
      path /= base::path_from_utf8(rel.substr(start, end == std::string_view::npos ? end : end - start));
    }
    return base::utf8_from_path(path);
  }
  std::string game_text() const { return base::utf8_from_path(game); }

  ProgramRun run(const std::vector<std::string>& args, const RunOptions& options = {},
                 std::optional<fs::path> cwd = std::nullopt) {
    fs::path scratch = t.dir("scratch");
    return testing::run_program(CONTENT_PROGRAM, args, env, cwd ? *cwd : work, scratch, "", options);
  }

  void write_cfg(std::string_view bytes) const { std::ofstream(cfg, std::ios::binary) << bytes; }
  std::optional<std::string> cfg_bytes() const {
    std::error_code ec;
    if (!fs::is_regular_file(cfg, ec)) return std::nullopt;
    return slurp(cfg);
  }
  // A configuration worth keeping: the install, a mods folder and graphics settings.
  std::string settings() const {
    return HEADER + "install=" + game_text() + "\nmods_dir=" + base::utf8_from_path(t.dir("mymods")) +
           "\ngraphics=enhanced\naniso=8\n";
  }
};

#ifndef _WIN32
// Bytes that are not UTF-8 in a folder name: refused when given, left out of the scan with one line on standard
// error, and never written, so the next run still reads the file and its settings. (Windows names are UTF-16.)
TEST_F(Keeping, NamesThatAreNotUtf8AreRefusedOrLeftOut) {
  const std::string bad = "Spi\xE9le";  // Latin-1, as an old archive tool writes it
  fs::path bad_pack = t.dir(bad + "/pack");
  t.dir(bad + "/pack/Mods/bf1942");
  t.dir("wd" + bad + "/rel/Mods");
  t.install(bad + "/game");
  const std::string shown = p("Spi\xEF\xBF\xBDle");  // as printed: U+FFFD in the place of the bad byte
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string err;
    std::optional<fs::path> cwd;
  };
  std::vector<Case> cases = {
      {"install", {"install", p(bad + "/game")}, shown + "/game: a name or folder may not hold bytes that are not UTF-8"},
      {"pack add", {"pack", "add", base::utf8_from_path(bad_pack)},
       shown + "/pack: a name or folder may not hold bytes that are not UTF-8"},
      {"add", {"add", base::utf8_from_path(bad_pack)},
       shown + "/pack: a name or folder may not hold bytes that are not UTF-8"},
      {"mods-dir add", {"mods-dir", "add", p(bad)}, shown + ": a name or folder may not hold bytes that are not UTF-8"},
      {"a relative folder in a working folder whose name is not UTF-8", {"pack", "add", "rel"},
       p("wdSpi\xEF\xBF\xBDle") + "/rel: a name or folder may not hold bytes that are not UTF-8",
       t.root() / ("wd" + bad)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_cfg(settings());
    ProgramRun r = run(c.args, {}, c.cwd);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "corvalisk-content: " + c.err + "\n");
    EXPECT_EQ(cfg_bytes(), settings());
  }

  // Found by install discovery (data/game below such a working folder): left out with one line.
  t.install("wd" + bad + "/data/game");
  write_cfg(HEADER + "graphics=enhanced\n");
  ProgramRun found = run({"list"}, {}, t.root() / ("wd" + bad));
  EXPECT_EQ(found.exit_code, 0);
  EXPECT_EQ(found.err, p("wdSpi\xEF\xBF\xBDle") + "/data/game: install skipped: content.cfg cannot hold a folder "
                                                   "with bytes that are not UTF-8\n");
  EXPECT_NE(found.out.find("install: none"), std::string::npos) << found.out;
  EXPECT_EQ(cfg_bytes(), HEADER + "graphics=enhanced\n");

  // Dropped into a content folder: left out with one line, and the rest of the scan is saved.
  write_cfg(settings());
  t.dir("content/" + bad + "/Mods/bf1942");
  t.dir("content/HD/Mods/bf1942");
  ProgramRun scan = run({"list"});
  EXPECT_EQ(scan.exit_code, 0);
  EXPECT_EQ(scan.err, p("content/Spi\xEF\xBF\xBDle") + ": skipped: content.cfg cannot hold a folder with bytes that "
                                                         "are not UTF-8\n");
  const std::string kept = settings();
  EXPECT_EQ(cfg_bytes(), kept.substr(0, kept.find("graphics=")) + "pack=HD|" + p("content/HD") + "|on\n" +
                             kept.substr(kept.find("graphics=")));
  ProgramRun next = run({"list"});
  EXPECT_NE(next.out.find("install: " + game_text() + "\n"), std::string::npos) << next.out;
}
#endif

// A second file that cannot be read never replaces the backup of the first.
TEST_F(Keeping, BackupsAreNeverReplaced) {
  const std::vector<std::string> junk = {"install=/a\n\xFF first\n", "install=/b\n\xFE second\n",
                                         "install=/c\n\xFD third\n"};
  const std::vector<std::string> names = {"content.cfg.bak", "content.cfg.bak.2", "content.cfg.bak.3"};
  for (size_t i = 0; i < junk.size(); ++i) {
    write_cfg(junk[i]);
    ProgramRun r = run({"set", "aniso", "4"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("kept as " + base::utf8_from_path(cfg_dir / names[i])), std::string::npos) << r.err;
    EXPECT_EQ(cfg_bytes(), HEADER + "graphics=original\naniso=4\n");
  }
  for (size_t i = 0; i < junk.size(); ++i) EXPECT_EQ(slurp(cfg_dir / names[i]), junk[i]) << names[i];
}

// What is not a regular file stays where it is and is never saved over; what cannot be read is said on standard
// error by every command, not only by one that saves.
TEST_F(Keeping, OnlyARegularFileIsMovedAsideAndAnUnreadableOneIsSaid) {
  struct Case {
    std::string what;
    std::function<void()> make;
    std::string reason;   // in the line every run prints
    bool regular = true;  // a save keeps it aside; else the save is refused and it stays
    bool as_nobody = false;
  };
  const std::string bytes = "install=/x\n";
  std::vector<Case> cases = {
      {"a folder named content.cfg", [&] { t.file("cfg/content.cfg/mine.txt", "keep me"); }, "", false},
      {"binary junk that happens to be UTF-8", [&] { write_cfg(std::string("install=/x\n\0\0\0\x01", 15)); },
       "not UTF-8 text"},
#ifndef _WIN32
      {"a link loop", [&] { fs::create_symlink("content.cfg", cfg); }, "", false},
      {"mode 000", [&] {
         write_cfg(bytes);
         fs::permissions(cfg, fs::perms::none);
       },
       "Permission denied (os error 13)", true, true},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(cfg_dir);
    fs::create_directories(cfg_dir);
#ifndef _WIN32
    if (c.as_nobody && !is_root()) continue;  // the permissions already hold for this user; nothing to drop
    if (c.as_nobody) fs::permissions(t.root(), fs::perms::all, fs::perm_options::add);
    if (c.as_nobody) fs::permissions(cfg_dir, fs::perms::all, fs::perm_options::add);
    if (c.as_nobody) fs::permissions(t.root() / "scratch", fs::perms::all, fs::perm_options::add);
#endif
    c.make();
    RunOptions options{.as_nobody = c.as_nobody};
    ProgramRun listed = run({"list"}, options);
    EXPECT_EQ(listed.exit_code, 0);
    const std::string said = "corvalisk-content: " + base::utf8_from_path(cfg) + ": cannot be read (";
    EXPECT_EQ(listed.err.rfind(said, 0), 0u) << listed.err;
    if (!c.reason.empty()) {
      EXPECT_NE(listed.err.find(c.reason), std::string::npos) << listed.err;
    }
    ProgramRun saved = run({"graphics", "enhanced"}, options);
    if (c.regular) {
      EXPECT_EQ(saved.exit_code, 0) << saved.err;
      EXPECT_TRUE(fs::is_regular_file(cfg_dir / "content.cfg.bak"));
      EXPECT_EQ(cfg_bytes(), HEADER + "graphics=enhanced\n");
    } else {
      EXPECT_EQ(saved.exit_code, 1);
      EXPECT_NE(saved.err.find(base::utf8_from_path(cfg) + ": not a regular file: nothing is saved over it"),
                std::string::npos)
          << saved.err;
      EXPECT_FALSE(fs::exists(fs::symlink_status(cfg_dir / "content.cfg.bak")));
    }
  }
  // The folder kept what it held.
  fs::remove_all(cfg_dir);
  t.file("cfg/content.cfg/mine.txt", "keep me");
  run({"graphics", "enhanced"});
  EXPECT_EQ(slurp(cfg / "mine.txt"), "keep me");
}

// A save killed between writing its temporary file and renaming it leaves the file behind; the next save
// removes it (only regular files of that name: anything else is not ours).
TEST_F(Keeping, TheNextSaveRemovesStaleTemporaries) {
  write_cfg(settings());
  t.file("cfg/content.cfg.tmp.a1B2c3", settings());
  t.file("cfg/content.cfg.tmp.4242.0", settings());
  t.dir("cfg/content.cfg.tmp.folder");
  t.file("cfg/other.cfg.tmp.a1B2c3", "not ours");
  ProgramRun r = run({"set", "aniso", "2"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(fs::exists(cfg_dir / "content.cfg.tmp.a1B2c3"));
  EXPECT_FALSE(fs::exists(cfg_dir / "content.cfg.tmp.4242.0"));
  EXPECT_TRUE(fs::is_directory(cfg_dir / "content.cfg.tmp.folder"));
  EXPECT_EQ(slurp(cfg_dir / "other.cfg.tmp.a1B2c3"), "not ours");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(cfg_dir)) left.push_back(base::utf8_from_path(e.path().filename()));
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"content.cfg", "content.cfg.lock", "content.cfg.tmp.folder",
                                            "other.cfg.tmp.a1B2c3"}));
}

// A read-only content.cfg is refused as a plain write would refuse it, with the system's text, and stays.
TEST_F(Keeping, AReadOnlyConfigIsRefusedAndStays) {
  write_cfg(settings());
  fs::permissions(cfg, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  RunOptions options;
#ifndef _WIN32
  // Root writes any file; the run drops to an ordinary user so that the permission holds.
  options.as_nobody = is_root();
  for (const fs::path& folder : {t.root(), cfg_dir, t.root() / "scratch", work}) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::all, fs::perm_options::add);
  }
  const std::string denied = "Permission denied (os error 13)";
#else
  const std::string denied = "Access denied";
#endif
  ProgramRun r = run({"set", "aniso", "2"}, options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err.rfind("corvalisk-content: " + base::utf8_from_path(cfg) + ": " + denied, 0), 0u) << r.err;
  fs::permissions(cfg, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(cfg_bytes(), settings());
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(cfg_dir)) left.push_back(base::utf8_from_path(e.path().filename()));
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"content.cfg", "content.cfg.lock"}));
}

// An install found as data/game below the working folder, and a content folder named relatively, are saved
// whole: from any other folder the tool finds the same install and mods.
TEST_F(Keeping, InstallAndFoldersAreSavedWhole) {
  t.install("work/data/game");
  t.file("work/drop/MyMod/init.con", "game.addModPath Mods/MyMod/\r\n");
  env.erase("CORVALISK_CONTENT_DIRS");
  env["CORVALISK_CONTENT_DIRS"] = "drop";
  ProgramRun first = run({"graphics", "enhanced"});
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(cfg_bytes(), HEADER + "install=" + p("work/data/game") + "\nmods_dir=" + p("work/drop") +
                             "\ngraphics=enhanced\n");
  env.erase("CORVALISK_CONTENT_DIRS");
  ProgramRun elsewhere = run({"list"}, {}, t.dir("elsewhere"));
  EXPECT_EQ(elsewhere.exit_code, 0) << elsewhere.err;
  EXPECT_NE(elsewhere.out.find("install: " + p("work/data/game") + "\n"), std::string::npos) << elsewhere.out;
  EXPECT_NE(elsewhere.out.find("\n  bf1942 "), std::string::npos) << elsewhere.out;
  EXPECT_NE(elsewhere.out.find("\n  MyMod "), std::string::npos) << elsewhere.out;
}

// Names the reader would trim away, or that are empty, are refused when given and never saved.
TEST_F(Keeping, EmptyAndSpacedNamesAreRefused) {
  const std::string pack = base::utf8_from_path(t.dir("pack/Mods/bf1942").parent_path().parent_path());
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string err;
  };
  std::vector<Case> cases = {
      {"an empty name", {"pack", "add", pack, ""}, "a pack name may not be empty"},
      {"a name of spaces", {"pack", "add", pack, "   "}, "   : a name or folder may not hold white space at either end"},
      {"a name led by a space", {"pack", "add", pack, " HD"}, " HD: a name or folder may not hold white space at either end"},
      {"a name ending in a tab", {"pack", "add", pack, "HD\t"},
       "HD\xEF\xBF\xBD: a name or folder may not hold white space at either end"},
  };
#ifndef _WIN32  // Windows drops a space at the end of a file name
  const std::string spaced = base::utf8_from_path(t.dir("spaced /Mods/bf1942").parent_path().parent_path());
  cases.push_back({"a folder ending in a space", {"pack", "add", spaced},
                   spaced + ": a name or folder may not hold white space at either end"});
  cases.push_back({"add of it", {"add", spaced}, spaced + ": a name or folder may not hold white space at either end"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_cfg(settings());
    ProgramRun r = run(c.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "corvalisk-content: " + c.err + "\n");
    EXPECT_EQ(cfg_bytes(), settings());
  }
#ifndef _WIN32
  // Dropped into a content folder: left out with one line.
  write_cfg(settings());
  fs::rename(t.root() / "spaced ", content / "spaced ");
  ProgramRun scan = run({"list"});
  EXPECT_EQ(scan.err, p("content/spaced ") + ": skipped: content.cfg cannot hold a folder with white space at "
                                             "either end\n");
  EXPECT_EQ(cfg_bytes(), settings());
#endif
}

#ifndef _WIN32
// Output that cannot be written (a full device) fails the run with the system's text.
TEST_F(Keeping, WriteErrorsOnStandardOutputFail) {
  write_cfg(settings());
  for (std::vector<std::string> args : {std::vector<std::string>{"list"}, {"verify"}, {"set", "aniso", "2"}}) {
    SCOPED_TRACE(args[0]);
    ProgramRun r = run(args, RunOptions{.stdout_to = "/dev/full"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "corvalisk-content: standard output: No space left on device (os error 28)\n");
  }
  // The change itself was made.
  EXPECT_NE(cfg_bytes()->find("aniso=2\n"), std::string::npos);
}
#endif

// The first list saves the install it found when the scan saves; it then says so.
TEST_F(Keeping, TheFoundInstallNoteSaysWhatHappened) {
  t.install("work/data/game");
  t.dir("content/HD/Mods/bf1942");
  ProgramRun r = run({"list"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(r.out.ends_with("\n\n(the install was found and saved in " + base::utf8_from_path(cfg) + ")\n")) << r.out;
  EXPECT_EQ(cfg_bytes(), HEADER + "install=" + p("work/data/game") + "\npack=HD|" + p("content/HD") +
                             "|on\ngraphics=original\n");
}

// The new text reaches the disk before it takes content.cfg's place: the temporary file is flushed before the
// rename, so a crash right after the rename cannot leave an empty or partial content.cfg. The calls are seen in
// order through a library preloaded into the program.
TEST_F(Keeping, TheTemporaryFileIsFlushedBeforeTheRename) {
#ifndef FLUSH_PROBE
  GTEST_SKIP() << "the calls are seen through a preloaded library, which only Linux has";
#else
  fs::path log = t.root() / "calls.log";
  env["LD_PRELOAD"] = FLUSH_PROBE;
  env["CORVALISK_PROBE_LOG"] = base::utf8_from_path(log);
  env["ASAN_OPTIONS"] = "verify_asan_link_order=0";  // the probe comes before the sanitizer's runtime
  write_cfg(settings());
  ProgramRun r = run({"set", "aniso", "2"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(cfg_bytes()->find("aniso=2\n"), std::string::npos);
  std::vector<std::string> flushed;
  std::string renamed;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    auto word = [&](size_t i) {
      size_t start = 0;
      for (size_t k = 0; k < i; ++k) start = line.find(' ', start) + 1;
      return line.substr(start, line.find(' ', start) - start);
    };
    if (line.starts_with("fsync ")) flushed.push_back(fs::path(word(1)).filename().string());
    if (line.starts_with("rename ") && fs::path(word(2)).filename() == "content.cfg") {
      renamed = fs::path(word(1)).filename().string();
      break;
    }
  }
  ASSERT_TRUE(renamed.starts_with("content.cfg.tmp.")) << slurp(log);
  EXPECT_NE(std::find(flushed.begin(), flushed.end(), renamed), flushed.end())
      << renamed << " was renamed over content.cfg unflushed:\n" << slurp(log);
#endif
}

// Another run holding the lock beside content.cfg keeps a save waiting until it lets go.
TEST_F(Keeping, ASaveWaitsForTheLock) {
  fs::path lock_path = cfg;
  lock_path += ".lock";
  auto taken = base::FileLock::acquire(lock_path);
  ASSERT_TRUE(taken) << taken.error().text();
  std::optional<base::FileLock> lock = std::move(*taken);
  ProgramRun r;
  std::thread runner([&] { r = run({"set", "aniso", "2"}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(fs::exists(cfg)) << "saved while another run held the lock";
  lock.reset();
  runner.join();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(cfg_bytes(), HEADER + "graphics=original\naniso=2\n");
}

// Two runs at once, 200 times over: one adds a pack, the other sets a value. Neither loses the other's change,
// and the file is whole after every pair.
TEST_F(Keeping, ConcurrentRunsLoseNothing) {
#ifdef _WIN32
  constexpr int PAIRS = 50;  // a program start under Wine takes most of a second; Linux runs all 200
#else
  constexpr int PAIRS = 200;
#endif
  std::vector<std::string> packs;
  for (int i = 0; i < PAIRS; ++i) packs.push_back(base::utf8_from_path(t.dir(fmt::format("packs/p{}/Mods", i)).parent_path()));
  fs::path scratch_a = t.dir("scratch_a"), scratch_b = t.dir("scratch_b");
  int lost = 0;
  for (int i = 0; i < PAIRS && lost < 5; ++i) {
    ProgramRun a, b;
    std::thread add([&] {
      a = testing::run_program(CONTENT_PROGRAM, {"pack", "add", packs[i]}, env, work, scratch_a);
    });
    std::thread set([&] {
      b = testing::run_program(CONTENT_PROGRAM, {"set", "max_texture", std::to_string(1000 + i)}, env, work, scratch_b);
    });
    add.join();
    set.join();
    EXPECT_EQ(a.exit_code, 0) << a.err;
    EXPECT_EQ(b.exit_code, 0) << b.err;
    std::string text = cfg_bytes().value_or("");
    bool whole = text.starts_with(HEADER) && text.ends_with("\n");
    bool both = text.find(fmt::format("pack=p{}|{}|on\n", i, packs[i])) != std::string::npos &&
                text.find(fmt::format("max_texture={}\n", 1000 + i)) != std::string::npos;
    if (!whole || !both) ++lost;
    EXPECT_TRUE(whole && both) << "pair " << i << ":\n" << text;
  }
  EXPECT_EQ(lost, 0);
  std::string text = cfg_bytes().value_or("");
  for (int i = 0; i < PAIRS; ++i) EXPECT_NE(text.find(fmt::format("pack=p{}|", i)), std::string::npos) << i;
}

}  // namespace
}  // namespace content
