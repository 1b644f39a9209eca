#pragma once

#include <memory>

class CAudioEncipher;
class CAudioFilterInflateBase;

namespace controller {

// What the controller keeps with a pre-set-up outgoing tunnel: the encoder and the cipher its message was announced
// with, which the next message through the tunnel uses.
struct PresetupTunnel {
    std::shared_ptr<CAudioFilterInflateBase> encoder;
    std::shared_ptr<CAudioEncipher> cipher;
};

}  // namespace controller
