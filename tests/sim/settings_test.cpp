// Server settings over a synthetic game folder (own file, the base mod's fallback, none) and the score script.
#include "sim/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>

#include "base/files.h"
#include "gamemaker/byte_writer.h"
#include "gamemaker/demo_game.h"
#include "gamemaker/game_folder.h"
#include "gamemaker/server_settings.h"
#include "sim/settings_lines.h"
#include "support/test_os.h"

namespace {

namespace fs = std::filesystem;

// Settings text is looked up on disk and then turned into values, and the tests follow that path.
// find_server_settings tries the named mod first, then bf1942, and returns text or nothing;
// apply_server_settings lays that text over a struct the caller passes in. Score scripts differ:
// parse_score_settings takes no starting struct and begins from the defaults, and
// score_settings_path only picks a path by game mode. Tests that need files share this fixture,
// which gives each of them its own scratch root; the pure parsing tests do without it.
class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_os::new_scratch_folder("corvalisk-settings-");
  }
  void TearDown() override {
    // The error_code overload reports a failed removal through ec instead of throwing, so cleanup
    // cannot fail a test that passed.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void write(std::string_view mod, std::string_view text) {
    // A failed ASSERT returns only from this helper, not from the calling test, which goes on and
    // fails at its later checks too.
    ASSERT_TRUE(gamemaker::write_server_settings(root_, mod, text));
  }
  fs::path root_;
};

TEST_F(GameFolder, ModSettingsFallBackToTheBaseMod) {
  write("bf1942", "game.serverKickback 10\n");
  write("dc", "game.serverKickback 20\n");
  // This covers a mod folder that exists but holds no settings; "no_such_mod" below covers a
  // folder that does not exist. Both must end at the base mod's text.
  fs::create_directories(root_ / "Mods" / "xpack1");  // a mod folder without settings

  EXPECT_EQ(sim::find_server_settings(root_, "dc"), "game.serverKickback 20\n");
  EXPECT_EQ(sim::find_server_settings(root_, "xpack1"), "game.serverKickback 10\n");
  EXPECT_EQ(sim::find_server_settings(root_, "no_such_mod"), "game.serverKickback 10\n");
  EXPECT_EQ(sim::find_server_settings(root_, "bf1942"), "game.serverKickback 10\n");
}

TEST_F(GameFolder, FoldersAreFoundWithoutRegardToLetterCase) {
  // The path is spelled out here because the write helper leaves the spelling of the inner folders
  // to gamemaker. On a file system that tells case apart, "bf1942" reaches "MODS/BF1942" only if
  // the lookup compares names without case itself.
  ASSERT_TRUE(gamemaker::write_file(root_ / "MODS" / "BF1942" / "settings" / "serversettings.con",
                                    gamemaker::bytes_of("game.serverKickback 30\n")));
  EXPECT_EQ(sim::find_server_settings(root_, "bf1942"), "game.serverKickback 30\n");
  // There is no folder for this mod in any spelling, so the fallback to the base mod has to ignore
  // case as well.
  EXPECT_EQ(sim::find_server_settings(root_, "Dc"), "game.serverKickback 30\n");
}

TEST_F(GameFolder, NoSettingsAnywhereGivesNone) {
  EXPECT_EQ(sim::find_server_settings(root_, "bf1942"), std::nullopt);
  EXPECT_EQ(sim::find_server_settings(root_, "dc"), std::nullopt);
  // A root that does not exist gives the same empty result as a root without settings, not an
  // error.
  EXPECT_EQ(sim::find_server_settings(root_ / "missing", "dc"), std::nullopt);
}

TEST_F(GameFolder, AnUnreadableCandidateMovesOnToTheNext) {
  write("bf1942", "game.serverKickback 10\n");
  // A folder where the mod's file should be cannot be read as a file.
  fs::create_directories(root_ / "Mods" / "dc" / "Settings" / "ServerSettings.con");
  // A candidate that exists but cannot be read counts as absent; the search must not stop there
  // and return nothing.
  EXPECT_EQ(sim::find_server_settings(root_, "dc"), "game.serverKickback 10\n");
}

TEST_F(GameFolder, BadBytesAreReplacedNotRefused) {
  // The byte E9 opens a three-byte UTF-8 sequence, but a quote follows it, so the sequence is
  // broken. That one byte becomes U+FFFD, written EF BF BD, while the quote and both CRLF line
  // ends stay as they were.
  write("dc", "game.serverName \"caf\xE9\"\r\ngame.serverKickback 30\r\n");
  auto text = sim::find_server_settings(root_, "dc");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "game.serverName \"caf\xEF\xBF\xBD\"\r\ngame.serverKickback 30\r\n");
  // The replaced byte on the first line does not keep the second from being applied: 30 / 100
  // gives 0.3.
  EXPECT_EQ(sim::apply_server_settings({}, *text).kickback, 0.3f);
}

