// The font files the build records (FontPlaces): read back as written, bad ones refused with
// their line, opened in place of fontconfig's answer while they are there, and fontconfig's
// answer again when they are gone or unreadable.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "build_settings.hpp"
#include "platform/sdl/font_files.hpp"
#include "platform/sdl/font_table.hpp"
#include "platform/sdl/sdl_fonts.hpp"
#include "sdl_test_support.hpp"

namespace heartfill::test {
namespace {

constexpr FontId latin_label_font = 0;
constexpr FontId latin_text_font = 6;  // the same family and style as the label font
constexpr FontId hindi_text_font = 11;

sdl::FontTable shipped_table() {
  sdl::FontTable t;
  EXPECT_EQ(sdl::load_font_table(std::string(HEARTFILL_ASSETS) + "/fonts.txt", t), std::nullopt);
  return t;
}

TEST(FontPlaces, WrittenPlacesReadBackAndAreFoundByFamilyAndStyle) {
  const sdl::FontPlaces places = {
      {"Noto Sans CJK KR", "Regular", "/fonts/NotoSansCJK-Regular.ttc", 1},
      {"Noto Sans", "Bold", "/fonts/a b/NotoSans-Bold.ttf", 0},
  };
  std::string text;
  ASSERT_EQ(sdl::format_font_places(places, text), std::nullopt);
  sdl::FontPlaces back;
  ASSERT_EQ(sdl::parse_font_places(text, back), std::nullopt) << text;
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].file, "/fonts/NotoSansCJK-Regular.ttc");
  EXPECT_EQ(back[0].index, 1);
  EXPECT_EQ(back[1].file, "/fonts/a b/NotoSans-Bold.ttf");

  sdl::FontEntry bold{true, "Noto Sans", "Bold", 30, "", 0};
  const sdl::FontPlace* found = sdl::find_font_place(back, bold);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->file, "/fonts/a b/NotoSans-Bold.ttf");
  // Another style of a recorded family has no place of its own.
  bold.style = "Regular";
  EXPECT_EQ(sdl::find_font_place(back, bold), nullptr);
}

TEST(FontPlaces, BadPlacesNameTheLine) {
  struct Case {
    std::string text;
    std::string expect;  // part of the message
  };
  const std::string good = "# comment\n\nNoto Sans | Regular | /f/NotoSans-Regular.ttf | 0\n";
  const std::vector<Case> cases = {
      {good + "Noto Sans | Regular | /f/Other.ttf | 0\n",
       "line 4: 'Noto Sans' Regular is listed twice"},
      {"Noto Sans | Regular | /f/NotoSans-Regular.ttf\n", "line 1: expected 4 fields"},
      {" | Regular | /f/NotoSans-Regular.ttf | 0\n", "line 1: the family is empty"},
      {"Noto Sans |  | /f/NotoSans-Regular.ttf | 0\n", "line 1: the style is empty"},
      {"Noto Sans | Regular | NotoSans-Regular.ttf | 0\n", "line 1: the file must be an absolute"},
      {"Noto Sans | Regular | /f/NotoSans-Regular.ttf | -1\n", "line 1: the collection index"},
      {"Noto Sans | Regular | /f/NotoSans-Regular.ttf | x\n", "line 1: the collection index"},
  };
  for (const Case& c : cases) {
    sdl::FontPlaces p;
    const auto err = sdl::parse_font_places(c.text, p);
    ASSERT_TRUE(err) << c.text;
    EXPECT_NE(err->find(c.expect), std::string::npos) << *err;
  }
  sdl::FontPlaces p;
  EXPECT_EQ(sdl::parse_font_places(good, p), std::nullopt);
  EXPECT_EQ(p.size(), 1u);
}

TEST(FontPlaces, AFieldTheFormatCannotHoldIsRefusedNotWritten) {
  for (const sdl::FontPlace& bad : {
           sdl::FontPlace{"Noto | Sans", "Regular", "/f/a.ttf", 0},
           sdl::FontPlace{"Noto Sans", "Regular", "/f/a\n.ttf", 0},
           sdl::FontPlace{"Noto Sans ", "Regular", "/f/a.ttf", 0},
           sdl::FontPlace{"Noto Sans", "Regular", "f/a.ttf", 0},
       }) {
    std::string text = "untouched";
    EXPECT_TRUE(sdl::format_font_places({bad}, text)) << bad.family << " " << bad.file;
    EXPECT_EQ(text, "untouched");
  }
}

