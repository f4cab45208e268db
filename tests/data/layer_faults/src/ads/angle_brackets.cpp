#include <core/love_score.hpp>
