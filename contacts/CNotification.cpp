/*
 * Stores a notice's type, text and id, and maps types to icon indexes: 2 and 5 give 13, 4 gives
 * 12, 6 gives 22, 7 and 8 give 23, others 11.
 */
#include "contacts/CNotification.h"

namespace NOTIFICATIONS {

CNotification::CNotification(std::uint32_t type, std::wstring text, std::uint32_t id)
    : m_type(type), m_text(std::move(text)), m_id(id) {}

CNotification::~CNotification() = default;

int GetNotificationIconIndex(std::uint32_t type) {
    switch (type) {
        case CNotification::kMicError:
        case CNotification::kProblemReportAnswer:
            return 13;
        case CNotification::kUpdate:
            return 12;
        case 6:
            return 22;
        case 7:
        case 8:
            return 23;
        default:
            return 11;
    }
}

}  // namespace NOTIFICATIONS
