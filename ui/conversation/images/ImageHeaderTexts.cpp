/*
 * Builds the viewer's header words in two stages: the constructor looks up each text once, and the
 * const methods then only choose among the stored strings and join them. The overload taking an
 * item unpacks its direction, delivery bits and review and hands them to the other StatusLine,
 * which takes separate paths for received and sent pictures. Both paths use Reviewed for the
 * decisions that carry a reviewer's name, and both end in Printable. Texts changed after
 * construction are not picked up by an existing object.
 */
#include "ui/conversation/images/ImageHeaderTexts.h"

#include "history/CHistoryItemImage.h"
#include "ui/conversation/alerts/SectionTexts.h"

namespace conversation {

namespace {

// StatusLine compares against the whole mask, so all eight bits must be set: 0x00010000 alone does
// not count as failed.
constexpr std::uint32_t kFailedBits = 0x00FF0000;
constexpr std::uint32_t kViewedBit = 0x20;
constexpr std::uint32_t kDeliveredBit = 0x10;
constexpr std::uint32_t kSentBit = 0x08;
constexpr std::uint32_t kSendingBit = 0x04;

// The plain int of a review's State() is compared with these, so the numbers must keep matching
// what the history item returns.
enum ReviewState { kWaiting = 1, kApplying = 2, kApproved = 3, kDeclined = 4, kTimedOut = 5 };

// A source text stands apart from the time before it.
std::wstring Spaced(std::wstring text) {
    return !text.empty() && text.front() != L' ' ? L"  " + text : text;
}

}  // namespace

ImageHeaderTexts::ImageHeaderTexts(CClient* client) {
    const SectionTexts history(client, "history");
    const SectionTexts images(client, "shared_image");
    // The inner lookup's result is the fallback of the outer one. Its c_str() points into a
    // temporary that lives until the whole expression ends, which is long enough for the outer
    // call.
    const auto review = [&](const char* key, const wchar_t* builtIn) {
        return history.Text(key, images.Text(key, builtIn).c_str());
    };
    m_failed = history.Text("img_failed", L"Send failed");
    m_viewed = history.Text("img_viewed", L"Viewed");
    m_delivered = history.Text("img_delivered", L"Delivered");
    m_sent = history.Text("img_sent", L"Sent");
    m_sending = history.Text("img_sending", L"Sending");
    m_waiting = review("img_wfr", L"Waiting for review");
    m_applying = review("img_rp", L"Applying the review");
    m_approvedBy = review("img_appr_by", L"Approved by");
    m_declinedBy = review("img_decl_by", L"Declined by");
    m_timedOut = review("img_to", L"Review timeout");
    m_camera = Spaced(images.Text("camera", L"  from camera"));
    m_gallery = Spaced(images.Text("gallery", L"  from gallery"));
}

std::wstring ImageHeaderTexts::Reviewed(int reviewState, const std::wstring& reviewer) const {
    switch (reviewState) {
        case kApproved:
            return m_approvedBy + L" " + reviewer;
        case kDeclined:
            return m_declinedBy + L" " + reviewer;
        default:
            return {};
    }
}

std::wstring ImageHeaderTexts::StatusLine(bool incoming, std::uint32_t deliveryStatus, int reviewState,
                                          const std::wstring& reviewer) const {
    // Delivery bits play no part for a received picture; its line is the review state alone.
    if (incoming) {
        switch (reviewState) {
            case kWaiting:
                return Printable(m_waiting);
            case kApplying:
                return Printable(m_applying);
            case kTimedOut:
                return Printable(m_timedOut);
            default:
                return Printable(Reviewed(reviewState, reviewer));
        }
    }
    std::wstring line;
    // The furthest stage wins, so the order of the tests matters: 0x38 has the viewed, delivered
    // and sent bits and reads as viewed, 0x18 as delivered.
    if ((deliveryStatus & kFailedBits) == kFailedBits) {
        line = m_failed;
    } else if (deliveryStatus & kViewedBit) {
        line = m_viewed;
    } else if (deliveryStatus & kDeliveredBit) {
        line = m_delivered;
    } else if (deliveryStatus & kSentBit) {
        line = m_sent;
    } else if (deliveryStatus & kSendingBit) {
        line = m_sending;
    }
    // Only a decision is added for a sent picture; waiting, applying and timed out give an empty
    // text here. 0x10 with state 3 reads "Delivered; Approved by" and the reviewer; without a
    // delivery word the "; " is left out.
    if (const std::wstring review = Reviewed(reviewState, reviewer); !review.empty()) {
        line += (line.empty() ? L"" : L"; ") + review;
    }
    return Printable(line);
}

std::wstring ImageHeaderTexts::StatusLine(const CHistoryItemImage& item) const {
    return StatusLine(item.IsIncoming(), item.GetDeliveryStatus(), item.GetReview().State(),
                      item.GetReview().Reviewer());
}

std::wstring ImageHeaderTexts::SourceText(int source) const {
    switch (source) {
        case CHistoryItemImage::kCamera:
            return m_camera;
        case CHistoryItemImage::kLibrary:
            return m_gallery;
        default:
            return {};
    }
}

std::wstring ImageHeaderTexts::Printable(std::wstring text) {
    for (wchar_t& c : text) {
        if (c < 32) {
            c = L' ';
        }
    }
    return text;
}

}  // namespace conversation
