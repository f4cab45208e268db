// o_goto_main: the whole start-up room for now. Its creation asks for the main room, which the
// runtime enters at the end of the first frame. The real start-up replaces it.
#pragma once

#include "platform/runtime.hpp"

namespace heartfill {

class o_goto_main : public Element {
 public:
  HF_KIND(o_goto_main, Element)

  void on_create() override;
};

}  // namespace heartfill
