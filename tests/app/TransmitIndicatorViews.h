#pragma once

#include <atomic>

#include "app/controller/ClientViews.h"

namespace test {

// What voice activation tells the window: its transmit indicator, counted each time it goes on.
class TransmitIndicatorViews : public controller::ClientViews {
public:
    bool SetTransmitIndicator(bool on) override {
        if (on) {
            ++activations;
        }
        return true;
    }

    std::atomic<int> activations{0};
};

}  // namespace test
