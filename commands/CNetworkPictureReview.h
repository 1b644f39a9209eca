#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "session/CNetworkDirectConv.h"

// Approves or declines a received picture that awaits review by sending its message back with the verdict: the
// message's JSON object without "review" and "reviewed_by", with "approved" set, written compactly. The image item's
// review state follows (`setReview`: 2 pending from the start, 3 approved, 4 declined, 1 failed, with the
// reviewer's name the reply gives); a verdict given already counts as the one recorded.
//
// Made on the UI thread; stepped on the network job runner's thread, where the hooks run.
class CNetworkPictureReview : public CNetworkDirectConv {
public:
    enum { kFailed = 1, kPending = 2, kApproved = 3, kDeclined = 4 };

    using SetReview = std::function<void(int state, const std::wstring& reviewer)>;

    // `done` (may be null) hears whether a location accepted the verdict.
    CNetworkPictureReview(CClient* client, std::shared_ptr<BUDDY_::CItem> target, SetReview setReview,
                          const std::string& message, bool approve, std::function<void(bool succeeded)> done);

    bool OnReply(const Json::Value& reply, std::string& error) override;
    void OnFinished(bool reached, const std::vector<std::string>& errors) override;

    const std::string& GetBody() const { return m_body; }

    // The message as it goes back with the verdict; empty when `message` is no JSON object.
    static std::string ReviewBody(const std::string& message, bool approve);

private:
    void Record(int state, bool approve);

    const SetReview m_setReview;
    const std::function<void(bool)> m_done;
    const std::string m_body;
    bool m_approve;
    std::wstring m_reviewer;
};
