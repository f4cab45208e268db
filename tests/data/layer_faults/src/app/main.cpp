#include "platform/sdl/sdl_host.hpp"
#include "shell/init.hpp"
