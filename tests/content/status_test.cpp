// Golden status reports: the config and install lines, content folders, mods folders, every mod with version,
// chain, catalog label and notes (widths counted in characters, control characters from init.con replaced),
// packs in precedence order, the graphics line and the count of missing catalog entries.
#include "content/status.h"

#include <gtest/gtest.h>

#include "base/platform.h"
#include "fixture.h"

namespace content {
namespace {

using testing::TempTree;
namespace fs = std::filesystem;

constexpr std::string_view ORIGINAL =
    "graphics: original (aniso 1x, textures up to 2048, mip bias 0, shadows off medium, aa msaa, sharpen 0, "
    "reflections off, coverage off, bloom 0, look neutral, vignette 0, view distance 1, motion blur 0, ssao off, "
    "contact shadows off, soft particles off, dof off, render scale 1, water fx off, dynamic lights off, oit off, "
    "lightmaps on, object shadows on, envmap on, fixed light on, grass 0, clouds 0, decals off, heat off, relief 0, "
    "aerial 0)\n";

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The report with the scratch tree's root written as <root>.
std::string report(const TempTree& t, const config::Config& config, const std::vector<fs::path>& content_dirs) {
  return replace_all(status_text(config, t.root() / "cfg/content.cfg", content_dirs), base::utf8_from_path(t.root()),
                     "<root>");
}

// An expected report as this system prints it: a folder below the root is joined to it with the system's own
// separator ("/" here, "\" on Windows), the rest of the path as the test wrote it.
std::string printed(std::string_view text) {
  return replace_all(std::string(text), "<root>/", base::utf8_from_path(fs::path("<root>") / ""));
}

TEST(Status, NoConfigAndNoInstallIsTwoLines) {
  TempTree t;
  EXPECT_EQ(report(t, config::Config{}, {t.dir("content")}),
            printed("config: <root>/cfg/content.cfg (none yet)\n"
                    "install: none (corvalisk-content install <dir>)\n"));
  t.file("cfg/content.cfg", "# corvalisk: content\n");
  EXPECT_EQ(report(t, config::Config{}, {}),
            printed("config: <root>/cfg/content.cfg\n"
                    "install: none (corvalisk-content install <dir>)\n"));
}

struct ReportTree {
  TempTree t;
  config::Config config;
  std::vector<fs::path> content_dirs;

