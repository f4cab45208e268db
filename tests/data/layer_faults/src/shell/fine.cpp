#include "build_settings.hpp"
#include "core/love_score.hpp"
#include "ui/keyboard.hpp"
