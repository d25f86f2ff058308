// corvalisk-content as a person runs it: a child process with its own HOME, content folders and working folder.
// Every failure of the command table gives its message on standard error and exit code 1 and leaves content.cfg
// as start-up left it; the commands that change the configuration save it and print the status report.
#include <gtest/gtest.h>

#include <fstream>

#include "base/platform.h"
#include "content/catalog.h"
#include "fixture.h"
#include "run_program.h"

namespace content {
namespace {

using Ran = testing::ProgramRun;
using testing::slurp;
using testing::TempTree;
namespace fs = std::filesystem;

// A person's machine in a scratch tree: HOME, one content folder, a working folder, and the game when asked.
struct Machine {
  TempTree t;
  fs::path home = t.dir("home");
  fs::path content = t.dir("content");
  fs::path work = t.dir("work");
  fs::path cfg = home / ".config" / "corvalisk" / "content.cfg";
  std::map<std::string, std::string> env{{"HOME", base::utf8_from_path(home)}, {"CORVALISK_CONTENT_DIRS", base::utf8_from_path(content)}};

  fs::path scratch = t.dir("scratch");

  Ran run(std::vector<std::string> args) const {
    return testing::run_program(CONTENT_PROGRAM, args, env, work, scratch);
  }
  // A path below the root as the program prints it: each "/" of `rel` the system's own separator.
  std::string r(std::string_view rel) const {
    fs::path p = t.root();
    for (size_t start = 0, end = 0; end != std::string_view::npos; start = end + 1) {
      end = rel.find('/', start);
      p /= base::path_from_utf8(rel.substr(start, end == std::string_view::npos ? end : end - start));
    }
    return base::utf8_from_path(p);
  }
};

const std::string USAGE_HEAD = "corvalisk-content: usage: list | missing | verify | install <dir> | add <dir> | ";

TEST(CliFolders, FailureTable) {
  Machine m;
  m.t.install("game");
  m.t.file("hd/Mods/bf1942/x.con");
  m.t.file("other/Mods/bf1942/y.con");
  m.t.file("content/found/Mods/bf1942/z.con");
  m.t.dir("plain/sub");
  m.t.file("afile", "x");
  ASSERT_EQ(m.run({"install", m.r("game")}).exit_code, 0);
  ASSERT_EQ(m.run({"pack", "add", m.r("hd"), "HD"}).exit_code, 0);
  const std::string before = slurp(m.cfg);
  struct Case {
    std::vector<std::string> args;
    std::string err;  // the whole of standard error, or its beginning when `prefix`
    bool prefix = false;
  };
  const Case cases[] = {
      {{"list", "x"}, USAGE_HEAD, true},
      {{"LIST"}, USAGE_HEAD, true},
      {{"pack"}, USAGE_HEAD, true},
      {{"pack", "add"}, USAGE_HEAD, true},
      {{"pack", "on", "HD", "more"}, USAGE_HEAD, true},
      {{"mods-dir", "mv", "x"}, USAGE_HEAD, true},
      {{"add", "nothere"}, "corvalisk-content: " + m.r("work/nothere") + ": not a folder\n"},
      {{"add", m.r("afile")}, "corvalisk-content: " + m.r("afile") + ": not a folder\n"},
      {{"install", m.r("plain")}, "corvalisk-content: " + m.r("plain") + ": no Mods/bf1942/init.con\n"},
      {{"add", m.r("plain")},
       "corvalisk-content: " + m.r("plain") + ": neither a pack (Mods/ inside) nor a mod (init.con) nor a folder of mods\n"},
      {{"graphics", "Fancy"}, "corvalisk-content: Fancy: original or enhanced\n"},
      {{"set", "bloom", " nan "}, "corvalisk-content: bloom: not a value: nan\n"},
      {{"set", "Bloom", "1"}, "corvalisk-content: Bloom: one of aniso, max_texture, ", true},
      {{"mods-dir", "rm", "/no/such/dir"}, "corvalisk-content: /no/such/dir: not a mods_dir\n"},
      {{"pack", "add", m.r("plain")}, "corvalisk-content: " + m.r("plain") + ": not a pack (no Mods/ inside)\n"},
      {{"pack", "add", m.r("other"), "hd"}, "corvalisk-content: a pack named hd is there already\n"},
      // The same folder under another name is refused with the message "add" gives for it.
      {{"pack", "add", m.r("hd/"), "Another"}, "corvalisk-content: pack HD: " + m.r("hd/") + "\n"},
      {{"pack", "on", "nope"}, "corvalisk-content: no pack nope\n"},
      {{"pack", "rm", "FOUND"},
       "corvalisk-content: FOUND is in a content folder: it comes back at the next start; turn it off (pack off FOUND) "
       "or delete its folder\n"},
  };
  for (const Case& c : cases) {
    Ran ran = m.run(c.args);
    EXPECT_EQ(ran.exit_code, 1) << c.args[0];
    if (c.prefix) {
      EXPECT_TRUE(ran.err.starts_with(c.err)) << ran.err;
    } else {
      EXPECT_EQ(ran.err, c.err);
    }
    // A failing command prints no report.
    EXPECT_EQ(ran.out.find("config:"), std::string::npos) << ran.out;
  }
  // The install run's start already found the content folder's pack; no failing command saved anything.
  EXPECT_NE(before.find("pack=found|" + m.r("content/found") + "|on\n"), std::string::npos) << before;
  EXPECT_EQ(slurp(m.cfg), before);
}

TEST(CliFolders, StartFailures) {
  Machine m;
  m.env = {{"PATH", "/usr/bin"}};
  Ran ran = m.run({"list"});
  EXPECT_EQ(ran.exit_code, 1);
  EXPECT_EQ(ran.err, "corvalisk-content: no config folder (HOME or APPDATA unset)\n");
  m.t.file("blocker", "a file where a folder should be");
  m.env = {{"CORVALISK_CONTENT", m.r("blocker/content.cfg")}, {"CORVALISK_CONTENT_DIRS", ""}};
  ran = m.run({"graphics", "enhanced"});
  EXPECT_EQ(ran.exit_code, 1);
  EXPECT_TRUE(ran.err.starts_with("corvalisk-content: " + m.r("blocker") + ": ")) << ran.err;
  ran = m.run({"verify"});
  EXPECT_EQ(ran.err, "corvalisk-content: no install yet: corvalisk-content install <dir>\n");
  ran = m.run({"missing"});
  EXPECT_EQ(ran.err, "corvalisk-content: no install yet: corvalisk-content install <dir>\n");
  EXPECT_EQ(ran.exit_code, 1);
}

TEST(CliFolders, FirstRunFindsTheInstallAndSavesItOnlyWithAChange) {
  Machine m;
  m.t.install("work/data/game");
  Ran list = m.run({});
  EXPECT_EQ(list.exit_code, 0);
  EXPECT_EQ(list.err, "");
  EXPECT_TRUE(list.out.starts_with("config: " + base::utf8_from_path(m.cfg) + " (none yet)\ninstall: " + m.r("work/data/game") + "\n"))
      << list.out;
  EXPECT_TRUE(list.out.ends_with("\n\n(the install was found, not saved: corvalisk saves it when it starts, or "
                                 "corvalisk-content install <dir>)\n"))
      << list.out;
  EXPECT_FALSE(fs::exists(m.cfg));

  Ran graphics = m.run({"graphics", "enhanced"});
  EXPECT_EQ(graphics.exit_code, 0);
  // Saved whole, so that it names the same folder from every working folder.
  EXPECT_EQ(slurp(m.cfg), "# corvalisk: content\ninstall=" + m.r("work/data/game") + "\ngraphics=enhanced\n");
  EXPECT_NE(graphics.out.find("graphics: enhanced (aniso 16x"), std::string::npos);
  EXPECT_EQ(graphics.out.find("(the install was found"), std::string::npos);
}

TEST(CliFolders, ScanPrintsOnceAndASecondStartLeavesTheFileAlone) {
  Machine m;
  m.t.install("game");
  m.t.file("content/Skies/Mods/bf1942/Archives/bf1942/levels/El_Alamein_006.rfa");
  m.t.file("content/NewMod/init.con");
#ifndef _WIN32  // Windows file names cannot hold "|"
  m.t.file("content/bad|name/Mods/bf1942/x.con");
  const std::string skipped = m.r("content/bad|name") +
                              ": skipped: content.cfg cannot hold a folder with a line break or \"|\"\n";
#else
  const std::string skipped;
#endif
  ASSERT_EQ(m.run({"install", m.r("game")}).exit_code, 0);
  // The install run already scanned: start again from a file without the scan's results.
  fs::remove(m.cfg);
  ASSERT_EQ(m.run({"install", m.r("game")}).exit_code, 0);
  fs::remove(m.cfg);
  std::ofstream(m.cfg) << "install=" << m.r("game") << "\n";
  Ran first = m.run({"list"});
  EXPECT_EQ(first.exit_code, 0);
  EXPECT_TRUE(first.out.starts_with("found pack hd-skybox (on)\nfound mods in " + m.r("content") + "\n")) << first.out;
  EXPECT_EQ(first.err, skipped);
  const std::string saved = slurp(m.cfg);
  EXPECT_EQ(saved, "# corvalisk: content\ninstall=" + m.r("game") + "\nmods_dir=" + m.r("content") +
                       "\npack=hd-skybox|" + m.r("content/Skies") + "|on\ngraphics=original\n");

  ASSERT_EQ(m.run({"pack", "off", "HD-SKYBOX"}).exit_code, 0);
  const std::string off = slurp(m.cfg);
  Ran second = m.run({"list"});
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_TRUE(second.out.starts_with("config: ")) << second.out;
  EXPECT_EQ(slurp(m.cfg), off);
  EXPECT_NE(second.out.find("  [off] hd-skybox    HD Remaster: skies (over bf1942)  " + m.r("content/Skies")),
            std::string::npos)
      << second.out;

  // The pack's folder goes: the next start drops it and says so.
  fs::remove_all(m.content / "Skies");
  Ran gone = m.run({"list"});
  EXPECT_TRUE(gone.out.starts_with("pack hd-skybox: its folder has gone\nconfig: ")) << gone.out;
  EXPECT_EQ(slurp(m.cfg).find("pack="), std::string::npos);
}

TEST(CliFolders, FolderCommands) {
  Machine m;
  m.t.install("game");
  m.t.file("mods/ModA/init.con");
  m.t.file("mods/ModB/init.con");
  m.t.file("p1/Mods/bf1942/a.con");
  m.t.file("p2/Mods/bf1942/b.con");
  m.t.file("newmods/Mods/Brand/init.con");
  ASSERT_EQ(m.run({"install", m.r("game")}).exit_code, 0);

  struct Case {
    std::vector<std::string> args;
    std::string first_line;  // the command's own line before the report; empty: the report starts at once
  };
  const Case cases[] = {
      {{"add", m.r("mods/ModA")}, "mods_dir: " + m.r("mods")},
      {{"add", m.r("mods/ModB")}, "mods_dir: " + m.r("mods")},
      {{"add", m.r("mods")}, "mods_dir: " + m.r("mods")},
      {{"add", m.r("newmods")}, "mods_dir: " + m.r("newmods/Mods")},
      {{"add", m.r("p1")}, "pack p1: " + m.r("p1")},
      {{"add", m.r("p1") + "//"}, "pack p1: " + m.r("p1") + "//"},
      {{"pack", "add", m.r("p2"), "Second", "ignored", "words"}, "Second: " + m.r("p2")},
      {{"mods-dir", "add", m.r("mods") + "/"}, ""},
      {{"pack", "up", "p1"}, ""},
      {{"pack", "down", "second"}, ""},
  };
  for (const Case& c : cases) {
    Ran ran = m.run(c.args);
    EXPECT_EQ(ran.exit_code, 0) << c.args[0] << ran.err;
    EXPECT_TRUE(ran.out.starts_with(c.first_line.empty() ? "config: " : c.first_line + "\nconfig: ")) << ran.out;
  }
  EXPECT_EQ(slurp(m.cfg), "# corvalisk: content\ninstall=" + m.r("game") + "\nmods_dir=" + m.r("mods") +
                              "\nmods_dir=" + m.r("newmods/Mods") + "\npack=p1|" + m.r("p1") + "|on\npack=Second|" +
                              m.r("p2") + "|on\ngraphics=original\n");
  // Up on the first pack and down on the last change nothing, but still save and report.
  ASSERT_EQ(m.run({"pack", "up", "P1"}).exit_code, 0);
  ASSERT_EQ(m.run({"pack", "down", "SECOND"}).exit_code, 0);
  ASSERT_EQ(m.run({"pack", "up", "Second"}).exit_code, 0);
  Ran report = m.run({"pack", "off", "p1"});
  EXPECT_NE(report.out.find("packs (the later over the earlier):\n  [on ] Second       unknown (over bf1942)  " +
                            m.r("p2") + "\n  [off] p1           unknown (over bf1942)  " + m.r("p1") + "\n"),
            std::string::npos)
      << report.out;
  // A mods folder that has gone is still removed when typed as it was listed.
  fs::remove_all(m.t.root() / "newmods");
  EXPECT_EQ(m.run({"mods-dir", "rm", m.r("newmods/Mods")}).exit_code, 0);
  EXPECT_EQ(m.run({"pack", "rm", "p1"}).exit_code, 0);
  EXPECT_EQ(slurp(m.cfg), "# corvalisk: content\ninstall=" + m.r("game") + "\nmods_dir=" + m.r("mods") +
                              "\npack=Second|" + m.r("p2") + "|on\ngraphics=original\n");
}

TEST(CliFolders, MissingLayout) {
  Machine m;
  for (const char* mod : {"bf1942", "XPack1", "XPack2", "DesertCombat", "DC_Final", "DC_Extended", "GCMOD",
                          "graphicsplus", "SWExtra", "RoadtoRomeEXTRA"}) {
    m.t.file(std::string("game/Mods/") + mod + "/init.con");
  }
  m.t.file("content/sky/Mods/bf1942/Archives/bf1942/levels/El_Alamein_006.rfa");
  m.t.file("content/x/Mods/SWExtra/init.con");
  ASSERT_EQ(m.run({"install", m.r("game")}).exit_code, 0);
  Ran missing = m.run({"missing"});
  EXPECT_EQ(missing.exit_code, 0);
  const std::string pad(26, ' ');
  // hd-base's links are the catalog's web addresses, one line each.
  std::string links;
  for (const catalog::Entry& entry : catalog::entries()) {
    if (entry.id != "hd-base") continue;
    for (const std::string& link : entry.links) links += pad + link + "\n";
  }
  EXPECT_EQ(missing.out, "gc_redux       mod        Galactic Conquest Redux\n" + pad +
                             "the release \"GC Redux 0.96\" on a mod-hosting site, plus the 0.96a patch\n" + pad +
                             "(no written licence: local only)\n"
                             "hd-base        pack       HD Remaster: textures and meshes\n" +
                             links + pad +
                             "BF1942graphicsmod2023.zip, the \"Graphics Mod\" folder; its exe, dgVoodoo and ReShade are "
                             "not used\n" +
                             pad + "(no written licence: local only)\n");
  // Everything present: nothing printed, exit code 0.
  m.t.file("game/Mods/GC_Redux/init.con");
  m.t.file("content/hd/Mods/bf1942/Settings/VideoDefault.con");
  m.t.file("content/hd/Mods/bf1942/Archives/texture.rfa");
  missing = m.run({"missing"});
  EXPECT_EQ(missing.exit_code, 0);
  EXPECT_EQ(missing.out, "found pack hd-base (on)\n");
}

}  // namespace
}  // namespace content
