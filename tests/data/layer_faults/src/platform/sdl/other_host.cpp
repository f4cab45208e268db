#include "platform/headless/headless_host.hpp"
