#include "platform/types.hpp"
