// o_about_link: a link of the About panel, a selectable dimmed button drawn as a row across the
// panel with its label. It opens its address when a press that began on it is released over
// it; the label and the address come from the kind that takes it on (o_privacy_link,
// o_licences_link). The About panel places it and sizes its row.
#pragma once

#include <string>

#include "ui/common_button_zop.hpp"

namespace heartfill {

class o_about_link : public VOKo_common_button_zop {
 public:
  HF_KIND(o_about_link, VOKo_common_button_zop)

  void on_create() override;
  void on_tap_released() override;
  void on_draw(Canvas& canvas) override;

  // Makes the row w x h with its top-left corner at (left, top).
  void place(double left, double top, double w, double h);

 protected:
  // The address it opens; empty: none is set, and nothing is opened.
  virtual std::string address() const = 0;
};

}  // namespace heartfill
