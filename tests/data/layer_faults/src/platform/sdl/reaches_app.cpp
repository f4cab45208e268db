#include "ui/keyboard.hpp"
