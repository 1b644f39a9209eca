#pragma once

#include <cstdint>
#include <vector>

#include "audio/vocabulary/IHotKeyData.h"

// A button of a HID device (a foot pedal, a headset button): the device's vendor id, product id and version, and
// the input reports that mean "pressed". It binds nothing unless one of the three ids is not 0 and a report is
// known.
class CHotKeyDataHID : public IHotKeyData {
public:
    using Report = std::vector<std::uint8_t>;

    // `reportBytes` is the one report of the binding; empty bytes give none.
    CHotKeyDataHID(std::uint32_t vendorId, std::uint32_t productId, std::uint32_t versionNumber, Report reportBytes);
    // A button that several reports make (a press that the device reports in parts); empty patterns are left out.
    static CHotKeyDataHID FromPatterns(std::uint32_t vendorId, std::uint32_t productId, std::uint32_t versionNumber,
                                       const std::vector<Report>& patterns);

    // "name":{ then, each on a line of its own after three blanks, "HIDVendor", "HIDProduct", "HIDVersion" as
    // numbers and, when a report is known, "HIDBytes" as the bytes of the first report in decimal strings; lines
    // end with CR LF and the object closes with "}" on a line of its own.
    std::string WriteJson(std::string_view name) const override;
    bool IsEmpty() const override;
    std::shared_ptr<IHotKeyData> Clone() const override;

    std::uint32_t GetVendorId() const { return m_vendorId; }
    std::uint32_t GetProductId() const { return m_productId; }
    std::uint32_t GetVersionNumber() const { return m_versionNumber; }
    const std::vector<Report>& GetPatterns() const { return m_patterns; }

private:
    const std::uint32_t m_vendorId;
    const std::uint32_t m_productId;
    const std::uint32_t m_versionNumber;
    std::vector<Report> m_patterns;
};