// SdlFonts over the shipped table with a places file of the test's own.
class PlacedFonts : public ::testing::Test {
 protected:
  PlacedFonts() : dir("font-places") {}

  std::unique_ptr<sdl::SdlFonts> fonts_with(const std::string& places_text) {
    const auto path = dir.path() / "font_places.txt";
    write_file(path, places_text);
    return fonts_at(path.string());
  }
  std::unique_ptr<sdl::SdlFonts> fonts_at(const std::string& path) {
    return std::make_unique<sdl::SdlFonts>(
        shipped_table(), true, [this](const std::string& l) { log.push_back(l); }, path);
  }
  // fontconfig's file for an entry of the shipped table.
  std::string fontconfig_file(FontId id) {
    sdl::FontFiles files({});
    std::string file;
    int index = 0;
    EXPECT_TRUE(files.locate(shipped_table()[static_cast<std::size_t>(id)], file, index));
    return file;
  }
  static std::string family_of(sdl::SdlFonts& fonts, FontId id) {
    TTF_Font* f = fonts.font(id);
    return f ? TTF_FontFaceFamilyName(f) : "(none)";
  }
  std::size_t log_lines_with(const std::string& part) const {
    std::size_t n = 0;
    for (const std::string& l : log) n += l.find(part) != std::string::npos;
    return n;
  }

  TempDir dir;
  std::vector<std::string> log;
};

TEST_F(PlacedFonts, ARecordedFileIsOpenedInPlaceOfFontconfigsAnswer) {
  // The Latin family recorded at the Devanagari font's file: only the record leads there.
  const std::string devanagari = fontconfig_file(hindi_text_font);
  auto fonts = fonts_with("Noto Sans | Regular | " + devanagari + " | 0\n");
  EXPECT_EQ(family_of(*fonts, latin_label_font), "Noto Sans Devanagari");
  EXPECT_EQ(family_of(*fonts, latin_text_font), "Noto Sans Devanagari");
  // Families the record leaves out are fontconfig's.
  EXPECT_EQ(family_of(*fonts, hindi_text_font), "Noto Sans Devanagari");
  EXPECT_EQ(family_of(*fonts, font_percent), "Noto Sans");
  EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(PlacedFonts, AGoneFileOrABadRecordLeavesTheFontsToFontconfig) {
  struct Case {
    const char* what;
    std::string places;  // empty: no file at all
    std::string said;    // part of the one log line
  };
  const std::vector<Case> cases = {
      {"gone", "Noto Sans | Regular | /nowhere/NotoSans-Regular.ttf | 0\n",
       "/nowhere/NotoSans-Regular.ttf, recorded for 'Noto Sans' Regular, is gone"},
      {"bad", "Noto Sans | Regular\n", "font places line 1: expected 4 fields"},
      {"missing", "", "cannot read the font places"},
  };
  for (const Case& c : cases) {
    log.clear();
    auto fonts =
        c.places.empty() ? fonts_at((dir.path() / "absent.txt").string()) : fonts_with(c.places);
    EXPECT_EQ(family_of(*fonts, latin_label_font), "Noto Sans") << c.what;
    EXPECT_EQ(family_of(*fonts, latin_text_font), "Noto Sans") << c.what;
    // Said once, though two fonts of the table use the record.
    EXPECT_EQ(log.size(), 1u) << c.what;
    EXPECT_EQ(log_lines_with(c.said), 1u) << c.what << ": " << (log.empty() ? "" : log.front());
  }
}

TEST(BuildFontPlaces, EveryFamilyIsRecordedAsFontconfigFindsItNow) {
  // What the build recorded on this machine is fontconfig's answer for each family and style,
  // file and face (the CJK faces of one collection apart).
  sdl::FontPlaces places;
  ASSERT_EQ(sdl::load_font_places(build::font_places, places), std::nullopt);
  sdl::FontFiles files({});
  for (const sdl::FontEntry& entry : shipped_table()) {
    const sdl::FontPlace* p = sdl::find_font_place(places, entry);
    ASSERT_NE(p, nullptr) << entry.family << " " << entry.style;
    std::string file;
    int index = -1;
    ASSERT_TRUE(files.locate(entry, file, index));
    EXPECT_EQ(p->file, file) << entry.family;
    EXPECT_EQ(p->index, index) << entry.family;
  }
}

}  // namespace
}  // namespace heartfill::test
