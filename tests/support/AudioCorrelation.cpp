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

namespace {

constexpr long kCoarseStep = 4;

// Each run of kCoarseStep values averaged into one: the signal at a quarter of its rate, low-passed on the way.
std::vector<float> Averaged(const std::vector<float>& values) {
    std::vector<float> averaged(values.size() / kCoarseStep);
    for (std::size_t i = 0; i < averaged.size(); ++i) {
        float sum = 0;
        for (long k = 0; k < kCoarseStep; ++k) {
            sum += values[i * kCoarseStep + static_cast<std::size_t>(k)];
        }
        averaged[i] = sum / kCoarseStep;
    }
    return averaged;
}

CorrelationMatch SearchLags(const std::vector<float>& reference, const std::vector<float>& played, long from, long to) {
    CorrelationMatch best;
    const auto minOverlap = static_cast<long>(reference.size() / 2);
    for (long lag = from; lag <= to; ++lag) {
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

}  // namespace

CorrelationMatch BestCorrelation(const std::vector<float>& reference, const std::vector<float>& played,
                                 std::size_t maxLag) {
    // Every lag at the full rate would cost seconds in the sanitizer builds: the lag is found on the averaged
    // signals, then searched exactly around the place it names.
    const auto widest = static_cast<long>(maxLag);
    const CorrelationMatch coarse =
        SearchLags(Averaged(reference), Averaged(played), -widest / kCoarseStep, widest / kCoarseStep);
    const long centre = coarse.lag * kCoarseStep;
    return SearchLags(reference, played, std::max(-widest, centre - 2 * kCoarseStep),
                      std::min(widest, centre + 2 * kCoarseStep));
}

}  // namespace test
