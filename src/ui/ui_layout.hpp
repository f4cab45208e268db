// The main screen's fixed figures that the element kinds themselves need: depths, colours, the
// text column, the key table of the on-screen keyboard and the geometry of the art they draw
// over. The placement of the room's elements lives in app/layout.hpp, which builds on this file;
// the keys are here because the keyboard (this layer) creates them, and this layer may not
// reach up into app/.
#pragma once

#include <array>

#include "platform/types.hpp"

namespace heartfill::ui {

// --- depths (lower depths are drawn later, on top) -------------------------------------------
inline constexpr double depth_field = 5;  // both name fields once placed (his after its first tap)
inline constexpr double depth_heart = 5;
inline constexpr double depth_keyboard = -100;
inline constexpr double depth_key = -200;
// The dialog panel and everything on it stand over the keys; its shield just beneath them
// catches the taps meant for what the open panel covers.
inline constexpr double depth_dialog = -300;
inline constexpr double depth_dialog_shield = -299;

// --- colours ---------------------------------------------------------------------------------
inline constexpr Colour colour_idle = c_white;      // shared button, key and field tint at rest
inline constexpr Colour colour_pressed = c_red;     // a shared button while held
inline constexpr Colour colour_key_held = c_gray;   // a key while held
inline constexpr Colour colour_text = c_black;      // every text of the main screen
inline constexpr Colour colour_shade = c_black;     // panels and shadows
inline constexpr Colour colour_zop_tint = c_gray;   // a selectable dimmed button at rest
inline constexpr Colour colour_close_tint = c_red;  // the dialog panel's close button
inline constexpr Colour colour_dialog_body = make_colour(20, 20, 20);
inline constexpr Colour colour_dialog_rim = c_white;
// The yes/no question: a light card like the backdrop's top, plum text like the keys' marks,
// Yes in the heart's rose like the OK key, No in the keys' plum; white labels on both.
inline constexpr Colour colour_question_panel = make_colour(255, 244, 248);
inline constexpr Colour colour_question_text = make_colour(90, 24, 48);
inline constexpr Colour colour_question_yes = make_colour(224, 36, 94);
inline constexpr Colour colour_question_no = make_colour(122, 92, 104);
inline constexpr Colour colour_question_label = c_white;
inline constexpr Colour colour_key_shadow = make_colour(58, 16, 32);

// --- the text column: the names and the verdict centre on this x, wherever their art stands ---
inline constexpr double text_column_x = 400;

// --- the name fields' text: it stays inside this width, centred on the text column, within the
// field's rounded ends (the art is 560 wide). A longer name shrinks, down to the least scale;
// beyond that its end (the part being typed) shows, right-aligned, and its start is left out.
inline constexpr double field_text_width = 480;
inline constexpr double field_text_min_scale = 0.5;

// --- the on-screen keyboard -------------------------------------------------------------------
// Keys are created in this order (row by row, left to right); (x, y) is the anchor of the key's
// art (its origin; the art's sizes, chosen so that every held key's preview stays inside the
// layout, are in the art manifest). Letter keys stand 78 apart; rows are 95 apart.
enum class KeyKind { letter, back, space, ok };
struct KeySpot {
  KeyKind kind;
  char letter;  // 'A'..'Z' for letter keys, 0 otherwise
  double x;
  double y;
};
inline constexpr double key_row1_y = 740;
inline constexpr double key_row2_y = 835;
inline constexpr double key_row3_y = 930;
inline constexpr double key_row4_y = 1025;
inline constexpr double key_height = 80;  // every key's art (the manifest's)
inline constexpr double keys_bottom = key_row4_y + key_height;
inline constexpr int key_count = 29;
inline constexpr std::array<KeySpot, key_count> key_table{{
    {KeyKind::letter, 'Q', 18, key_row1_y},  {KeyKind::letter, 'W', 96, key_row1_y},
    {KeyKind::letter, 'E', 174, key_row1_y}, {KeyKind::letter, 'R', 252, key_row1_y},
    {KeyKind::letter, 'T', 330, key_row1_y}, {KeyKind::letter, 'Y', 408, key_row1_y},
    {KeyKind::letter, 'U', 486, key_row1_y}, {KeyKind::letter, 'I', 564, key_row1_y},
    {KeyKind::letter, 'O', 642, key_row1_y}, {KeyKind::letter, 'P', 720, key_row1_y},
    {KeyKind::letter, 'A', 48, key_row2_y},  {KeyKind::letter, 'S', 126, key_row2_y},
    {KeyKind::letter, 'D', 204, key_row2_y}, {KeyKind::letter, 'F', 282, key_row2_y},
    {KeyKind::letter, 'G', 360, key_row2_y}, {KeyKind::letter, 'H', 438, key_row2_y},
    {KeyKind::letter, 'J', 516, key_row2_y}, {KeyKind::letter, 'K', 594, key_row2_y},
    {KeyKind::letter, 'L', 672, key_row2_y}, {KeyKind::letter, 'Z', 126, key_row3_y},
    {KeyKind::letter, 'X', 204, key_row3_y}, {KeyKind::letter, 'C', 282, key_row3_y},
    {KeyKind::letter, 'V', 360, key_row3_y}, {KeyKind::letter, 'B', 438, key_row3_y},
    {KeyKind::letter, 'N', 516, key_row3_y}, {KeyKind::letter, 'M', 594, key_row3_y},
    {KeyKind::back, 0, 672, key_row3_y},     {KeyKind::space, 0, 128, key_row4_y},
    {KeyKind::ok, 0, 424, key_row4_y},
}};

// The dimmed panel behind the keys: VOKs_white_block (100 x 100, top-left origin) stretched over
// the visible bounds, whatever the screen's shape; a fixed rectangle leaves bright bands on
// tall and wide screens.
inline constexpr double keyboard_panel_block = 100;
inline constexpr double keyboard_panel_alpha = 0.5;
// A held key's enlarged copy: twice the key's size, its top edge this far above the key.
inline constexpr double key_preview_scale = 2;
inline constexpr double key_preview_rise = 170;

// --- what stays above the bottom bar --------------------------------------------------------
// The keyboard and the verdict keep this far above the bar's top edge (Globals::bar_top): with
// a banner placed the bar stands higher, and on shapes where the layout meets the display's
// bottom edge (landscape, tablets) it would lie over the lower keys and the verdict. Without a
// banner the bar's top is at least 1145 (80 above a bottom edge of 1280 or lower, its art 55
// above its centre), so the keys (bottom 1105) and the verdict keep their places.
inline constexpr double bar_clearance = 20;
// A verdict that must rise stays at least this far below the heart's art.
inline constexpr double verdict_below_heart = 10;

// --- the heart --------------------------------------------------------------------------------
// The faces and the fill image are 300 x 240 with their origin at (130, 120): the fill's left
// edge is at x - 130 and its bottom edge at y + 120; it rises 2.4 units per percent.
inline constexpr double heart_art_width = 300;
inline constexpr double heart_art_height = 240;
inline constexpr double heart_art_left = 130;    // from the heart's x to the art's left edge
inline constexpr double heart_art_bottom = 120;  // from the heart's y to the art's bottom edge
inline constexpr double heart_fill_per_percent = 2.4;
inline constexpr double heart_percent_dx = 20;  // the percentage centres on (x + 20, y - 10)
inline constexpr double heart_percent_dy = -10;
inline constexpr double heart_verdict_dy = 400;  // the verdict's first line starts at y + 400
inline constexpr double heart_verdict_width = 600;
inline constexpr double heart_verdict_sep = 50;
inline constexpr double heart_prompt_dy = -60;  // the idle prompt's first line starts at y - 60
inline constexpr double heart_prompt_width = 100;
inline constexpr double heart_prompt_sep = 30;

// --- the selectable dimmed button and the dialog panel ---------------------------------------
inline constexpr double zop_shadow_offset = 10;
inline constexpr double zop_shadow_alpha = 0.1;
inline constexpr double zop_label_dy = 40;
inline constexpr double dialog_block_size = 100;  // VOKs_white_block is 100 x 100
inline constexpr double dialog_full_scale = 5;
inline constexpr double dialog_shadow_offset = 15;
inline constexpr double dialog_shadow_alpha = 0.5;
inline constexpr double dialog_rim = 5;
inline constexpr double dialog_rim_alpha = 0.1;
inline constexpr double dialog_body_alpha = 0.9;

// --- the yes/no question, which the host draws in the dialog panel's look (question_look) ----
inline constexpr double question_width = 640;
inline constexpr double question_margin = 44;  // from the view's edges, around the text
inline constexpr double question_button_width = 220;
inline constexpr double question_button_height = 90;
inline constexpr double question_button_gap = 40;
inline constexpr double question_shade_alpha = 0.5;  // the screen behind it is dimmed
inline constexpr double question_radius = 36;        // the card's corners
inline constexpr double question_shadow_alpha = 0.3;
inline constexpr double question_shadow_offset = 14;
inline constexpr double question_shadow_softness = 44;
// The buttons take the keys' look: corners of 12 on 72 (here 15 on 90), a faint hard shadow.
inline constexpr double question_button_radius = 15;
inline constexpr double question_button_shadow_alpha = 0.22;
inline constexpr double question_button_shadow_offset = 5;
inline constexpr double question_label_scale = 1.2;  // the button font, 30, to 36 like the text

// --- the settings icon -------------------------------------------------------------------------
inline constexpr double settings_badge_dy = -80;  // sprite16 is drawn 80 above the icon
inline constexpr int settings_blink_steps = 15;

// --- the About panel, inside the grown dialog panel (500 x 500), from its top-left corner -----
// Its texts are English in every language (the language table has no entries for them), so
// they are drawn in the fonts of the English row.
inline constexpr const char* about_version_label = "Version";
inline constexpr const char* about_privacy_label = "Privacy policy";
inline constexpr const char* about_licences_label = "Open-source licences";
inline constexpr double about_title_dy = 70;  // the app's name, centred
inline constexpr double about_version_dy = 140;
inline constexpr double about_version_alpha = 0.7;
inline constexpr double about_margin = 40;  // the links' rows leave this on either side
inline constexpr double about_privacy_dy = 240;
inline constexpr double about_licences_dy = 350;
inline constexpr double about_link_height = 80;
inline constexpr double about_link_alpha = 0.9;
inline constexpr Colour colour_about_text = c_white;
inline constexpr Colour colour_about_link = make_colour(224, 36, 94);  // the heart's rose
inline constexpr Colour colour_about_link_held = make_colour(240, 110, 150);

// --- the field being typed in: drawn again over the keyboard's dimmed panel, with a caret at
// the end of its text that blinks at the keyboard's pace -------------------------------------
inline constexpr double caret_width = 4;
inline constexpr double caret_gap = 4;             // from the text's end
inline constexpr double caret_height_share = 0.8;  // of the font's line height
inline constexpr int caret_blink_steps = 30;       // shown, then hidden, this many steps each

}  // namespace heartfill::ui
