#include "platform/sdl/sdl_host.hpp"
