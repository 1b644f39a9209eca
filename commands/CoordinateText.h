#pragma once

#include <string>

namespace commands {

// A latitude, longitude or accuracy as the content bodies carry it: rounded to 12 significant digits and written
// with all 12, in plain decimal ("51.5000000000", "-0.500000000000", "0.0500000000000"), whatever the process
// locale says. Only finite values are written; the callers refuse the others.
std::string CoordinateText(double value);

}  // namespace commands
