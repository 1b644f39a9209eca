#pragma once

#include "audio/CEnumerate.h"

namespace DEVICES {

// The machine's serial ports by device path, in the order the layer lists them; the number is the one that ends the
// port's name.
class CEnumerateSerial : public CEnumerate {
public:
    CEnumerateSerial();
};

}  // namespace DEVICES
