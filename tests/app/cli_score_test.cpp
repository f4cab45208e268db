// The `score` command line: one line of score and verdict, or a usage line and status 2.
#include "app/cli_score.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace heartfill {
namespace {

struct ScoreRun {
  int status;
  std::string out, err;
};

ScoreRun run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = run_score_command(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(ScoreCommand, PrintsTheScoreAndTheVerdictOfTheLanguage) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"score", "ROMEO", "JULIET"}, "56% You are well on your way to a common goal.\n"},
      {{"score", "JULIET", "ROMEO"}, "65% You are well on your way to a common goal.\n"},
      {{"score", "A", "A"}, "2% Forgive yourself and move on the hunt!\n"},
      // Names are taken as given: lower-case "e" counts apart from "E" (ROMEO gives 56).
      {{"score", "romeo", "JULIET"}, "65% You are well on your way to a common goal.\n"},
      {{"score", "ROMEO", "JULIET", "--language", "0"},
       "56% You are well on your way to a common goal.\n"},
      // The option may stand anywhere; after "--" everything is a name.
      {{"score", "--language", "0", "ROMEO", "JULIET"},
       "56% You are well on your way to a common goal.\n"},
      {{"score", "ROMEO", "--language", "0", "JULIET"},
       "56% You are well on your way to a common goal.\n"},
      {{"score", "-", "-A"}, "21% Be ready for breaking and entering.\n"},
      {{"score", "--", "--", "--"}, "4% Forgive yourself and move on the hunt!\n"},
  };
  for (const Case& c : cases) {
    const ScoreRun r = run(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
  // Another language gives the same score with that language's verdict.
  const ScoreRun german = run({"score", "ROMEO", "JULIET", "--language", "4"});
  EXPECT_EQ(german.status, 0);
  EXPECT_EQ(german.out.rfind("56% ", 0), 0u);
  EXPECT_NE(german.out, "56% You are well on your way to a common goal.\n");
}

TEST(ScoreCommand, BadArgumentsPrintUsageAndReturnTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"score"},
      {"score", "ROMEO"},
      {"score", "ROMEO", "JULIET", "extra"},
      {"score", "ROMEO", "JULIET", "--language"},
      {"score", "ROMEO", "JULIET", "--language", "12"},
      {"score", "ROMEO", "JULIET", "--language", "-1"},
      {"score", "ROMEO", "JULIET", "--language", "3.5"},
      {"score", "ROMEO", "JULIET", "--lang", "3"},
      {"score", "ROMEO", "JULIET", "--language", "1", "--language", "2"},
      {"score", "--language", "3", "ROMEO"},
      {"score", "--language", "ROMEO", "JULIET"},
      {"score", "ROMEO", "--lang", "3", "JULIET"},
      {"score", "--", "ROMEO", "JULIET", "--language", "3"},
  };
  for (const auto& args : cases) {
    const ScoreRun r = run(args);
    EXPECT_EQ(r.status, 2) << args.size();
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: heartfill score HIS HER [--language N]"), std::string::npos);
  }
}

// A result that cannot be written is a failure, not a success with nothing printed.
TEST(ScoreCommand, AResultThatCannotBeWrittenFails) {
  std::ostringstream out, err;
  out.setstate(std::ios::badbit);
  EXPECT_EQ(run_score_command({"score", "ROMEO", "JULIET"}, out, err), 1);
  EXPECT_EQ(err.str(), "heartfill score: cannot write the result to standard output\n");
}

}  // namespace
}  // namespace heartfill
