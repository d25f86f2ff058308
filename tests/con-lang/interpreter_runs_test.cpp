// Scripts that run and include one another: where run and include look, how arguments and variables pass between
// scripts, the nesting limit and the load budget, and whole scripts in the mixed shapes that mods give them.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "script_fixtures.h"

namespace {

using con_test::MemorySource;
using con_test::RecordingHandler;
using con_test::run_scripts;
using con_test::Transcript;
using Interpreter = con::Interpreter<RecordingHandler>;
using Lines = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;

// The source lists the paths in the order they were asked for, so the whole search can be
// compared. "foo" has no script extension, so each place is tried with ".con" first and then bare.
// Four places, from bf1942/levels/x up to the top, give eight requests after the entry script's
// own. The failure is reported once, at the run line, not once per candidate.
TEST(RunSearch, LooksInTheScriptsFolderThenEachEnclosingOneThenAtTheTop) {
  MemorySource source;
  source.add("bf1942/levels/x/init.con", "run foo");
  Interpreter interpreter(RecordingHandler{}, source);
  interpreter.run_file("bf1942/levels/x/init.con");
  EXPECT_EQ(source.asked,
            (Lines{"bf1942/levels/x/init.con", "bf1942/levels/x/foo.con", "bf1942/levels/x/foo",
                   "bf1942/levels/foo.con", "bf1942/levels/foo", "bf1942/foo.con", "bf1942/foo", "foo.con", "foo"}));
  ASSERT_EQ(interpreter.diagnostics().size(), 1u);
  EXPECT_EQ(con_test::summary(interpreter.diagnostics()[0]), "NotFound bf1942/levels/x/init.con:1 run foo");
}

TEST(RunSearch, StopsAtTheFirstAnswerAndRunsIt) {
  MemorySource source;
  source.add("bf1942/levels/x/init.con", "run foo\na.back");
  source.add("bf1942/foo", "a.in");
  source.add("foo.con", "a.never");
  Interpreter interpreter(RecordingHandler{}, source);
  interpreter.run_file("bf1942/levels/x/init.con");
  // The seven requests are the entry script, two names in x, two in levels and two in bf1942,
  // where the bare "foo" answers. The foo.con at the top, which would hand on a.never, is not
  // asked for.
  EXPECT_EQ(source.asked.back(), "bf1942/foo");
  EXPECT_EQ(source.asked.size(), 7u);
  ASSERT_EQ(interpreter.handler().commands.size(), 2u);
  EXPECT_EQ(interpreter.handler().commands[0].file, "bf1942/foo");
  // "back" follows the found script's own command, so control returns to the line after run.
  EXPECT_EQ(interpreter.handler().commands[1].method, "back");
  EXPECT_TRUE(interpreter.diagnostics().empty());
}

TEST(RunSearch, CandidateNamesFollowTheTarget) {
  // Targets are lowercased and their backslashes become slashes. One ending in .inc or .con is
  // asked for as it stands, while .conf does not count as a script extension and still gets .con
  // first. ".." is resolved against the folder being tried: from a/b it gives a/common/setup, from
  // a it gives common/setup, and at the top there is nothing left to climb out of, so common/setup
  // is asked for a second time.
  struct Case {
    std::string_view statement;
    Lines asked;  // after the entry script itself
  } cases[] = {
      {"include Foo.INC", {"a/b/foo.inc", "a/foo.inc", "foo.inc"}},
      {"run Part.Con", {"a/b/part.con", "a/part.con", "part.con"}},
      {"run a\\b", {"a/b/a/b.con", "a/b/a/b", "a/a/b.con", "a/a/b", "a/b.con", "a/b"}},
      {"run ..\\Common\\Setup",
       {"a/common/setup.con", "a/common/setup", "common/setup.con", "common/setup", "common/setup.con",
        "common/setup"}},
      {"include x.conf", {"a/b/x.conf.con", "a/b/x.conf", "a/x.conf.con", "a/x.conf", "x.conf.con", "x.conf"}},
      {"run \"\" 1", {"a/b/.con", "a/b", "a/.con", "a", ".con", ""}},
  };
  for (const auto& c : cases) {
    MemorySource source;
    source.add("a/b/main.con", std::string(c.statement));
    Interpreter interpreter(RecordingHandler{}, source);
    interpreter.run_file("a/b/main.con");
    // The entry script is asked for first, so skipping one element leaves just the search made by
    // the statement.
    Lines asked(source.asked.begin() + 1, source.asked.end());
    EXPECT_EQ(asked, c.asked) << c.statement;
  }
}

TEST(RunSearch, TheTargetIsNotExpandedButTheArgumentsAre) {
  // a.get yields 5, so v_t is 5 by the second line. If run expanded its target it would find 5.con
  // and hand on a.never; instead the word v_t itself is searched for. As an argument the same word
  // does become 5, while c_k has no value and passes as written.
  Transcript t = run_scripts({{"main.con", "a.get -> v_t\nrun v_t v_t\nrun sub v_t c_k\n"},
                              {"5.con", "a.never"},
                              {"sub.con", "a.sub v_arg1 v_arg2"}},
                             "main.con");
  EXPECT_EQ(t.commands, (Lines{"a.get", "a.sub 5 c_k"}));
  EXPECT_EQ(t.diagnostics, Lines{"NotFound main.con:2 run v_t"});
}

TEST(Arguments, ARunSeesItsOwnArgumentsAndTheConstantsOnly) {
  // sub.con gets x and y as a complete new argument list, so v_arg3 stays a plain word there and
  // does not fall back to the caller's m3. v_own holds 5 in main.con but is unknown in sub.con,
  // whereas c_k is found. After the run v_arg1 is m1 again, and v_r, captured in sub.con, is gone.
  Transcript t = run_scripts({{"main.con", "var v_own\na.get -> v_own\nconst c_k = K\nrun sub x y\na.after v_arg1 v_r"},
                              {"sub.con", "a.sub v_arg1 v_arg2 v_arg3 v_own c_k\na.get -> v_r"}},
                             "main.con", {"m1", "m2", "m3"});
  EXPECT_EQ(t.commands, (Lines{"a.get", "a.sub x y v_arg3 v_own K", "a.get", "a.after m1 v_r"}));
  EXPECT_TRUE(t.diagnostics.empty());
}

TEST(Arguments, ARunWithoutArgumentsPassesItsCallersArgumentsOn) {
  // Passing on is all or nothing. "run sub" hands h1 and h2 down, even through a second run, but
  // "run sub z" replaces the whole list, so v_arg2 is then an unbound word and not h2.
  Transcript t = run_scripts({{"main.con", "a.get -> v_x\nrun sub\nrun sub z"},
                              {"sub.con", "a.sub v_arg1 v_arg2 v_x\nrun deeper"},
                              {"deeper.con", "a.deeper v_arg1 v_arg2"}},
                             "main.con", {"h1", "h2"});
  EXPECT_EQ(t.commands,
            (Lines{"a.get", "a.sub h1 h2 v_x", "a.deeper h1 h2", "a.sub z v_arg2 v_x", "a.deeper z v_arg2"}));
}

TEST(Arguments, AnIncludeBindsItsArgumentsInTheIncludersScopeAndRestoresThem) {
  // Just the names the include binds are restored: v_arg1 goes back to z and v_arg2 to having no
  // value. v_new and v_arg3 were set by part.con but not bound by the include, so their 5 stays in
  // main.con. The second include binds nothing and sees main.con's z.
  Transcript t = run_scripts({{"main.con", "include part a b\na.after v_arg1 v_arg2 v_new v_arg3\ninclude part\n"},
                              {"part.con", "a.part v_arg1 v_arg2\nvar v_new\na.get -> v_new\na.get -> v_arg3"}},
                             "main.con", {"z"});
  EXPECT_EQ(t.commands,
            (Lines{"a.part a b", "a.get", "a.get", "a.after z v_arg2 5 5", "a.part z v_arg2", "a.get", "a.get"}));
  // A value the included script gave to one of the bound names is undone with the binding.
  t = run_scripts({{"main.con", "include part x\na.after v_arg1"}, {"part.con", "a.get -> v_arg1"}}, "main.con");
  // v_arg1 had no value before the include, so restoring it means unbinding it: the word is shown
  // as written, neither x nor 5.
  EXPECT_EQ(t.commands, (Lines{"a.get", "a.after v_arg1"}));
}

TEST(Arguments, ValuesCapturedInARunEndWithIt) {
  // The same script is entered both ways. After run, v_c is still an unknown word in main.con;
  // after include, which shares the includer's scope, it holds 5.
  Transcript t = run_scripts(
      {{"main.con", "run sub\na.show v_c\ninclude sub\na.show v_c"}, {"sub.con", "a.get -> v_c"}}, "main.con");
  EXPECT_EQ(t.commands, (Lines{"a.get", "a.show v_c", "a.get", "a.show 5"}));
}

TEST(Arguments, TheEntryArgumentIsV_arg1) {
  Transcript t = run_scripts({{"mode.con", "if v_arg1 == host\na.host\nendif"}}, "mode.con", {"HOST"});
  EXPECT_EQ(t.commands, Lines{"a.host"});
  EXPECT_TRUE(t.diagnostics.empty());
}

TEST(Nesting, TheSixtyFourthScriptRunsAndTheNextIsRefused) {
  Files files;
  // Seventy scripts exist, so s65.con is there to be found and its refusal comes from the depth
  // limit, not from a failed search.
  for (int i = 1; i <= 70; ++i) {
    files.emplace_back(fmt::format("s{}.con", i), fmt::format("a.in {}\nrun s{}\na.out {}", i, i + 1, i));
  }
  Transcript t = run_scripts(files, "s1.con");
  // Each of the 64 scripts hands on one command going down and one coming back: indexes 0 to 63
  // are a.in 1 to 64, and 64 to 127 are a.out 64 down to 1. The refusal therefore does not stop
  // the callers from finishing.
  ASSERT_EQ(t.commands.size(), 128u);
  EXPECT_EQ(t.commands[63], "a.in 64");
  EXPECT_EQ(t.commands[64], "a.out 64");
  EXPECT_EQ(t.commands[127], "a.out 1");
  EXPECT_EQ(t.diagnostics, Lines{"TooDeep s65.con:0 run depth 64"});
}

TEST(Nesting, AnIncludeCountsTowardsTheDepth) {
  Transcript t = run_scripts({{"main.con", "a.x\ninclude main.con"}}, "main.con");
  EXPECT_EQ(t.commands.size(), 64u);
  EXPECT_EQ(t.diagnostics, Lines{"TooDeep main.con:0 run depth 64"});
}

TEST(Nesting, BlocksNeverSpanFiles) {
  // The endif in part.con cannot close main.con's if, and the false if that part.con leaves open
  // does not skip main.con's a.x. The second if is false, so part.con is not entered again and its
  // diagnostics appear once. The last endif closes that inner if, leaving main.con's first one
  // open.
  Transcript t = run_scripts({{"main.con", "if 1 == 1\ninclude part\na.x\nif 1 == 2\nrun part\na.y\nendif"},
                              {"part.con", "endif\nbad line\nif 1 == 2"}},
                             "main.con");
  EXPECT_EQ(t.commands, Lines{"a.x"});
  EXPECT_EQ(t.diagnostics, (Lines{"Unbalanced part.con:1 endif", "Malformed part.con:2 bad line",
                                  "Unbalanced part.con:0 1 if left open", "Unbalanced main.con:0 1 if left open"}));
}

TEST(Budget, AScriptThatRunsItselfTwiceEndsWithinTheBudgetAndLaterSeriesAreRefused) {
  MemorySource source;
  // With the depth limit alone this would be a full binary tree 64 levels deep, 2^64 - 1 runs, so
  // the budget has to end it.
  source.add("self.con", "a.x\nrun self\nrun self");
  Interpreter interpreter(RecordingHandler{}, source, con::Limits{.budget_bytes = 1 << 20});
  EXPECT_TRUE(interpreter.run_file("self.con"));
  EXPECT_EQ(interpreter.depth(), 0u);
  EXPECT_TRUE(interpreter.spent());
  const size_t first = interpreter.handler().commands.size();
  // More than 64 commands means the work went on past the first descent to the depth limit. An
  // entry costs at least SCRIPT_ENTRY_COST_BYTES and hands on one a.x, which bounds the count from
  // above.
  EXPECT_GT(first, 64u);
  EXPECT_LT(first, (1u << 20) / con::SCRIPT_ENTRY_COST_BYTES);
  // Besides the depth limit's, one diagnostic names the budget, where it ran out.
  const auto& diagnostics = interpreter.diagnostics();
  EXPECT_EQ(std::count_if(diagnostics.begin(), diagnostics.end(),
                          [](const con::Diagnostic& d) { return d.message == "load budget 1048576 bytes"; }),
            1);
  // Being last matters too: the callers still unwinding, with second runs of their own left, add
  // no further diagnostics.
  EXPECT_EQ(diagnostics.back().message, "load budget 1048576 bytes");
  EXPECT_EQ(diagnostics.back().kind, con::DiagnosticKind::TooDeep);
  // The budget is the whole interpreter's, not one series': a later series is refused once it is found.
  const size_t asked = source.asked.size();
  // The result tells whether the script was found, not whether it ran. The one extra request is
  // that lookup.
  EXPECT_TRUE(interpreter.run_file("self.con"));
  EXPECT_EQ(interpreter.handler().commands.size(), first);
  EXPECT_EQ(source.asked.size(), asked + 1);
  EXPECT_EQ(con_test::summary(interpreter.diagnostics().back()), "TooDeep self.con:0 load budget 1048576 bytes");
}

TEST(Budget, AnEntryPointLargerThanTheBudgetDoesNotRun) {
  Transcript t = run_scripts({{"big.con", "a.x\na.y\n"}}, "big.con", {}, con::Limits{.budget_bytes = 4});
  EXPECT_TRUE(t.commands.empty());
  EXPECT_EQ(t.diagnostics, Lines{"TooDeep big.con:0 load budget 4 bytes"});
}

TEST(Budget, EveryAskedPathCountsAgainstIt) {
  // Twenty folders deep, a search for a missing script asks 42 paths of about 50 bytes each.
  std::string folder = "f0";
  for (int i = 1; i < 20; ++i) folder += fmt::format("/f{}", i);
  // This pays for entering main.con but not for the search, whose 42 requests (21 places, two
  // names each) add up to 1748 bytes. If paths were free, the search would finish and report
  // NotFound instead.
  const uint64_t budget = con::SCRIPT_ENTRY_COST_BYTES + 1000;
  Transcript t = run_scripts({{folder + "/main.con", "run missing"}}, folder + "/main.con", {},
                             con::Limits{.budget_bytes = budget});
  EXPECT_EQ(t.diagnostics, Lines{fmt::format("TooDeep {}/main.con:1 load budget {} bytes", folder, budget)});
}

// Each kind of work is charged: the budget is what the work without the charge under test needs, plus half of
// that charge, so each row fails when its charge is left out and passes when it is not.
TEST(Budget, ScriptsExpansionsArgumentsAndCommandsAreCharged) {
  const std::string big(1000, 'x');
  const std::string main_text = "run sub " + big;  // the argument is literal: only binding it costs
  const uint64_t entry = con::SCRIPT_ENTRY_COST_BYTES;
  struct Case {
    std::string_view what;
    Files files;
    uint64_t uncharged;  // the work without the charge under test
    uint64_t charge;     // the charge under test
    Lines commands;      // handed on within the budget
    std::string refused_at;
  };
  const std::string expanding = "const c_a = " + big + "\na.x c_a c_a";
  // The bare numbers in the sums are byte counts of the row's own texts: 7 is the path "sub.con"
  // that run asks for, 4 the script "a.in" or the "rem " before the long text, 16 the two command
  // lines, 15 the two run lines. The entry script's own path is in none of the sums. In the last
  // row the first entry of sub.con is paid for and the second one's bytes are under test, so a
  // script entered twice is charged twice.
  const Case cases[] = {
      {"arguments bound for a sub-script",
       {{"main.con", main_text}, {"sub.con", "a.in"}},
       entry + main_text.size() + 7 + entry + 4 + con::COMMAND_COST_BYTES,
       con::ARGUMENT_COST_BYTES + big.size(),
       {},
       "main.con:1"},
      {"expanded text",
       {{"main.con", expanding}},
       entry + expanding.size() + con::COMMAND_COST_BYTES + 2 * (con::ARGUMENT_COST_BYTES + big.size()),
       2 * big.size(),
       {},
       "main.con:2"},
      {"commands and their arguments (objects placed)",
       {{"main.con", "a.x\na.y 12345678"}},
       entry + 16 + con::COMMAND_COST_BYTES,
       con::COMMAND_COST_BYTES + con::ARGUMENT_COST_BYTES + 8,
       {"a.x"},
       "main.con:2"},
      {"the bytes of every script entered",
       {{"main.con", "run sub\nrun sub"}, {"sub.con", "rem " + big}},
       entry + 15 + 2 * 7 + 2 * entry + 4 + big.size(),
       4 + big.size(),
       {},
       "main.con:2"},
  };
  for (const Case& c : cases) {
    // For the expansion row the charge is 2000, so the budget ends 1000 bytes short of the need,
    // yet leaves 1000 bytes over if expansion cost nothing.
    const uint64_t budget = c.uncharged + c.charge / 2;
    Transcript t = run_scripts(c.files, "main.con", {}, con::Limits{.budget_bytes = budget});
    EXPECT_EQ(t.commands, c.commands) << c.what;
    EXPECT_EQ(t.diagnostics, Lines{fmt::format("TooDeep {} load budget {} bytes", c.refused_at, budget)}) << c.what;
    // With the whole charge affordable, the same scripts run to their end.
    Transcript whole = run_scripts(c.files, "main.con", {}, con::Limits{.budget_bytes = c.uncharged + c.charge});
    EXPECT_TRUE(whole.diagnostics.empty()) << c.what << ": " << (whole.diagnostics.empty() ? "" : whole.diagnostics[0]);
  }
}

TEST(Limits, DiagnosticsBeyondTheirMemoryAreCountedNotKept) {
  MemorySource source;
  std::string script;
  for (int i = 0; i < 100; ++i) script += "bad line\n";
  source.add("main.con", script);
  // A kept diagnostic is measured as its struct plus the bytes of its file name and message, so a
  // limit of ten times this holds exactly ten of the hundred.
  const uint64_t one =
      sizeof(con::Diagnostic) + std::string_view("main.con").size() + std::string_view("bad line").size();
  Interpreter interpreter(RecordingHandler{}, source, con::Limits{.diagnostic_bytes = 10 * one});
  interpreter.run_file("main.con");
  EXPECT_EQ(interpreter.diagnostics().size(), 10u);
  EXPECT_EQ(interpreter.dropped_diagnostics(), 90u);
  // Taking the diagnostics frees their memory, so the next series can keep ten again. The count of
  // dropped ones is not reset and grows from 90 to 180.
  EXPECT_EQ(interpreter.take_diagnostics().size(), 10u);
  interpreter.run_file("main.con");
  EXPECT_EQ(interpreter.diagnostics().size(), 10u);
  EXPECT_EQ(interpreter.dropped_diagnostics(), 180u);
}

TEST(Series, ConstantsAndTheHandlerCarryOverBetweenSeries) {
  MemorySource source;
  source.add("first.con", "const c_mode = GPM_CQ\nvar v_local\na.one");
  source.add("second.con", "a.two c_mode v_local");
  Interpreter interpreter(RecordingHandler{}, source);
  EXPECT_TRUE(interpreter.run_file("first.con"));
  // A missing entry script gives false and a diagnostic but does not disturb the interpreter: the
  // next series still finds c_mode, and the diagnostic is still there afterwards.
  EXPECT_FALSE(interpreter.run_file("third.con"));
  EXPECT_TRUE(interpreter.run_file("Second.CON"));
  ASSERT_EQ(interpreter.handler().commands.size(), 2u);
  EXPECT_EQ(con_test::summary(interpreter.handler().commands[1]), "a.two GPM_CQ v_local");
  EXPECT_EQ(interpreter.lookup_var("C_MODE"), std::optional<std::string_view>("GPM_CQ"));
  EXPECT_EQ(interpreter.lookup_var("v_local"), std::nullopt);
  EXPECT_EQ(con_test::summary(interpreter.diagnostics().at(0)), "NotFound third.con:0 entry point not found");
}

TEST(Series, ExistsAsksTheLoaderForTheNormalisedPath) {
  MemorySource source;
  source.add("bf1942/game/init.con", "");
  // The budget covers one script entry and nothing more, so the run below succeeds only if both
  // exists calls cost nothing.
  Interpreter interpreter(RecordingHandler{}, source, con::Limits{.budget_bytes = con::SCRIPT_ENTRY_COST_BYTES});
  EXPECT_TRUE(interpreter.exists("BF1942\\Game\\Init.con"));
  EXPECT_FALSE(interpreter.exists("bf1942/game/other.con"));
  EXPECT_EQ(source.asked, (Lines{"bf1942/game/init.con", "bf1942/game/other.con"}));
  EXPECT_TRUE(interpreter.diagnostics().empty());
  // An empty script runs (it costs its entry) and reports nothing.
  EXPECT_TRUE(interpreter.run_file("bf1942/game/init.con"));
  EXPECT_TRUE(interpreter.diagnostics().empty());
}

TEST(Series, AScriptThatMayBeMissingIsAskedForOnceAndItsAbsenceIsNoProblem) {
  MemorySource source;
  source.add("here.con", "a.one v_arg1");
  Interpreter interpreter(RecordingHandler{}, source);
  // The present script is asked for once, so there is no separate existence check before the load,
  // and its arguments are bound as in run_file.
  EXPECT_TRUE(interpreter.run_file_if_present("Here.con", {"host"}));
  EXPECT_FALSE(interpreter.run_file_if_present("gone.con"));
  EXPECT_EQ(source.asked, (Lines{"here.con", "gone.con"}));
  ASSERT_EQ(interpreter.handler().commands.size(), 1u);
  EXPECT_EQ(con_test::summary(interpreter.handler().commands[0]), "a.one host");
  EXPECT_TRUE(interpreter.diagnostics().empty());
}

// A level script in the shapes that twenty years of mods give: mixed line endings, Latin-1, tabs, remarks inside
// conditions, quoted arguments, constants, backslash paths, an if without its endif and no final line end.
TEST(ModScripts, LoadWithDiagnosticsAndNothingElse) {
  // The lone \r after "Wooden Crate" ends a line just as \n and \r\n do, or setTeam would become
  // an argument of create. The byte \xA0 is not a blank: it reaches game.x as an argument. The
  // last if has no endif, and "run init" inside it has no arguments, so "host" is passed on at
  // each level.
  const std::string init =
      "rem *** Level init ***\r\n"
      "beginRem\r\n"
      "  Game.old stuff\r\n"
      "endRem\r\n"
      "const c_TEAM = 2\n"
      "\tObjectTemplate.create\tSimpleObject \"Wooden Crate\"\r"
      "ObjectTemplate.setTeam c_team\n"
      "if v_arg1 == host\r\n"
      "   rem if 1 == 2\r\n"
      "   run ..\\Common\\Setup.con \"two words\"\r\n"
      "   Game.setName \"D\xE9j\xE0 vu\" \r\n"
      "endIf\n"
      "\n"
      "if 1 == 1\n"
      "  game.x \xA0\n"
      "Object.create bunker -> v_b\n"
      "  run init";
  const std::string setup = "rem setup\nGame.setup v_arg1 c_team\nendif\ninclude ..\\..\\missing.inc";
  Transcript t = run_scripts({{"bf1942/levels/x/init.con", init}, {"bf1942/levels/common/setup.con", setup}},
                             "BF1942\\Levels\\X\\Init.con", {"host"});
  const Lines once = {"objecttemplate.create SimpleObject Wooden Crate",
                      "objecttemplate.setteam 2",
                      "game.setup two words 2",
                      "game.setname D\xC3\xA9j\xC3\xA0 vu",
                      "game.x \xC2\xA0",
                      "object.create bunker"};
  // The script runs itself (passing its argument on) until the depth limit ends it: the 64th level can run
  // neither setup.con nor itself. Every level then reports the if it left open.
  Lines commands;
  Lines diagnostics;
  for (int level = 1; level <= 64; ++level) {
    for (const std::string& command : once) {
      // At level 64 setup.con would be the 65th script, so its command is missing there. The
      // level's other commands still run, as a refused run does not end its caller.
      if (level < 64 || !command.starts_with("game.setup")) commands.push_back(command);
    }
    if (level < 64) {
      diagnostics.push_back("Unbalanced bf1942/levels/common/setup.con:3 endif");
      diagnostics.push_back("NotFound bf1942/levels/common/setup.con:4 include ..\\..\\missing.inc");
    }
  }
  diagnostics.push_back("TooDeep bf1942/levels/common/setup.con:0 run depth 64");
  diagnostics.push_back("TooDeep bf1942/levels/x/init.con:0 run depth 64");
  // These come after everything else because "run init" is the last line: a level reaches its own
  // end only once the deeper ones have returned.
  for (int level = 0; level < 64; ++level)
    diagnostics.push_back("Unbalanced bf1942/levels/x/init.con:0 1 if left open");
  // The sizes are asserted first because the loops below index the transcript by the expected
  // count.
  ASSERT_EQ(t.commands.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i) EXPECT_EQ(t.commands[i], commands[i]) << i;
  ASSERT_EQ(t.diagnostics.size(), diagnostics.size());
  for (size_t i = 0; i < diagnostics.size(); ++i) EXPECT_EQ(t.diagnostics[i], diagnostics[i]) << i;
}

}  // namespace
