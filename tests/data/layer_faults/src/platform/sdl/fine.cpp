#include <SDL.h>

#include "core/number_text.hpp"
#include "platform/types.hpp"