  ReportTree() {
    t.file("game/Mods/bf1942/init.con", "game.setCustomGameVersion 1.61\r\ngame.addModPath Mods/bf1942/\r\n");
    t.file("game/Mods/XPack1/init.con",
           "game.customGameVersion 1.6\r\ngame.addModPath Mods/XPack1/\r\ngame.addModPath Mods/bf1942/\r\n");
    t.file("game/Mods/GC_Redux/init.con",
           "game.customGameVersion 0.96A\r\ngame.addModPath Mods/GC_Redux/\r\ngame.addModPath Mods/bf1942/\r\n");
    t.file("extra/graphicsplus/init.con", "game.addModPath Mods/graphicsplus/\r\ngame.addModPath Mods/bf1942/\r\n");
    t.file("extra/\xC3\x84rger/init.con",
           // Scripts are Latin-1, as the game writes them: \xC4 is the folder's "Ä".
           "game.customGameVersion \"1\x1B[2J\"\r\ngame.addModPath \"Mods/\xC4rger/\"\r\n"
           "game.addModPath Mods/Nowhere/\r\n");
    t.file("hd/Mods/bf1942/Settings/VideoDefault.con");
    t.file("hd/Mods/bf1942/Archives/texture.rfa");
    t.dir("hd/Mods/XPack1");
    config = config::Config{
        .mods_dirs = {t.root() / "extra", t.root() / "gone-dir"},
        .packs = {{.name = "hd-base", .folder = t.root() / "hd", .on = false},
                  {.name = "gone", .folder = t.root() / "gonepack"}},
        .install = t.root() / "game",
    };
    content_dirs = {t.dir("content")};
  }
};

TEST(Status, MainReport) {
  ReportTree r;
  const std::string head =
      "config: <root>/cfg/content.cfg (none yet)\n"
      "install: <root>/game\n"
      "content folder: <root>/content  (packs and mods dropped here are found on their own)\n"
      "mods_dir: <root>/extra\n"
      "mods_dir: <root>/gone-dir  (NOT THERE)\n"
      "\n"
      "mods:\n"
      "  bf1942         1.61    bf1942                               Battlefield 1942\n"
      "  GC_Redux       0.96A   GC_Redux \u2192 bf1942                    Galactic Conquest Redux\n"
      "  XPack1         1.6     XPack1 \u2192 bf1942                      The Road to Rome\n";
  const std::string tail =
      "  \u00C4rger          1\uFFFD[2J   \u00C4rger \u2192 Nowhere                      unknown  [mods_dir]  ! MISSING "
      "Mods/Nowhere/\n"
      "\n"
      "packs (the later over the earlier):\n";
  EXPECT_EQ(report(r.t, r.config, r.content_dirs),
            printed(head +
                "  graphicsplus   ?       graphicsplus \u2192 bf1942                HD Remaster: graphicsplus (version not "
                "in the catalog)  [mods_dir]  ! needs hd-base\n" +
                tail +
                "  [off] hd-base      HD Remaster: textures and meshes (over bf1942, XPack1)  <root>/hd\n"
                "  [on ] gone         unknown   <root>/gonepack  (NOT THERE)\n"
                "\n" +
                std::string(ORIGINAL) + "9 more in the catalog: corvalisk-content missing\n"));

  // The pack that provides hd-base switched on: the note goes, and the pack is one of the present ids.
  r.config.packs[0].on = true;
  EXPECT_EQ(report(r.t, r.config, r.content_dirs),
            printed(head +
                "  graphicsplus   ?       graphicsplus \u2192 bf1942                HD Remaster: graphicsplus (version not "
                "in the catalog)  [mods_dir]\n" +
                tail +
                "  [on ] hd-base      HD Remaster: textures and meshes (over bf1942, XPack1)  <root>/hd\n"
                "  [on ] gone         unknown   <root>/gonepack  (NOT THERE)\n"
                "\n" +
                std::string(ORIGINAL) + "9 more in the catalog: corvalisk-content missing\n"));
}

TEST(Status, NoPacksAndNothingMissing) {
  TempTree t;
  for (const char* mod : {"bf1942", "XPack1", "XPack2", "DesertCombat", "DC_Final", "DC_Extended", "GCMOD",
                          "GC_Redux", "graphicsplus", "SWExtra", "RoadtoRomeEXTRA"}) {
    t.file(std::string("game/Mods/") + mod + "/init.con");
  }
  config::Config config{.install = t.root() / "game"};
  std::string text = report(t, config, {});
  EXPECT_NE(text.find("\npacks (the later over the earlier):\n  none\n\n"), std::string::npos) << text;
  // Three packs are still missing; with them present (one of them off), the graphics line ends the report.
  EXPECT_TRUE(text.ends_with("3 more in the catalog: corvalisk-content missing\n")) << text;
  t.file("p1/Mods/bf1942/Settings/VideoDefault.con");
  t.file("p1/Mods/bf1942/Archives/texture.rfa");
  t.file("p2/Mods/bf1942/Archives/bf1942/levels/El_Alamein_006.rfa");
  t.file("p3/Mods/SWExtra/init.con");
  config.packs = {{.name = "a", .folder = t.root() / "p1"},
                  {.name = "b", .folder = t.root() / "p2", .on = false},
                  {.name = "c", .folder = t.root() / "p3"}};
  text = report(t, config, {});
  EXPECT_TRUE(text.ends_with(ORIGINAL)) << text;
}

}  // namespace
}  // namespace content
