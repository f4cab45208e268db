// Numbers as text and text as numbers, the one form the app writes and reads everywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace heartfill::core {

// Plain decimal with no exponent: whole numbers without a fraction or decimal point ("0", "11",
// "-3"), other finite values in the shortest fixed form that reads back as the same number
// ("0.5", "0.1"). Negative zero is written "0"; infinities and NaN as "inf", "-inf" and "nan".
std::string number_to_text(double v);

// The number a whole text spells in decimal: an optional '-', digits with an optional
// fraction, an optional exponent. Nothing else is accepted: no blanks, no '+', no hexadecimal,
// no "inf" or "nan", nothing after the number. Gives nothing for any other text and for values
// out of the range of a double.
std::optional<double> text_to_number(std::string_view text);

}  // namespace heartfill::core