TEST_F(GameFolder, TheDemoGameCarriesTheBaseModsSettings) {
  ASSERT_TRUE(gamemaker::make_demo_game(root_));
  auto text = sim::find_server_settings(root_, "some_mod");
  ASSERT_TRUE(text);
  EXPECT_EQ(sim::apply_server_settings({}, *text), sim::ServerSettings{});
  // The comparison above would also hold for an empty text, since that changes nothing. Finding
  // this key proves that the file really carries entries.
  bool has_delay = false;
  for (const auto& e : sim::parse_settings_lines(*text)) has_delay |= e.key == "servergamestartdelay";
  EXPECT_TRUE(has_delay);
}

TEST(ServerSettings, DefaultsAreTheGamesOwn) {
  sim::ServerSettings s;
  EXPECT_EQ(s.soldier_friendly_fire, 1.0f);
  EXPECT_EQ(s.vehicle_friendly_fire, 1.0f);
  EXPECT_EQ(s.soldier_friendly_fire_on_splash, 1.0f);
  EXPECT_EQ(s.vehicle_friendly_fire_on_splash, 1.0f);
  EXPECT_EQ(s.kickback, 0.0f);
  EXPECT_EQ(s.kickback_on_splash, 0.0f);
  EXPECT_TRUE(s.allow_nose_cam);
  EXPECT_EQ(sim::apply_server_settings(s, ""), s);
}

TEST(ServerSettings, EachKeySetsItsFieldAsAClampedPercentage) {
  using S = sim::ServerSettings;
  // The member pointer names the field a row is about, so one loop can check different fields and
  // also reset the tested one.
  struct Case {
    const char* text;
    float S::*field;
    float want;
  } cases[] = {
      {"game.setServerSoldierFriendlyFire 150", &S::soldier_friendly_fire, 1.0f},
      {"game.serverSoldierFriendlyFire -20", &S::soldier_friendly_fire, 0.0f},
      {"game.serverSoldierFriendlyFire 50", &S::soldier_friendly_fire, 0.5f},
      {"game.serverVehicleFriendlyFire 25", &S::vehicle_friendly_fire, 0.25f},
      {"game.serverSoldierFriendlyFireOnSplash 10", &S::soldier_friendly_fire_on_splash, 0.1f},
      {"game.serverVehicleFriendlyFireOnSplash 0", &S::vehicle_friendly_fire_on_splash, 0.0f},
      {"GAME.SERVERKICKBACK 40", &S::kickback, 0.4f},
      {"game.setServerKickback 40", &S::kickback, 0.4f},
      {"game.serverKickback 40", &S::kickback, 0.4f},
      {"game.serverKickback \"25\"", &S::kickback, 0.25f},
      {"game.serverKickback 2.5e1", &S::kickback, 0.25f},
      {"game.serverKickback +75", &S::kickback, 0.75f},
      {"game.serverKickbackOnSplash 100", &S::kickback_on_splash, 1.0f},
      {"game.serverKickback inf", &S::kickback, 1.0f},
      {"game.serverKickback -Infinity", &S::kickback, 0.0f},
      {"game.serverKickback 1e39", &S::kickback, 1.0f},
      // Values that are no number leave the field alone.
      {"game.serverKickback nan", &S::kickback, 0.0f},
      {"game.serverSoldierFriendlyFire NaN", &S::soldier_friendly_fire, 1.0f},
      {"game.serverKickback forty", &S::kickback, 0.0f},
      {"game.serverKickback 40%", &S::kickback, 0.0f},
      {"game.serverKickback", &S::kickback, 0.0f},
      {"game.serverKickback \" 40\"", &S::kickback, 0.0f},
      {"game.serverKickback 40 50", &S::kickback, 0.0f},
      // Lines that are not settings, or keys that are not these, set nothing.
      {"rem game.serverKickback 40", &S::kickback, 0.0f},
      {"serverKickback 40", &S::kickback, 0.0f},
      {"game.serverKickBackX 40", &S::kickback, 0.0f},
  };
  for (const Case& c : cases) {
    S s = sim::apply_server_settings(S{}, c.text);
    // The floats are compared exactly: 40 divided by 100 rounds to the same float as the literal
    // 0.4f, whereas multiplying by 0.01f could miss it by a bit. Out-of-range numbers, infinities
    // and 1e39, which is too large for a float, end at 0 or 1.
    EXPECT_EQ(s.*c.field, c.want) << c.text;
    S others = s;
    // Putting the tested field back to its default must give a wholly default struct, which shows
    // that the line touched nothing else.
    others.*c.field = S{}.*c.field;
    EXPECT_EQ(others, S{}) << c.text << ": no other field changes";
  }
}

TEST(ServerSettings, NoseCamIsAllowedUnlessTheNumberIsZero) {
  struct Case {
    const char* text;
    // Starting from both values separates "set to true" from "left alone": 0.5 gives true from
    // either start, while the word "true" is no number and leaves each start as it was.
    bool from_true;
    bool from_false;
  } cases[] = {
      {"game.serverAllowNoseCam 0", false, false},
      {"game.serverAllowNoseCam -0.0", false, false},
      {"game.serverAllowNoseCam 1", true, true},
      {"game.setServerAllowNoseCam 0.5", true, true},
      {"game.serverAllowNoseCam -3", true, true},
      {"game.serverAllowNoseCam true", true, false},
      {"game.serverAllowNoseCam nan", true, false},
      {"game.serverAllowNoseCam", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sim::apply_server_settings({.allow_nose_cam = true}, c.text).allow_nose_cam, c.from_true) << c.text;
    EXPECT_EQ(sim::apply_server_settings({.allow_nose_cam = false}, c.text).allow_nose_cam, c.from_false) << c.text;
  }
}

