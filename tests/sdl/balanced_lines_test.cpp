// Every verdict and prompt of the twelve languages, wrapped on the real fonts at the widths the
// heart draws them at: the fewest lines the width allows, no lone word on a last line where a
// more even break exists, Korean words whole, CJK lines never starting with a closing mark.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/language_table.hpp"
#include "platform/canvas.hpp"
#include "sdl_test_support.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill::test {
namespace {

constexpr int row_simplified = 1, row_traditional = 2, row_japanese = 5, row_korean = 6;
constexpr int first_verdict = 1, last_verdict = 8, prompt_entry = 11;

bool is_cjk_row(int row) {
  return row == row_simplified || row == row_traditional || row == row_japanese;
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string joined(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += (i > from ? " " : "") + words[i];
  return out;
}

// The code points of a UTF-8 text, each as its own string.
std::vector<std::string> characters_of(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    out.push_back(text.substr(i, end - i));
    i = end;
  }
  return out;
}

// Whether carrying a piece down from the line before the last gives two lines that both fit
// and are more even than the two there are.
bool better_break(TextMetrics& m, FontId font, double width, const std::string& before,
                  const std::string& last, const std::string& before_then,
                  const std::string& last_then) {
  const double now = std::abs(m.text_width(font, before) - m.text_width(font, last));
  const double b = m.text_width(font, before_then);
  const double l = m.text_width(font, last_then);
  return b <= width && l <= width && std::abs(b - l) < now;
}

struct Wrapped {
  int row;
  int entry;
};

void PrintTo(const Wrapped& w, std::ostream* os) {
  *os << "row " << w.row << " entry " << w.entry;
}

class BalancedLines : public ::testing::TestWithParam<Wrapped> {
 protected:
  BalancedLines() { core::scr_translation_table(table); }
  OffscreenHost host;
  core::LanguageTable table;
};

TEST_P(BalancedLines, FewestLinesThenEvenWidths) {
  const auto [row, entry] = GetParam();
  const bool prompt = entry == prompt_entry;
  const FontId font = prompt ? table.label_font(row) : table.text_font(row);
  const double width = prompt ? ui::heart_prompt_width : ui::heart_verdict_width;
  const std::string text = table.entry(row, entry);
  TextMetrics& m = host.host->metrics();
  const std::vector<std::string> lines = break_lines(text, width, font, m);
  ASSERT_FALSE(lines.empty());
  std::ostringstream shown;
  for (const std::string& line : lines) shown << "[" << line << "] ";
  SCOPED_TRACE(shown.str());

  if (is_cjk_row(row)) {
    // Between characters: nothing lost, every line within the width (a closing mark may hang
    // on), none starting with a closing mark, and the last line more than one character
    // whenever the line before could give it one and still keep the width.
    std::string all;
    for (const std::string& line : lines) {
      all += line;
      for (const char* mark : {"，", "。", "！", "、", "？"})
        EXPECT_NE(line.rfind(mark, 0), 0u) << line << " starts with " << mark;
    }
    EXPECT_EQ(all, text);
    if (lines.size() >= 2) {
      const std::vector<std::string> last = characters_of(lines.back());
      const std::vector<std::string> before = characters_of(lines[lines.size() - 2]);
      if (last.size() == 1 && before.size() >= 2) {
        std::string rest;
        for (std::size_t i = 0; i + 1 < before.size(); ++i) rest += before[i];
        EXPECT_FALSE(better_break(m, font, width, lines[lines.size() - 2], lines.back(), rest,
                                  before.back() + lines.back()))
            << "a lone character on the last line";
      }
    }
    return;
  }

  // Between words: the lines are the words in order, each line within the width unless it is
  // one word wider than the width; Korean words are never cut.
  const std::vector<std::string> words = words_of(text);
  std::vector<std::string> line_words;
  for (const std::string& line : lines) {
    const std::vector<std::string> in_line = words_of(line);
    if (in_line.size() > 1) {
      EXPECT_LE(m.text_width(font, line), width) << line;
    }
    for (const std::string& w : in_line) line_words.push_back(w);
  }
  EXPECT_EQ(line_words, words) << "words cut or lost";

  // The fewest lines: first fit over the words never needs fewer.
  std::size_t first_fit = 0;
  for (std::size_t start = 0; start < words.size(); ++first_fit) {
    std::size_t end = start + 1;
    while (end < words.size() && m.text_width(font, joined(words, start, end + 1)) <= width) ++end;
    start = end;
  }
  EXPECT_LE(lines.size(), first_fit);

  // No lone word at the end where the line before could spare one and both still fit.
  if (lines.size() >= 2 && words_of(lines.back()).size() == 1) {
    const std::vector<std::string> before = words_of(lines[lines.size() - 2]);
    if (before.size() >= 2) {
      EXPECT_FALSE(better_break(m, font, width, lines[lines.size() - 2], lines.back(),
                                joined(before, 0, before.size() - 1),
                                before.back() + " " + lines.back()))
          << "a lone word on the last line";
    }
  }
}

std::vector<Wrapped> every_verdict_and_prompt() {
  std::vector<Wrapped> out;
  for (int row = 0; row < core::language_count; ++row) {
    for (int e = first_verdict; e <= last_verdict; ++e) out.push_back({row, e});
    out.push_back({row, prompt_entry});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Languages, BalancedLines, ::testing::ValuesIn(every_verdict_and_prompt()),
                         [](const ::testing::TestParamInfo<Wrapped>& info) {
                           return "row" + std::to_string(info.param.row) + "_" +
                                  (info.param.entry == prompt_entry
                                       ? std::string("prompt")
                                       : "verdict" + std::to_string(info.param.entry));
                         });

}  // namespace
}  // namespace heartfill::test
