// The sample sheet (`heartfill --sample`): one room that shows every numbered font with the
// names of the languages that use it, a verdict of a language in each text font wrapped to 600
// units, and every sprite of the art manifest with its name. It is how the fonts and the art
// are checked by eye, and the picture of them in the README.
#pragma once

#include <vector>

#include "core/language_table.hpp"
#include "platform/element.hpp"
#include "platform/runtime.hpp"

namespace heartfill {

class o_sample_sheet : public Element {
 public:
  HF_KIND(o_sample_sheet, Element)

  void on_create() override;
  void on_draw(Canvas& canvas) override;

 private:
  core::LanguageTable table_;
};

// The sheet's only room, with the layout size of the whole sheet.
std::vector<RoomDef> make_sample_rooms();

}  // namespace heartfill
