// Numbers fit for the page: what every canvas takes as a coordinate.
#include <cmath>

#include "render/page_units.h"

namespace {

// Far beyond any page, yet short enough to print and for a PostScript reader.
constexpr double kPsLimit = 1e9;

}  // namespace

double PsNum(double value) {
  if (std::isnan(value)) return 0.0;
  if (value > kPsLimit) return kPsLimit;
  if (value < -kPsLimit) return -kPsLimit;
  return value;
}
