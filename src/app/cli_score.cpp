/*
 * Scores two names from the command line and prints one line with the score and its verdict.
 * run_score_command first sorts the arguments into names and the language, then checks the number
 * of names, and only then builds the language table and scores. A bad argument goes through usage,
 * which prints the problem with the usage line and gives status 2.
 */
#include "app/cli_score.hpp"

#include <memory>
#include <optional>

#include "core/language_table.hpp"
#include "core/love_score.hpp"
#include "core/number_text.hpp"

namespace heartfill {

namespace {

constexpr const char* usage_line = "usage: heartfill score HIS HER [--language N]";

// The language of `--language N`: decimal digits spelling 0 to 11, or nothing.
std::optional<int> parse_language(const std::string& text) {
  const std::optional<std::uint64_t> n = core::text_to_count(text);
  // The bound is checked before the cast to int, so a huge number cannot wrap into the range.
  if (!n || *n >= static_cast<std::uint64_t>(core::language_count)) {
    return std::nullopt;
  }
  return static_cast<int>(*n);
}

int usage(std::ostream& err, const std::string& problem) {
  err << "heartfill score: " << problem << "\n" << usage_line << "\n";
  return 2;
}

}  // namespace

int run_score_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty() || args[0] != "score") {
    return usage(err, "not a score command");
  }
  // `--language N` may stand anywhere; after "--" every argument is a name.
  std::vector<std::string> names;
  std::optional<int> language;
  bool options_end = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // One dash is not enough to make an option: -x is taken as a name.
    if (options_end || !args[i].starts_with("--")) {
      names.push_back(args[i]);
    } else if (args[i] == "--") {
      options_end = true;
    } else if (args[i] == "--language") {
      if (language) {
        return usage(err, "--language is given twice");
      }
      if (i + 1 >= args.size()) {
        return usage(err, "--language needs a number");
      }
      const std::optional<int> n = parse_language(args[i + 1]);
      if (!n) {
        return usage(
            err, "the language must be a whole number from 0 to 11, not \"" + args[i + 1] + "\"");
      }
      language = n;
      ++i;
    } else {
      return usage(err, "unknown option \"" + args[i] + "\"");
    }
  }
  if (names.size() < 2) {
    return usage(err, "two names are needed");
  }
  if (names.size() > 2) {
    // Names the first one too many: score A B C reports C.
    return usage(err, "unexpected argument \"" + names[2] + "\"");
  }

  // On the heap: clang 14 crashes constant-evaluating a LanguageTable held in a local variable.
  const auto table = std::make_unique<core::LanguageTable>();
  core::scr_translation_table(*table);
  const std::int64_t score = core::love_score(names[0], names[1]);
  out << score << "% " << core::scr_text(*table, language.value_or(0), static_cast<double>(score))
      << "\n";
  // Output may sit in a buffer, so the stream is flushed before its state is tested; otherwise a
  // failed write could go unnoticed and the status would be 0.
  out.flush();
  if (!out) {
    err << "heartfill score: cannot write the result to standard output\n";
    return 1;
  }
  return 0;
}

}  // namespace heartfill
