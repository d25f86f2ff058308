// Settings lines: which lines give entries, how keys lose "game." and one "set", how values lose blanks and
// quotes, and how line ends split the text.
#include "sim/settings_lines.h"

#include <gtest/gtest.h>

namespace {

using sim::SettingEntry;

// Fixed inputs are checked at three levels: one line through parse_settings_line, a whole text
// through parse_settings_lines, and the bare splitting through script_lines. A key comes out with
// its ASCII letters lowered while a value keeps its case, so "Ä" stays as it is in a key. An empty
// key or value still counts as an entry; a line that is no setting gives none. A whole text yields
// its entries in line order, repeats included.
TEST(SettingsLines, EachLineGivesItsEntryOrNone) {
  struct Case {
    const char* line;
    std::optional<SettingEntry> entry;
  } cases[] = {
      {"game.setServerName \"My Server\"", SettingEntry{"servername", "My Server"}},
      {"GAME.SETMAXPLAYERS 32", SettingEntry{"maxplayers", "32"}},
      {"game.setMapName El_Alamein", SettingEntry{"mapname", "El_Alamein"}},
      {"game.serverPassword secret", SettingEntry{"serverpassword", "secret"}},
      {"game.setsetfoo 1", SettingEntry{"setfoo", "1"}},
      {"game.set 1", SettingEntry{"", "1"}},
      {"game.se 1", SettingEntry{"se", "1"}},
      {"Game.ServerKickback 40", SettingEntry{"serverkickback", "40"}},
      {"game.setTicketRatio", SettingEntry{"ticketratio", ""}},
      {"game.setTicketRatio     ", SettingEntry{"ticketratio", ""}},
      {"   game.setServerPort 14567  ", SettingEntry{"serverport", "14567"}},
      {"game.setServerKickback\t40", SettingEntry{"serverkickback", "40"}},
      {"game.setServerName   two  spaces  ", SettingEntry{"servername", "two  spaces"}},
      {"game.setServerName \"\"a\"b\"\"", SettingEntry{"servername", "a\"b"}},
      {"game.setServerName \" padded \"", SettingEntry{"servername", " padded "}},
      {"game.setServerName \"\"\"\"", SettingEntry{"servername", ""}},
      {"game.setServerName Mixed\tCase", SettingEntry{"servername", "Mixed\tCase"}},
      {"game.setNäme X", SettingEntry{"näme", "X"}},
      {"game.ÄBC 1", SettingEntry{"Äbc", "1"}},
      {"game.setServerName\u00A0Nbsp", SettingEntry{"servername", "Nbsp"}},
      {"game.setServerName\u3000Ideographic", SettingEntry{"servername", "Ideographic"}},
      {"rem game.setServerName x", std::nullopt},
      {"", std::nullopt},
      {"    ", std::nullopt},
      {"  objectTemplate.create Kit x", std::nullopt},
      {"gamex.setFoo 1", std::nullopt},
      {"game", std::nullopt},
      {"\"game.setFoo\" 1", std::nullopt},
  };
  // Comparing optionals keeps "no entry" apart from an entry with empty parts: "game.set 1" must
  // give an empty key with value "1", while an empty line must give nullopt. Only one "set" comes
  // off, so "game.setsetfoo" leaves "setfoo".
  for (const Case& c : cases) EXPECT_EQ(sim::parse_settings_line(c.line), c.entry) << c.line;
}

TEST(SettingsLines, LinesFollowTheTextAndBothLineEndsGiveTheSameEntries) {
  // Five lines but three entries, as the comment and the blank line add none. This text ends
  // without a line feed and the other ends with one, so the last line has to count either way.
  std::string lf = "rem settings\ngame.setServerName \"A\"\n\ngame.setMaxPlayers 16\ngame.setMaxPlayers 32";
  std::string crlf = "rem settings\r\ngame.setServerName \"A\"\r\n\r\ngame.setMaxPlayers 16\r\ngame.setMaxPlayers 32\r\n";
  // Both maxplayers lines stay, in order. Which of them wins is left to the code that applies the
  // entries.
  std::vector<SettingEntry> want = {{"servername", "A"}, {"maxplayers", "16"}, {"maxplayers", "32"}};
  EXPECT_EQ(sim::parse_settings_lines(lf), want);
  EXPECT_EQ(sim::parse_settings_lines(crlf), want);
  EXPECT_EQ(sim::parse_settings_lines(""), std::vector<SettingEntry>{});
  EXPECT_EQ(sim::parse_settings_lines("rem nothing\n\n"), std::vector<SettingEntry>{});
  // A value never keeps a carriage return, even one that ends the last line or stands alone before a quote.
  EXPECT_EQ(sim::parse_settings_lines("game.setA \"x\"\r"), (std::vector<SettingEntry>{{"a", "x"}}));
}

TEST(SettingsLines, ScriptLinesSplitAtLineFeeds) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(sim::script_lines(""), Lines{});
  EXPECT_EQ(sim::script_lines("a"), Lines{"a"});
  EXPECT_EQ(sim::script_lines("a\n"), Lines{"a"});
  // A line feed ends a line instead of separating two, so one feed after "a" adds nothing and a
  // second adds an empty line. The extra parentheses keep the comma in the braces from splitting
  // the macro's arguments.
  EXPECT_EQ(sim::script_lines("a\n\n"), (Lines{"a", ""}));
  // Only a carriage return directly before the line feed is dropped; the one between b and c stays
  // in the line.
  EXPECT_EQ(sim::script_lines("a\r\nb\rc\r\n"), (Lines{"a", "b\rc"}));
  EXPECT_EQ(sim::script_lines("\r\n"), Lines{""});
}

}  // namespace
