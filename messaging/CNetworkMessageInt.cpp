/*
 * Carries one voice command to many recipients as a state machine driven by repeated calls of
 * Step. A step takes the active recipients through their locations: prepare, send, check, read and
 * judge the reply, report the first acceptance. Recipients that have ended then leave the active
 * queue and waiting ones move up. Replies also feed the job itself, as the first message id
 * learned goes into the bodies built later. A connecting job tells the controller its outcomes;
 * subclasses hear of theirs through OnReply and OnTargetFailed.
 */
#include "messaging/CNetworkMessageInt.h"

#include "audio/CAudioEncipher.h"
#include "audio/CAudioFilterInflateBase.h"
#include "client/CClient.h"
#include "contacts/CItem.h"
#include "foundation/Base64.h"
#include "foundation/ProcessFlags.h"
#include "messaging/MessagingLog.h"
#include "messaging/SignallingReply.h"
#include "messaging/VoiceCommandBody.h"
#include "net/CUdpConnectionWin32.h"
#include "session/CNetworkCheckUser.h"
#include "session/CommandLogText.h"

namespace {

using MESSAGING::LogMessaging;
using MESSAGING::W;

// The stream header as the recipient's decoder wants it: enciphered as one packet when the message is, so that only
// the recipient reads it; the plain header when enciphering yields nothing.
std::string CodecHeaderText(const AudioHeaderDesc& header, CAudioEncipher* cipher) {
    if (header.IsEmpty()) {
        return {};
    }
    // Enciphering needs both the business edition and a cipher; otherwise the header goes out as
    // plain Base64.
    if (IsBusinessEdition() && cipher) {
        const AudioHeaderDesc sealed = cipher->EncryptPacket(header.data.get(), header.length);
        if (!sealed.IsEmpty()) {
            return Base64Encode(sealed.data.get(), sealed.length);
        }
    }
    return Base64Encode(header.data.get(), header.length);
}

std::wstring NameOf(const std::shared_ptr<BUDDY_::CItem>& recipient) {
    return recipient ? recipient->GetName() : std::wstring(L"<unknown>");
}

const wchar_t* KindOf(const std::shared_ptr<BUDDY_::CItem>& recipient) {
    return recipient && recipient->IsMultiUser() ? L"channel" : L"user";
}

// Finished says only that no location is left to try, whether or not one accepted; IsReached tells
// the two apart.
bool IsEnded(const CNetworkTarget& target) {
    return target.GetState() == CNetworkTarget::kFailed || target.GetState() == CNetworkTarget::kFinished;
}

}  // namespace

// The members are used here instead of messageId and cipher, which have been moved from by then.
// m_needsNewId is fixed at this point and stays true after a reply has named the message.
CNetworkMessageInt::CNetworkMessageInt(CClient* client, std::shared_ptr<CDispatcher> dispatcher,
                                       const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients,
                                       std::string messageId, std::string uid,
                                       const std::shared_ptr<CAudioFilter>& encoder,
                                       std::shared_ptr<CAudioEncipher> cipher, bool connect)
    : CMessageCommonBase(client, std::move(dispatcher), std::move(messageId), connect),
      m_encoder(encoder),
      m_uid(std::move(uid)),
      m_cipher(std::move(cipher)),
      m_needsNewId(connect && m_messageId.empty()) {
    if (encoder) {
        // An encoder of another type leaves the codec name empty; its packet duration and header
        // are still taken.
        if (auto* codec = dynamic_cast<CAudioFilterInflateBase*>(encoder.get())) {
            m_codec = WideToUtf8(codec->GetCodecName());
        }
        m_duration = encoder->GetPacketDuration();
        m_codecHeader = CodecHeaderText(encoder->GetHeader(), m_cipher.get());
    }
    for (const auto& recipient : recipients) {
        // Null recipients take no place in the queues. With 12 real ones the first 10 become
        // active and 2 wait; with none the job is done at its first step.
        if (recipient) {
            auto& queue = m_active.size() < kMaxActive ? m_active : m_waiting;
            queue.emplace_back(CNetworkTarget::kInitial, recipient, std::vector<CNetworkLocation>{}, false);
        }
    }
}

void CNetworkMessageInt::Step() {
    if (m_done) {
        return;
    }
    // Comes true one step after the last recipient ended, because the queues are emptied further
    // down.
    if (m_active.empty() && m_waiting.empty()) {
        m_done = true;
        return;
    }
    // Replies still awaited no longer count: active recipients not yet reached are refused with
    // "cancel", and those already connected stay as reported.
    if (m_cancelRequested) {
        for (CNetworkTarget& target : m_active) {
            RefuseUnreported("cancel", 0, target);
        }
        m_done = true;
        return;
    }
    // Fresh for each step, so a refusal carries only an error and a time stamp that came in during
    // the same step.
    StepNews news;
    for (CNetworkTarget& target : m_active) {
        StepTarget(target, news);
    }
    // Ended recipients leave in the step that ended them, so EndTarget runs at most once for each.
    std::erase_if(m_active, IsEnded);
    MoveUp();
}

