/*
 * Lists the serial ports once, at construction, with their paths and names as wide text.
 */
#include "audio/CEnumerateSerial.h"

#include <cstdlib>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/SerialPorts.h"

namespace DEVICES {
namespace {

int TrailingNumber(const std::string& path) {
    // "ttyUSB12" gives 12 and a path without final digits gives 0; for digits alone, npos + 1
    // wraps to 0 and the whole text is read.
    const std::size_t digits = path.find_last_not_of("0123456789") + 1;
    return std::atoi(path.c_str() + digits);
}

}  // namespace

CEnumerateSerial::CEnumerateSerial() {
    for (const auto& port : plat::ListSerialPorts()) {
        m_entries.push_back({Utf8ToWide(port.path), Utf8ToWide(port.friendlyName), TrailingNumber(port.path)});
    }
}

}  // namespace DEVICES
