#pragma once

#include <cstdint>
#include <string>

class CClient;
class CHistoryItemImage;

namespace conversation {

// The words of the shared-image viewer's header: a picture's delivery or review state and its source. The state
// words come from the language's "history" section; the review words, which the English texts keep in
// "shared_image", from there next; the built-in English last. Used on the UI thread.
class ImageHeaderTexts {
public:
    explicit ImageHeaderTexts(CClient* client);

    // The state line: for a received picture its review, for a sent one its delivery, then a review; empty for
    // neither. Control characters show as spaces.
    std::wstring StatusLine(bool incoming, std::uint32_t deliveryStatus, int reviewState,
                            const std::wstring& reviewer) const;
    std::wstring StatusLine(const CHistoryItemImage& item) const;
    // What follows the time for a picture from the camera (1) or the gallery (2), beginning with blanks; empty for
    // any other source.
    std::wstring SourceText(int source) const;

    // `text` with every character below 32 shown as a space.
    static std::wstring Printable(std::wstring text);

private:
    std::wstring Reviewed(int reviewState, const std::wstring& reviewer) const;

    std::wstring m_failed;
    std::wstring m_viewed;
    std::wstring m_delivered;
    std::wstring m_sent;
    std::wstring m_sending;
    std::wstring m_waiting;
    std::wstring m_applying;
    std::wstring m_approvedBy;
    std::wstring m_declinedBy;
    std::wstring m_timedOut;
    std::wstring m_camera;
    std::wstring m_gallery;
};

}  // namespace conversation