void CNetworkMessageInt::OnReply(bool, const std::string&) {}

std::string CNetworkMessageInt::BuildBody(const Item& recipient) const {
    if (!m_connect) {
        return MESSAGING::EndMessageBody(m_messageId, recipient, m_size);
    }
    const MESSAGING::Announcement announcement{.recipient = recipient,
                                               .messageId = m_messageId,
                                               .uid = m_uid,
                                               .eid = m_eid,
                                               .codec = m_codec,
                                               .duration = m_duration,
                                               .codecHeader = m_codecHeader,
                                               .cipher = m_cipher,
                                               .sts = std::nullopt};
    // Chosen at each send. If 11 recipients start without an id, the first 10 may get a setup,
    // while the eleventh, moving up after a reply named the message, gets the message command with
    // that id.
    return m_messageId.empty() ? MESSAGING::MessageSetupBody(Client(), announcement)
                               : MESSAGING::MessageBody(Client(), announcement);
}

void CNetworkMessageInt::OnTargetFailed(const std::shared_ptr<BUDDY_::CItem>&) {}

void CNetworkMessageInt::RefuseUnreported(const std::string& error, std::int64_t timestamp, CNetworkTarget& target) {
    // A job that ends a message has no connection to refuse. The test of IsReached matters on a
    // cancel, where some active recipients may already be connected.
    if (m_connect && !target.IsReached()) {
        Client()->OnMessageOutConnectRefused(target.GetContact(), m_messageId, m_uid, m_needsNewId, error, timestamp);
    }
}

// A target's locations are resolved and sent to in the same step; each entry may pass several states in one step.
void CNetworkMessageInt::StepTarget(CNetworkTarget& target, StepNews& news) {
    // A target left running here goes on to its locations at once; one left failed skips them and
    // is ended below.
    if (target.GetState() == CNetworkTarget::kInitial) {
        PrepareTarget(target);
    }
    if (target.GetState() == CNetworkTarget::kRunning) {
        auto& entries = target.GetLocations();
        for (DirectCandidate& entry : entries) {
            StepEntry(target, entry, news);
        }
        // Erased after the loop, as erasing within it would invalidate the entry in use. A
        // location still awaiting its reply keeps the recipient active even when another has
        // accepted.
        std::erase_if(entries, [](const DirectCandidate& entry) { return entry.IsFinal(); });
        if (entries.empty()) {
            target.SetState(CNetworkTarget::kFinished);
        }
    }
    if (IsEnded(target) && !target.IsReached()) {
        EndTarget(target, news);
    }
}

void CNetworkMessageInt::StepEntry(CNetworkTarget& target, DirectCandidate& entry, StepNews& news) {
    const Item& recipient = target.GetContact();
    // Keep the tests in this order: each reads the state the one before may have set, and a
    // swapped pair would hold an entry back until the next step.
    if (entry.state == DirectCandidate::kNew) {
        SendToLocation(recipient, entry, BuildBody(recipient));
    }
    if (entry.state == DirectCandidate::kSent) {
        CheckSent(recipient, entry);
    }
    if (entry.state == DirectCandidate::kReading && TakeReply(recipient, entry)) {
        JudgeReply(recipient, entry, news);
    }
    if (entry.state == DirectCandidate::kAnswered) {
        Report(target, entry);
    }
}

void CNetworkMessageInt::JudgeReply(const Item& recipient, DirectCandidate& entry, StepNews& news) {
    Json::Value reply;
    std::string error;
    bool accepted = false;
    // OnReply hears only of replies that could be opened. A failure without a text becomes
    // "receive error", which also gives the log line below the detail its format needs.
    if (OpenReply(recipient, entry, reply, error)) {
        accepted = ParseReply(reply, error, news.timestamp);
        OnReply(accepted, error);
    } else if (error.empty()) {
        error = "receive error";
    }
    // The first error text of the step is kept: after "busy" from one location and "rejected" from
    // the next, the refusal says "busy".
    if (news.firstError.empty()) {
        news.firstError = error;
    }
    if (accepted) {
        entry.state = DirectCandidate::kAnswered;
        LogMessaging(Client(), kLogInfo, L"Sent %s [%s] in %dms to %s %s [%s]", Command(), W(m_messageId), ElapsedMs(),
                     KindOf(recipient), NameOf(recipient), session::LocationLogText(entry.location));
        return;
    }
    entry.state = DirectCandidate::kFailed;
    LogEntry(kLogError, L"Can't send %s [%s] (%s) to %s %s [%s]", recipient, entry.location, W(error));
}

