#include "build_settings.hpp"
