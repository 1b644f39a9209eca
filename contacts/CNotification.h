#pragma once

#include <cstdint>
#include <string>

namespace NOTIFICATIONS {

// One of the user's pending notices, as the main window lists it. Never changes once made.
class CNotification {
public:
    // The types with a producer.
    static constexpr std::uint32_t kMicError = 2;
    static constexpr std::uint32_t kUpdate = 4;
    static constexpr std::uint32_t kProblemReportAnswer = 5;

    CNotification(std::uint32_t type, std::wstring text, std::uint32_t id);
    virtual ~CNotification();

    std::uint32_t GetType() const { return m_type; }
    std::wstring GetText() const { return m_text; }
    // Unique within its list; the first is 1.
    std::uint32_t GetId() const { return m_id; }

private:
    const std::uint32_t m_type;
    const std::wstring m_text;
    const std::uint32_t m_id;
};

// The index of a notice type's icon in the main window's image list.
int GetNotificationIconIndex(std::uint32_t type);

}  // namespace NOTIFICATIONS
