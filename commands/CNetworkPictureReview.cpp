/*
 * Sends an approval or refusal of a picture and reports its progress through m_setReview: pending
 * from the constructor, then approved, declined or failed as OnReply reads each reply. m_done
 * hears at the end whether a location was reached.
 */
#include "commands/CNetworkPictureReview.h"

#include "client/CClient.h"
#include "contacts/JsonValues.h"
#include "foundation/vocabulary/AsciiText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CDispatcher.h"
#include "platform/system/Json.h"

CNetworkPictureReview::CNetworkPictureReview(CClient* client, std::shared_ptr<BUDDY_::CItem> target,
                                             SetReview setReview, const std::string& message, bool approve,
                                             std::function<void(bool)> done)
    : CNetworkDirectConv(client, client->GetSocketDispatcher(), std::move(target), L"PictureReview"),
      m_setReview(std::move(setReview)),
      m_done(std::move(done)),
      m_body(ReviewBody(message, approve)),
      m_approve(approve) {
    SetBody(m_body);
    // Runs inside the constructor, so the callback must not rely on the finished object.
    if (m_setReview) {
        m_setReview(kPending, {});
    }
}

std::string CNetworkPictureReview::ReviewBody(const std::string& message, bool approve) {
    Json::Value object;
    // Text that is not a JSON object gives an empty body.
    if (!plat::ParseJson(message, object, nullptr, plat::JsonSyntax::kStrict) || !object.isObject()) {
        return {};
    }
    // Traces of an earlier review are dropped, so that "approved" alone carries the verdict.
    object.removeMember("review");
    object.removeMember("reviewed_by");
    object["approved"] = approve;
    return BUDDY_::CompactJson(object);
}

bool CNetworkPictureReview::OnReply(const Json::Value& reply, std::string& error) {
    // Read before the verdict, because Record passes the reviewer on.
    if (const Json::Value& reviewer = reply["reviewed_by"]; reviewer.isString()) {
        m_reviewer = Utf8ToWide(reviewer.asString());
    }
    if (const Json::Value& status = reply["status"];
        status.isString() && foundation::EqualsAsciiNoCase(status.asString(), "success")) {
        Record(m_approve ? kApproved : kDeclined, m_approve);
        return true;
    }
    if (const Json::Value& refusal = reply["error"]; refusal.isString()) {
        error = refusal.asString();
        // An earlier verdict settles the matter even against this one: approving and hearing
        // "already declined" records kDeclined and sets m_approve to false. Unlike "success",
        // these texts must match in case.
        if (error == "already approved" || error == "already declined") {
            const bool approved = error == "already approved";
            Record(approved ? kApproved : kDeclined, approved);
            return true;
        }
    }
    // Keeps the reviewer named in a failed reply from being reported with a later one.
    m_reviewer.clear();
    if (m_setReview) {
        m_setReview(kFailed, {});
    }
    return false;
}

void CNetworkPictureReview::Record(int state, bool approve) {
    m_approve = approve;
    if (m_setReview) {
        m_setReview(state, m_reviewer);
    }
}

void CNetworkPictureReview::OnFinished(bool reached, const std::vector<std::string>&) {
    if (m_done) {
        m_done(reached);
    }
}