TEST(ServerSettings, TheLastLineWinsAndUnsetFieldsKeepTheirValues) {
  // The starting values differ from the defaults, so a field that was reset instead of kept would
  // show.
  sim::ServerSettings current{.soldier_friendly_fire = 0.2f, .kickback = 0.9f, .allow_nose_cam = false};
  auto s = sim::apply_server_settings(current,
                                      "game.serverKickback 10\r\n"
                                      "game.serverKickback 30\r\n"
                                      "game.serverKickback oops\r\n"
                                      "game.serverVehicleFriendlyFire 60\r\n");
  // Kickback goes from 0.9 to 0.1 and then 0.3; "oops" is no number, so the last valid line wins,
  // not simply the last line.
  EXPECT_EQ(s.kickback, 0.3f);
  EXPECT_EQ(s.vehicle_friendly_fire, 0.6f);
  EXPECT_EQ(s.soldier_friendly_fire, 0.2f);
  EXPECT_FALSE(s.allow_nose_cam);
}

TEST(ScoreSettings, DefaultsAreTheGamesOwn) {
  sim::ScoreManagerSettings s = sim::parse_score_settings("");
  EXPECT_EQ(s, sim::ScoreManagerSettings{});
  EXPECT_EQ(s.death, -1);
  EXPECT_EQ(s.kill, 3);
  EXPECT_EQ(s.team_kill, -3);
  EXPECT_EQ(s.capture, 20);
  EXPECT_EQ(s.attack, 5);
  EXPECT_EQ(s.defence, 5);
  EXPECT_EQ(s.objective, 5);
  EXPECT_EQ(s.objective_team_kill, -15);
}

TEST(ScoreSettings, EachEventLineSetsItsFieldAndBadLinesNothing) {
  using S = sim::ScoreManagerSettings;
  // Numbers here are whole and must fit 32 bits: 2147483647 is taken, but 2147483648 is skipped,
  // not clamped as the percentages are. Words after the number are ignored, whereas
  // "game.serverKickback 40 50" sets nothing. The lowest value is written as -2147483647 - 1
  // because 2147483648 does not fit an int before the minus applies.
  struct Case {
    const char* text;
    int32_t S::*field;
    int32_t want;
  } cases[] = {
      {"ScoreManager.kill 2", &S::kill, 2},
      {"scoremanager.objectiveTK -10", &S::objective_team_kill, -10},
      {"scoreManager.death -2", &S::death, -2},
      {"scoreManager.tk -5", &S::team_kill, -5},
      {"scoreManager.capture +25", &S::capture, 25},
      {"scoreManager.attack 7 ignored words", &S::attack, 7},
      {"  scoreManager.defence\t\t8  ", &S::defence, 8},
      {"scoreManager.objective 2147483647", &S::objective, 2147483647},
      {"scoreManager.kill -2147483648", &S::kill, -2147483647 - 1},
      {"scoreManager.kill 1\r\nscoreManager.kill 4\r\n", &S::kill, 4},
      // Skipped lines.
      {"ScoreManager.kill", &S::kill, 3},
      {"ScoreManager.kill +", &S::kill, 3},
      {"ScoreManager.kill 2.5", &S::kill, 3},
      {"ScoreManager.kill 2147483648", &S::kill, 3},
      {"ScoreManager.kill x2", &S::kill, 3},
      {"scoremanager. 2", &S::kill, 3},
      {"scoremanager.setKill 2", &S::kill, 3},
      {"game.scoremanager.kill 2", &S::kill, 3},
      {"rem scoremanager.kill 2", &S::kill, 3},
      {"scoremanager.kills 2", &S::kill, 3},
  };
  for (const Case& c : cases) {
    S s = sim::parse_score_settings(c.text);
    EXPECT_EQ(s.*c.field, c.want) << c.text;
    S others = s;
    // In the skipped rows the wanted value is the default 3, so this comparison also proves that
    // the bad line changed no other score.
    others.*c.field = S{}.*c.field;
    EXPECT_EQ(others, S{}) << c.text << ": no other field changes";
  }
}

TEST(ScoreSettings, ScriptByGameMode) {
  EXPECT_EQ(sim::score_settings_path("GPM_CTF"), "Bf1942/Game/ScoreManagerSettingsCTF.con");
  EXPECT_EQ(sim::score_settings_path("GPM_TDM"), "Bf1942/Game/ScoreManagerSettingsTDM.con");
  // Modes without a script of their own share the plain one; only CTF and TDM add a suffix.
  for (const char* mode : {"GPM_CQ", "GPM_OBJECTIVEMODE", "GPM_COOP"}) {
    EXPECT_EQ(sim::score_settings_path(mode), "Bf1942/Game/ScoreManagerSettings.con") << mode;
  }
}

}  // namespace
