/*
 * Fills the inherited list once, at construction, with the hidraw devices whose vendor and product
 * ids both match; a device plugged in later needs a new object.
 */
#include "audio/CEnumerateCm108.h"

#include "foundation/vocabulary/TextConvert.h"
#include "platform/input/HidrawDevices.h"

namespace DEVICES {

CEnumerateCm108::CEnumerateCm108() {
    for (const auto& device : plat::ListHidrawDevices()) {
        if (device.vendorId == kVendorId && device.productId == kProductId) {
            const std::string name = device.product.empty() ? "C-Media USB Set" : device.product;
            m_entries.push_back({Utf8ToWide(device.path), Utf8ToWide(name), 0});
        }
    }
}

}  // namespace DEVICES
