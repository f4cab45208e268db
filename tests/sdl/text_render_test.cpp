// Text on the real fonts: Hindi shaped by its script, CJK wrapped by Unicode line breaking,
// measuring that agrees with the rendered pixels, and the cache of rendered lines.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "core/language_table.hpp"
#include "platform/canvas.hpp"
#include "platform/sdl/font_table.hpp"
#include "platform/sdl/sdl_fonts.hpp"
#include "sdl_test_support.hpp"

namespace heartfill::test {
namespace {

constexpr FontId hindi_text_font = 11;
constexpr FontId simplified_text_font = 8;

class TextRender : public ::testing::Test {
 protected:
  TextRender() {
    core::scr_translation_table(table);
    host.host->use_sprites(sprites);
    list.transform.view = Rect{0, 0, 800, 600};
    list.transform.port = Rect{0, 0, 800, 600};
    list.transform.surface = Size{800, 600};
  }

  // Draws on white: what `fill` puts in the canvas, in black.
  SurfacePixels draw(const std::function<void(Canvas&)>& fill) {
    list.commands.clear();
    Canvas c(list, sprites, host.host->metrics());
    c.rect(0, 0, 800, 600, c_white, 1);
    c.set_colour(c_black);
    fill(c);
    host.host->present(list);
    return host.host->pixels().value();
  }

  // The columns that hold ink (a pixel darker than mid grey) in rows [y0, y1).
  static std::pair<int, int> ink_columns(const SurfacePixels& p, int y0, int y1) {
    int lo = p.width, hi = -1;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < p.width; ++x)
        if (green_of(p.at(x, y)) < 128) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    return {lo, hi};
  }