// Only a "success" accepts: a reply that neither accepts nor names an error refuses as "rejected".
bool CNetworkMessageInt::ParseReply(const Json::Value& reply, std::string& error, std::int64_t& timestamp) {
    const MESSAGING::SignallingReply read = MESSAGING::ReadSignallingReply(reply);
    // The first id wins: ids in later replies are ignored, so that the bodies built from then on
    // name the same message.
    if (m_messageId.empty()) {
        m_messageId = read.messageId;
    }
    error = read.error;
    // A reply without a stamp leaves the one from an earlier reply of the step; of several stamps
    // the last counts.
    if (read.hasTimestamp) {
        timestamp = read.timestamp;
    }
    return read.accepted;
}

// Only the first accepting location of a recipient is reported.
void CNetworkMessageInt::Report(CNetworkTarget& target, const DirectCandidate& entry) {
    const bool reported = target.IsReached();
    // Set before the early return, so for end_message jobs too: this is what keeps StepTarget from
    // treating the recipient as unreached.
    target.SetReached();
    if (!m_connect || reported) {
        return;
    }
    CNetworkLocation address;
    entry.connection->GetAddress(address);
    // A mismatch is only logged; the controller gets the entry's own location either way.
    if (address.address.sin_addr.s_addr != entry.location.address.sin_addr.s_addr ||
        address.address.sin_port != entry.location.address.sin_port) {
        LogMessaging(Client(), kLogError, L"Connect logic error [%s] != [%s]", session::LocationLogText(address),
                     session::LocationLogText(entry.location));
    }
    // The choice between 2 and 1 rests on m_needsNewId, since m_messageId may have been filled in
    // by a reply and no longer shows that the job began without one.
    Client()->OnMessageOutConnected(target.GetContact(), m_encoder, m_cipher, m_messageId, m_uid, entry.location,
                                    m_needsNewId ? 2 : 1, m_priority ? 2 : 0, m_eid);
}

// A recipient none of whose locations accepted: refused, and a plain contact's state read again.
void CNetworkMessageInt::EndTarget(CNetworkTarget& target, const StepNews& news) {
    const Item& recipient = target.GetContact();
    if (m_connect) {
        RefuseUnreported(news.firstError, news.timestamp, target);
        if (!recipient->IsMultiUser()) {
            Client()->PostNetworkJob(std::make_shared<CNetworkCheckUser>(Client(), WideToUtf8(recipient->GetName())));
        }
    }
    // A recipient whose locations were all tried in vain is finished, not failed, and is not
    // passed on here.
    if (target.GetState() == CNetworkTarget::kFailed) {
        OnTargetFailed(recipient);
    }
}

void CNetworkMessageInt::MoveUp() {
    // If 3 of 10 active recipients ended while 2 waited, 7 stay and both move up, making 9. Their
    // first step is the next one, as this runs after the loop over the active queue.
    while (m_active.size() < kMaxActive && !m_waiting.empty()) {
        m_active.push_back(std::move(m_waiting.front()));
        m_waiting.pop_front();
    }
}

void CNetworkMessageInt::LogFailure(const Item& recipient, const DirectCandidate& entry, Failure failure) {
    // Indexed by the value of Failure, so the lines must keep the order of that enum, and a new
    // value needs its line here.
    static constexpr const wchar_t* kLines[] = {
        L"Failed to send %s [%s] (invalid location) to %s %s [%s]",
        L"Failed to send %s [%s] (connect error) to %s %s [%s]",
        L"Failed to send %s [%s] (send error) to %s %s [%s]",
        L"Failed to send %s [%s] (send failed) to %s %s [%s]",
        L"Failed to send %s [%s] (read error) to %s %s [%s]",
        L"Failed to send %s [%s] (read failed) to %s %s [%s]",
    };
    LogEntry(kLogError, kLines[static_cast<int>(failure)], recipient, entry.location);
}

void CNetworkMessageInt::LogEntry(int level, const wchar_t* format, const Item& recipient,
                                  const CNetworkLocation& location, const std::wstring& detail) {
    const std::wstring address = session::LocationLogText(location);
    // Format and detail must agree: a format has five places without a detail and six with one,
    // where the detail comes third.
    if (detail.empty()) {
        LogMessaging(Client(), level, format, Command(), W(m_messageId), KindOf(recipient), NameOf(recipient), address);
    } else {
        LogMessaging(Client(), level, format, Command(), W(m_messageId), detail, KindOf(recipient), NameOf(recipient),
                     address);
    }
}
