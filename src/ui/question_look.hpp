// The look of the yes/no question that the host draws: the app's dialog panel (dark body, a
// shadow, a faint rim) with a rose Yes and a grey No, in the app's button font. The start-up
// hands it to the host (Host::panels().question_style).
#pragma once

#include "platform/question_panel.hpp"

namespace heartfill::ui {

QuestionStyle question_look();

}  // namespace heartfill::ui