  OffscreenHost host;
  SpriteTable sprites;
  DrawList list;
  core::LanguageTable table;
};

// What the warm-up shows each font before the main screen: a language's own letters in the
// fonts it is set in, each once, besides the Latin ones every font gets; none of another
// script's.
TEST(WarmUpSamples, EachFontHoldsTheLettersOfItsLanguagesOnce) {
  const std::array<std::string, font_count> samples = sdl::warm_up_samples();
  auto count = [&](FontId id, std::string_view letter) {
    const std::string& s = samples.at(static_cast<std::size_t>(id));
    int n = 0;
    for (std::size_t at = s.find(letter); at != std::string::npos; at = s.find(letter, at + 1)) ++n;
    return n;
  };
  constexpr FontId latin_text_font = 6, hindi_label_font = 5;
  for (const FontId id : {hindi_label_font, hindi_text_font})
    for (const std::string_view letter : {"ह", "ि", "न", "्", "द", "ी"})
      EXPECT_EQ(count(id, letter), 1) << "font " << id << " " << letter;
  for (const std::string_view letter : {"ç", "р", "у", "с"})
    EXPECT_EQ(count(latin_text_font, letter), 1) << letter;
  for (const FontId id : {latin_text_font, simplified_text_font})
    EXPECT_EQ(count(id, "ह"), 0) << "font " << id;
  for (FontId id = 0; id < font_count; ++id) EXPECT_EQ(count(id, "xyz 0123456789 %"), 1);
}

// The fonts opened ahead of the main screen: the Latin label and text fonts, which most
// languages (Latin and Cyrillic) set their texts in; no CJK, Devanagari or button font.
TEST(MostUsedFonts, AreTheLatinLabelAndTextFonts) {
  EXPECT_EQ(sdl::most_used_fonts(), (std::vector<FontId>{0, 6}));
}

// A font opened ahead measures every text as one opened by its first measuring does, and an id
// with no font opens nothing.
TEST(OpenAhead, MeasuresAsAFontOpenedOnFirstUse) {
  sdl::FontTable table;
  ASSERT_EQ(sdl::load_font_table(std::string(HEARTFILL_ASSETS) + "/fonts.txt", table),
            std::nullopt);
  sdl::SdlFonts ahead(table, true, {}), plain(table, true, {});
  constexpr FontId latin_label = 0, latin_text = 6;
  EXPECT_TRUE(ahead.open_ahead(latin_label));
  EXPECT_TRUE(ahead.open_ahead(latin_text));
  EXPECT_TRUE(ahead.open_ahead(hindi_text_font));
  EXPECT_FALSE(ahead.open_ahead(font_count));
  EXPECT_FALSE(ahead.open_ahead(-1));
  for (const FontId id : {latin_label, latin_text, hindi_text_font})
    for (const char* text : {"His name", "TYPE BOTH NAMES", "A", "Ünïcödé Кириллица", "हिन्दी"})
      EXPECT_EQ(ahead.text_width(id, text), plain.text_width(id, text)) << id << " " << text;
}

TEST_F(TextRender, HindiShapedByItsScriptIsNarrowerThanUnshaped) {
  // Without the script the shaper leaves the conjunct and the vowel sign as separate glyphs.
  OffscreenHost unshaped(HEARTFILL_ASSETS, false);
  const std::string hindi = "हिन्दी";
  const double shaped_w = host.host->metrics().text_width(hindi_text_font, hindi);
  const double plain_w = unshaped.host->metrics().text_width(hindi_text_font, hindi);
  EXPECT_GT(shaped_w, 0);
  EXPECT_LT(shaped_w, plain_w);
  // Latin text takes no script rules: the same width either way.
  EXPECT_EQ(host.host->metrics().text_width(hindi_text_font, "Hindi"),
            unshaped.host->metrics().text_width(hindi_text_font, "Hindi"));
}

TEST_F(TextRender, MeasuredWidthMatchesTheRenderedInk) {
  // Centred on x = 400 by the measured width, the ink of a symmetric word is centred too; a
  // measure from another size or font would shift or spill it.
  for (FontId font : {0, 6, 12, 13}) {
    const std::string word = "HOH";
    const double w = host.host->metrics().text_width(font, word);
    const SurfacePixels p = draw([&](Canvas& c) {
      c.set_font(font);
      c.set_halign(HAlign::center);
      c.text(400, 100, word);
    });
    const auto [lo, hi] =
        ink_columns(p, 100, 100 + static_cast<int>(host.host->metrics().line_height(font)));
    ASSERT_LE(lo, hi) << "font " << font << " drew nothing";
    EXPECT_GE(lo, 400 - w / 2 - 1) << "font " << font;
    EXPECT_LE(hi, 400 + w / 2 + 1) << "font " << font;
    const double left_gap = lo - (400 - w / 2);
    const double right_gap = (400 + w / 2) - (hi + 1);
    EXPECT_NEAR(left_gap, right_gap, 2) << "font " << font;
  }
}

// Text drawn under a clip shows only inside it, a scaled line included; the clip ends with the
// command, so what follows draws whole.
TEST_F(TextRender, AClippedLineShowsOnlyInsideItsClip) {
  const std::string word = "HHHHHHHHHHHHHHHHHHHH";
  const SurfacePixels p = draw([&](Canvas& c) {
    c.set_font(6);
    c.set_clip(Rect{300, 0, 100, 600});
    c.text_transformed(200, 100, word, 0.8, 0.8, 0);
    c.clear_clip();
    c.text(200, 300, word);
  });
  const auto [lo, hi] = ink_columns(p, 100, 140);
  EXPECT_GE(lo, 300);
  EXPECT_LT(hi, 400);
  EXPECT_LE(lo, 302) << "the ink reaches the clip's left edge";
  EXPECT_GE(hi, 397) << "and its right edge";
  const auto [after_lo, after_hi] = ink_columns(p, 300, 340);
  EXPECT_LT(after_lo, 210);
  EXPECT_GT(after_hi, 420);
}

TEST_F(TextRender, ChineseVerdictsWrapWithin600AndNoLineStartsWithAStop) {
  TextMetrics& m = host.host->metrics();
  const double glyph = m.text_width(simplified_text_font, "的");
  ASSERT_GT(glyph, 0);
  // A run of ideographs that just fills 600 units, then a comma: breaking before the comma
  // would fit one more ideograph on the first line, but a line may not start with "，".
  const int fit = static_cast<int>(600 / glyph);
  std::string tight;
  for (int i = 0; i < fit; ++i) tight += "的";
  tight += "，继续去狩猎吧！你还是去购物吧。";
  // Every verdict of the two Chinese rows and the Japanese row, and all of them run together.
  std::vector<std::pair<std::string, FontId>> texts = {{tight, simplified_text_font}};
  std::string all;
  for (int row : {1, 2, 5}) {
    for (int e = 1; e <= 8; ++e) {
      texts.emplace_back(table.entry(row, e), table.text_font(row));
      if (row == 1) all += table.entry(row, e);
    }
  }
  texts.emplace_back(all, simplified_text_font);
  for (const auto& [text, font] : texts) {
    const auto lines = break_lines(text, 600, font, m);
    for (const std::string& line : lines) {
      EXPECT_LE(m.text_width(font, line), 600) << line;
      EXPECT_NE(line.rfind("。", 0), 0u) << "line starts with a full stop: " << line;
      EXPECT_NE(line.rfind("，", 0), 0u) << "line starts with a comma: " << line;
    }
  }
  const auto tight_lines = break_lines(tight, 600, simplified_text_font, m);
  ASSERT_GE(tight_lines.size(), 2u);
  EXPECT_EQ(tight_lines[1].rfind("的，", 0), 0u) << tight_lines[1];
  EXPECT_GE(break_lines(all, 600, simplified_text_font, m).size(), 4u);

  // Drawn as the heart draws its verdict, the ink stays in the 600 units of its column.
  const SurfacePixels p = draw([&](Canvas& c) {
    c.set_font(simplified_text_font);
    c.text_ext(100, 50, all, 50, 600);
  });
  const auto [lo, hi] = ink_columns(p, 0, 600);
  EXPECT_GE(lo, 100);
  EXPECT_LE(hi, 700);
  EXPECT_GT(hi, 600);  // the lines are full, not cut short
}

TEST_F(TextRender, ALineIsRenderedOnceWhileItStaysTheSame) {
  auto frame = [&](const std::string& text, Colour colour) {
    draw([&](Canvas& c) {
      c.set_font(6);
      c.set_colour(colour);
      c.text(50, 50, text);
      c.set_colour(c_black);
      c.text(50, 150, "Her name");
    });
  };
  frame("ROMEO", c_black);
  const std::uint64_t first = host.host->text_renders();
  EXPECT_EQ(first, 2u);
  frame("ROMEO", c_black);
  frame("ROMEO", c_black);
  EXPECT_EQ(host.host->text_renders(), first);
  frame("ROMEOS", c_black);  // a changed line is rendered anew, the other is not
  EXPECT_EQ(host.host->text_renders(), first + 1);
  frame("ROMEOS", c_red);  // the colour is part of the key
  EXPECT_EQ(host.host->text_renders(), first + 2);
}

// The idle prompt is drawn unscaled in lines no wider than the heart's prompt column (100), and
// Korean lines break only at blanks unless a word alone is wider than the line. So each word of
// the Korean prompt must fit the column in the Korean label font, or the prompt reads with a
// word cut in two. (Latin and Cyrillic words are never cut: a long one runs wider than the
// column, inside the heart; Chinese and Japanese break between any two characters.)
TEST_F(TextRender, EachWordOfTheKoreanPromptFitsThePromptColumn) {
  constexpr int row_korean = 6;
  constexpr double prompt_column = 100;
  const std::string prompt = table.entry(row_korean, core::e_prompt);
  const FontId font = static_cast<FontId>(table.label_font(row_korean));
  std::istringstream words(prompt);
  int count = 0;
  for (std::string word; words >> word; ++count)
    EXPECT_LE(host.host->metrics().text_width(font, word), prompt_column) << word;
  EXPECT_GE(count, 2) << prompt;
}

}  // namespace
}  // namespace heartfill::test
