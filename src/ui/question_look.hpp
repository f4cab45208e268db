// The look of the yes/no question that the host draws, in the app's style: an opaque light card
// with rounded corners and a soft shadow, the question in the verdict's font, and two buttons
// like the keyboard's keys (rounded, a faint shadow): a rose Yes and a plum No. The start-up
// hands it to the host (Host::panels().question_style).
#pragma once

#include "platform/question_panel.hpp"

namespace heartfill::ui {

QuestionStyle question_look();

}  // namespace heartfill::ui
