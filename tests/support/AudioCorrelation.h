#pragma once

#include <cstddef>
#include <vector>

namespace test {

// How well one signal matches another at the lag where they match best.
struct CorrelationMatch {
    long lag = 0;            // samples by which the second signal runs behind the first (negative: ahead)
    double correlation = 0;  // normalised over the overlap: 1 is the same shape at any level, 0 no likeness
};

// The lag from -maxLag to maxLag where the normalised cross-correlation of `reference` and `played` is highest,
// and its value: searched over every lag on the signals averaged 4:1, then exactly over the lags around the one
// found there. Lags where the overlap is shorter than half of `reference` are not taken; when no lag is, or none
// correlates positively, the correlation is 0.
CorrelationMatch BestCorrelation(const std::vector<float>& reference, const std::vector<float>& played,
                                 std::size_t maxLag);

// The normalised cross-correlation of the two signals with `played` running `lag` samples behind `reference`.
double CorrelationAt(const std::vector<float>& reference, const std::vector<float>& played, long lag);

}  // namespace test
