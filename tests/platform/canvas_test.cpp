// Drawing commands, measuring and line breaking.
#include <gtest/gtest.h>

#include "core/translations.hpp"
#include "runtime_fixture.hpp"

namespace heartfill::testing {
namespace {

using ::testing::ElementsAre;

struct Lines {
  FixedMetrics metrics;  // 10 units a code point
  std::vector<std::string> operator()(const std::string& text, double width) {
    return break_lines(text, width, 0, metrics);
  }
};

TEST(LineBreaking, LatinBreaksAtBlanks) {
  Lines lines;
  EXPECT_THAT(lines("Love that survives all", 100), ElementsAre("Love that", "survives", "all"));
  EXPECT_THAT(lines("Love that survives all", 1000), ElementsAre("Love that survives all"));
  // A word wider than the limit stays whole on its own line.
  EXPECT_THAT(lines("Unbreakable word", 50), ElementsAre("Unbreakable", "word"));
  EXPECT_THAT(lines("one\ntwo three", 1000), ElementsAre("one", "two three"));
  EXPECT_THAT(lines("", 100), ElementsAre(""));
}

// A line as wide as the limit still fits; one unit less and it breaks.
TEST(LineBreaking, ALineExactlyAtTheWidthFitsOneUnitOverBreaks) {
  Lines lines;
  // "Love that" is nine code points: 90 units.
  EXPECT_THAT(lines("Love that", 90), ElementsAre("Love that"));
  EXPECT_THAT(lines("Love that", 89), ElementsAre("Love", "that"));
  // The same at the end of a longer text: "survives all" is 120 units.
  EXPECT_THAT(lines("Love that survives all", 120), ElementsAre("Love that", "survives all"));
  EXPECT_THAT(lines("Love that survives all", 119), ElementsAre("Love that", "survives", "all"));
}

// The fewest lines the width allows, then the most even widths: a word is carried down rather
// than left alone on the last line, and the lines' count never grows.
TEST(LineBreaking, WrappedLinesAreBalanced) {
  Lines lines;
  // First fit would leave "all" alone: "Love that survives" (180) / "all".
  EXPECT_THAT(lines("Love that survives all", 200), ElementsAre("Love that", "survives all"));
  // Three lines stay three; the last takes two words, not one.
  EXPECT_THAT(lines("aa bb cc dd ee ff gg", 80), ElementsAre("aa bb", "cc dd", "ee ff gg"));
  // A Hindi verdict whose last word would stand alone: "हो।" (3 code points) joins the line
  // before, and the count stays two.
  EXPECT_THAT(lines("तुम दोनों एक साझा मंज़िल की ओर सही राह पर हो।", 420),
              ElementsAre("तुम दोनों एक साझा मंज़िल", "की ओर सही राह पर हो।"));
  // Of two lines equally even, the later one is the longer.
  EXPECT_THAT(lines("a Unbreakable b", 130), ElementsAre("a", "Unbreakable b"));
  // A word wider than the line keeps the first fit's lines.
  EXPECT_THAT(lines("a Unbreakable b", 100), ElementsAre("a", "Unbreakable", "b"));
  // One line stays one line; an explicit line break is kept, each paragraph balanced alone.
  EXPECT_THAT(lines("short", 200), ElementsAre("short"));
  // 70 and 50 are more even than 30 and 90; 40 and 80 than 90 and 30.
  EXPECT_THAT(lines("one two three\nfour five six", 110),
              ElementsAre("one two", "three", "four", "five six"));
}

// Notes every text it measures; widths as FixedMetrics's (10 units a code point).
struct NotingMetrics : TextMetrics {
  FixedMetrics fixed;
  std::vector<std::string> measured;
  double text_width(FontId font, std::string_view text) override {
    measured.emplace_back(text);
    return fixed.text_width(font, text);
  }
  double line_height(FontId font) override { return fixed.line_height(font); }
};

// Set in two lines, a paragraph is measured in its first lines, its last lines and its words,
// never in a piece from its middle, which no setting in two lines can hold (each measurement
// shapes its text afresh: 0.1-0.4 ms for a line of Devanagari in a browser).
TEST(LineBreaking, TwoBalancedLinesMeasureNoPieceFromTheMiddle) {
  const std::string verdict = "तुम दोनों एक साझा मंज़िल की ओर सही राह पर हो।";
  NotingMetrics metrics;
  EXPECT_THAT(break_lines(verdict, 420, 0, metrics),
              ElementsAre("तुम दोनों एक साझा मंज़िल", "की ओर सही राह पर हो।"));
  for (const std::string& piece : metrics.measured) {
    const bool first = verdict.compare(0, piece.size(), piece) == 0;
    const bool last = piece.size() <= verdict.size() &&
                      verdict.compare(verdict.size() - piece.size(), piece.size(), piece) == 0;
    const bool word = piece.find(' ') == std::string::npos;
    EXPECT_TRUE(first || last || word) << piece;
  }
}

// Chinese balances between characters, keeping its rules: the lines share the characters
// evenly and no line starts with a closing mark.
TEST(LineBreaking, ChineseBalancesBetweenCharacters) {
  Lines lines;
  // Ten characters at four a line: first fit gives 4 + 4 + 2, balanced lines 3 + 3 + 4.
  EXPECT_THAT(lines("爱情可以战胜一切烦恼", 40), ElementsAre("爱情可", "以战胜", "一切烦恼"));
  for (const std::string& line : lines("爱情，可以战胜一切。", 40)) {
    EXPECT_NE(line.rfind("，", 0), 0u) << line;
    EXPECT_NE(line.rfind("。", 0), 0u) << line;
  }
}

TEST(LineBreaking, HindiBreaksAtBlanksOnlyAndKeepsClustersWhole) {
  Lines lines;
  // "दोनों नाम लिखें": three words; the vowel signs stay with their letters.
  const std::string text = "दोनों नाम लिखें";
  const auto out = lines(text, 60);
  EXPECT_THAT(out, ElementsAre("दोनों", "नाम", "लिखें"));
}

TEST(LineBreaking, ChineseBreaksBetweenCharactersButNotBeforeClosingMarks) {
  Lines lines;
  // Every character is 10 wide; a width of 40 holds four.
  const auto out = lines("爱情，可以战胜一切。", 40);
  for (const std::string& line : out) {
    EXPECT_LE(lines.metrics.text_width(0, line), 40 + 10) << line;  // a mark may hang on
    EXPECT_NE(line.rfind("，", 0), 0u) << "a line starts with a comma: " << line;
    EXPECT_NE(line.rfind("。", 0), 0u) << "a line starts with a full stop: " << line;
  }
  std::string joined;
  for (const std::string& line : out) joined += line;
  EXPECT_EQ(joined, "爱情，可以战胜一切。");
  EXPECT_GE(out.size(), 3u);
}

// Rows and entries of the shipped translations.
constexpr int row_chinese = 1, row_german = 4, row_japanese = 5, row_korean = 6;
constexpr int entry_well_on_the_way = 5, entry_wings = 6, entry_prompt = 11;

std::string verdict(int row, int entry) {
  return core::translation_rows[row].entries[entry];
}

struct WordCase {
  const char* name;
  int row;
  int entry;
  double width;  // 10 units a code point
  std::vector<std::string> lines;
};

void PrintTo(const WordCase& c, std::ostream* os) {
  *os << c.name;
}

class WholeWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(WholeWords, LinesEndAtBlanksOnly) {
  const WordCase& c = GetParam();
  Lines lines;
  EXPECT_EQ(lines(verdict(c.row, c.entry), c.width), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    LineBreaking, WholeWords,
    ::testing::Values(
        // Korean keeps its words together although any two syllables could part.
        WordCase{"KoreanVerdict",
                 row_korean,
                 entry_well_on_the_way,
                 160,
                 {"두 사람은 공동의 목표를 향해", "순조롭게 나아가고 있어요."}},
        WordCase{"KoreanVerdictNarrow",
                 row_korean,
                 entry_well_on_the_way,
                 90,
                 // Four lines as first fit needs, spread evenly (not a lone "있어요.").
                 {"두 사람은", "공동의 목표를", "향해 순조롭게", "나아가고 있어요."}},
        WordCase{"KoreanPrompt", row_korean, entry_prompt, 30, {"두", "이름", "입력"}},
        // A German compound wider than the line stays whole: it has no break inside.
        WordCase{"GermanCompound",
                 row_german,
                 entry_wings,
                 80,
                 {"Wilde", "Leidenschaft", "verleiht", "euch", "Flügel."}},
        WordCase{"GermanVerdict",
                 row_german,
                 entry_well_on_the_way,
                 80,
                 {"Ihr seid", "auf dem", "besten", "Weg zu", "einem", "gemeinsamen", "Ziel."}}),
    [](const ::testing::TestParamInfo<WordCase>& info) { return std::string(info.param.name); });

TEST(LineBreaking, AKoreanWordWiderThanTheLineBreaksBetweenSyllablesAsALastResort) {
  Lines lines;
  // "순조롭게" and "나아가고" are 40 wide; at 30 each parts after its third syllable, and the
  // word after a blank still starts a line of its own.
  EXPECT_THAT(lines("순조롭게 나아가고 있어요.", 30),
              ElementsAre("순조롭", "게", "나아가", "고", "있어", "요."));
  // The rest of a broken word shares its line with the next word where both fit.
  EXPECT_THAT(lines("순조롭게 두", 30), ElementsAre("순조롭", "게 두"));
}

TEST(LineBreaking, ChineseAndJapaneseVerdictsStillBreakBetweenCharacters) {
  Lines lines;
  for (const int row : {row_chinese, row_japanese}) {
    const std::string text = verdict(row, entry_well_on_the_way);
    const auto out = lines(text, 60);
    std::string joined;
    for (const std::string& line : out) {
      joined += line;
      EXPECT_LE(lines.metrics.text_width(0, line), 60 + 10) << line;  // a mark may hang on
    }
    EXPECT_EQ(joined, text);  // no blanks: every break lies between two characters
    EXPECT_GE(out.size(), 3u) << text;
  }
}

TEST(Canvas, RecordsCommandsWithTheDrawingStateInForce) {
  DrawList list;
  SpriteTable sprites = test_sprites();
  FixedMetrics metrics;
  Canvas c(list, sprites, metrics);
  c.set_colour(c_red);
  c.set_alpha(0.5);
  c.rect(10, 20, 0, 0);
  c.set_font(3);
  c.set_halign(HAlign::center);
  c.text_ext(400, 100, "ab cd", 50, 30);
  ASSERT_EQ(list.commands.size(), 2u);
  const DrawCmd& r = list.commands[0];
  EXPECT_EQ(r.kind, DrawCmd::Kind::rect);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.x2, 10);
  EXPECT_EQ(r.colour, c_red);
  EXPECT_EQ(r.alpha, 0.5);
  const DrawCmd& t = list.commands[1];
  EXPECT_EQ(t.font, 3);
  EXPECT_THAT(t.lines, ElementsAre("ab", "cd"));
  EXPECT_THAT(t.line_widths, ElementsAre(20, 20));
  const Rect second = text_line_box(t, 1, 20);
  EXPECT_EQ(second.x, -10);  // centred
  EXPECT_EQ(second.y, 50);   // one separation down
  EXPECT_EQ(c.string_width("abc\nde"), 30);
  EXPECT_EQ(c.string_height("abc\nde"), 40);
}

TEST(Canvas, APartOfASpriteNeverReadsOutsideTheImage) {
  DrawList list;
  SpriteTable sprites = test_sprites();
  FixedMetrics metrics;
  Canvas c(list, sprites, metrics);
  const SpriteId sq = sprites.id("square");  // 100 x 100
  // Asked for 150 rows starting 50 above the top: only the 100 real rows are drawn, and they
  // land where they would have in the taller request.
  c.sprite_part(sq, 0, 0, -50, 100, 150, 10, 20, 2, 2, c_white, 1);
  ASSERT_EQ(list.commands.size(), 1u);
  const DrawCmd& p = list.commands[0];
  EXPECT_EQ(p.top, 0);
  EXPECT_EQ(p.h, 100);
  EXPECT_EQ(p.y, 20 + 50 * 2);
  c.sprite_part(sq, 0, 0, 100, 100, 10, 0, 0, 1, 1, c_white, 1);  // wholly outside: nothing
  EXPECT_EQ(list.commands.size(), 1u);
}

class Painter : public Element {
 public:
  HF_KIND(painter, Element)
  bool set = true;
  void on_draw(Canvas& c) override {
    if (set) c.set_colour(c_red);
    c.text(0, 0, "x");
  }
};

TEST(Canvas, DrawStateCarriesOverFromFrameToFrame) {
  World w("drawstate");
  auto& p = w.rt.create<Painter>(0, 0, 0);
  w.rt.step();
  p.set = false;
  w.rt.step();
  ASSERT_EQ(w.host.last_frame().commands.size(), 1u);
  EXPECT_EQ(w.host.last_frame().commands[0].colour, c_red);
}

TEST(Sprites, ManifestErrorsNameTheirLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a 10 10 0 0\n", "manifest line 1: expected: name width height xorigin yorigin frames"},
      {"# c\na 10 x 0 0 f.svg\n", "manifest line 2: width and height must be positive numbers"},
      {"a 10 10 0 0 f.svg extra\n", "manifest line 1: unexpected text 'extra' after the frames"},
      {"a 10 10 0 0 f.svg*0\n",
       "manifest line 1: bad frame list 'f.svg*0' (expected FILE*N with N from 1 to 1000)"},
      {"a 1 1 0 0 f.svg\na 1 1 0 0 g.svg\n", "manifest line 2: sprite 'a' is listed twice"},
      {"a 1 1 0 0 f.svg*3 labels=AB\n", "manifest line 1: labels= gives 2 labels for 3 frames"},
      {"a 1 1 0 0 f.svg label_font=3\n", "manifest line 1: label fields without labels="},
      {"a 1 1 0 0 f.svg labels=A label_font=14\n",
       "manifest line 1: label_font must be a font number from 0 to 13"},
      {"a 1 1 0 0 f.svg labels=A label_colour=red\n",
       "manifest line 1: label_colour must be #RRGGBB"},
      {"a 1 1 0 0 f.svg labels=A label_at=0.5\n",
       "manifest line 1: label_at must be two fractions: label_at=X,Y"},
      {"a 1 1 0 0 f.svg labels=\n", "manifest line 1: unexpected text 'labels=' after the frames"},
      {"a 1 1 0 0 f.svg raster=0\n",
       "manifest line 1: raster= must be a share above 0 and at most 1, or sparse"},
      {"a 1 1 0 0 f.svg raster=1.5\n",
       "manifest line 1: raster= must be a share above 0 and at most 1, or sparse"},
      {"a 1 1 0 0 f.svg raster=half\n",
       "manifest line 1: raster= must be a share above 0 and at most 1, or sparse"},
      {"a 1 1 0 0 f.svg raster=sparse raster=0.5\n",
       "manifest line 1: raster=sparse and a raster= share exclude each other"},
      {"a 1 1 0 0 f.svg ahead=screen\n",
       "manifest line 1: ahead= must be ahead=surface or ahead=idle"},
      {"a 1 1 0 0 f.svg ahead=surface ahead=idle\n",
       "manifest line 1: ahead=surface and ahead=idle exclude each other"},
  };
  for (const Case& c : cases) {
    SpriteTable t;
    auto err = t.parse_manifest(c.text);
    ASSERT_TRUE(err) << c.text;
    EXPECT_EQ(*err, c.error);
  }
  SpriteTable ok;
  EXPECT_FALSE(ok.parse_manifest("s 60 80 0 0 key.svg*26\nt 2 2 1 1 a.svg,b.svg\n"));
  EXPECT_EQ(ok.frame_count(ok.id("s")), 26);
  EXPECT_EQ(ok.frame_count(ok.id("t")), 2);
  EXPECT_THROW(ok.id("missing"), std::runtime_error);
  EXPECT_FALSE(ok.get(ok.id("s"))->labels);
  EXPECT_EQ(ok.get(ok.id("s"))->raster_share, 1);
  SpriteTable smooth;
  EXPECT_FALSE(smooth.parse_manifest("b 640 1024 0 0 b.svg raster=0.25 ahead=surface\n"));
  EXPECT_EQ(smooth.get(smooth.id("b"))->raster_share, 0.25);
  EXPECT_TRUE(smooth.get(smooth.id("b"))->ahead_surface);
  EXPECT_FALSE(smooth.get(smooth.id("b"))->ahead_idle);
  EXPECT_FALSE(ok.get(ok.id("s"))->ahead_surface);
  EXPECT_FALSE(ok.get(ok.id("s"))->ahead_idle);
  EXPECT_FALSE(smooth.get(smooth.id("b"))->sparse);
  SpriteTable scattered;
  EXPECT_FALSE(scattered.parse_manifest("d 800 1280 0 0 d.svg raster=sparse\n"));
  EXPECT_TRUE(scattered.get(scattered.id("d"))->sparse);
  EXPECT_EQ(scattered.get(scattered.id("d"))->raster_share, 1);
  SpriteTable later;
  EXPECT_FALSE(later.parse_manifest("k 48 80 0 0 key.svg*26 ahead=idle\n"));
  EXPECT_TRUE(later.get(later.id("k"))->ahead_idle);
  EXPECT_FALSE(later.get(later.id("k"))->ahead_surface);
}

TEST(Sprites, LabelsComposeOneTextAFrameInTheirFontColourAndPlace) {
  SpriteTable t;
  ASSERT_FALSE(t.parse_manifest(
      "k 48 80 0 0 key.svg*3 labels=A\xC3\x9C\xE0\xA4\xB9 label_font=6 label_colour=#5A1830 "
      "label_at=0.5,0.4625\nplain 48 80 0 0 key.svg*2 labels=XY\n"));
  const SpriteInfo* k = t.get(t.id("k"));
  ASSERT_TRUE(k->labels);
  EXPECT_EQ(k->labels->texts, (std::vector<std::string>{"A", "\xC3\x9C", "\xE0\xA4\xB9"}));
  EXPECT_EQ(k->labels->font, 6);
  EXPECT_EQ(k->labels->colour, make_colour(90, 24, 48));
  EXPECT_EQ(k->labels->at_x, 0.5);
  EXPECT_EQ(k->labels->at_y, 0.4625);
  const SpriteInfo* plain = t.get(t.id("plain"));
  ASSERT_TRUE(plain->labels);
  EXPECT_EQ(plain->labels->font, font_button);
  EXPECT_EQ(plain->labels->colour, c_black);
  EXPECT_EQ(plain->labels->at_y, 0.5);
}

TEST(Sprites, PicturesExistOnceLoadedAndUntilFreed) {
  SpriteTable t;
  const SpriteId p = t.add_picture("promo");
  EXPECT_FALSE(t.picture_exists(p));
  t.set_picture_loaded(p, 320, 480);
  EXPECT_TRUE(t.picture_exists(p));
  EXPECT_EQ(t.get(p)->width, 320);
  t.free_picture(p);
  EXPECT_FALSE(t.picture_exists(p));
  EXPECT_EQ(t.get(p), nullptr);
}

}  // namespace
}  // namespace heartfill::testing

namespace heartfill::testing {
namespace {

TEST(Sprites, AFreedPictureGivesItsNameBackToTheNextLiveOne) {
  SpriteTable t;
  const SpriteId first = t.add_picture("promo");
  const SpriteId second = t.add_picture("promo");
  EXPECT_EQ(t.find("promo"), first);
  t.free_picture(first);
  EXPECT_EQ(t.find("promo"), second);
  t.free_picture(second);
  EXPECT_EQ(t.find("promo"), no_sprite);
}

}  // namespace
}  // namespace heartfill::testing
