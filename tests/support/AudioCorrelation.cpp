#include "tests/support/AudioCorrelation.h"

#include <algorithm>
#include <cmath>

namespace test {

double CorrelationAt(const std::vector<float>& reference, const std::vector<float>& played, long lag) {
    const long first = std::max(0L, -lag);
    const long last = std::min(static_cast<long>(reference.size()), static_cast<long>(played.size()) - lag);
    double product = 0;
    double referenceEnergy = 0;
    double playedEnergy = 0;
    for (long i = first; i < last; ++i) {
        const double r = reference[static_cast<std::size_t>(i)];
        const double p = played[static_cast<std::size_t>(i + lag)];
        product += r * p;
        referenceEnergy += r * r;
        playedEnergy += p * p;
    }
    const double energy = std::sqrt(referenceEnergy * playedEnergy);
    return energy > 0 ? product / energy : 0;
}

CorrelationMatch BestCorrelation(const std::vector<float>& reference, const std::vector<float>& played,
                                 std::size_t maxLag) {
    CorrelationMatch best;
    const auto minOverlap = static_cast<long>(reference.size() / 2);
    for (long lag = -static_cast<long>(maxLag); lag <= static_cast<long>(maxLag); ++lag) {
        const long overlap =
            std::min(static_cast<long>(reference.size()), static_cast<long>(played.size()) - lag) - std::max(0L, -lag);
        if (overlap < minOverlap) {
            continue;
        }
        const double correlation = CorrelationAt(reference, played, lag);
        if (correlation > best.correlation) {
            best = {lag, correlation};
        }
    }
    return best;
}

}  // namespace test
