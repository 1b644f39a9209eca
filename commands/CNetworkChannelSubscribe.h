#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "foundation/SharedBytes.h"
#include "net/CNetworkJobWithCB.h"
#include "session/CNetworkTarget.h"

class CClient;
class CDispatcher;

namespace BUDDY_ {
class CChannel;
}

// A request about a channel answered by the supernode that serves the channel: sent through the supernode link to
// the channel's own locations, one location at a time, with the client's location as the return route, until one
// location has answered whole (a member may read its answer over several packets). The location that answered
// becomes the channel's first location; a channel that no location answered is marked inaccessible, and the request
// then finishes with 1 (0 once a location answered). The controller hears that the channel changed either way. Log
// lines begin with "NCS:" or name the channel; they never hold a body.
//
// Stepped, finished and cancelled on the network job runner's thread; replies reach the candidates' connections
// through the link's receiving thread, and the job only polls them.
class CNetworkChannelSubscribe : public CNetworkJobWithCB {
public:
    // What a member makes of one reply packet besides the candidate states: more packets are to come.
    static constexpr int kMoreToCome = 5;

    void Step() override;

protected:
    // `body` is the request (UTF-8 JSON), `logName` names it in log lines; `callback` may be null.
    CNetworkChannelSubscribe(CClient* client, std::shared_ptr<CDispatcher> link,
                             std::shared_ptr<BUDDY_::CChannel> channel, std::string body, std::wstring logName,
                             std::unique_ptr<IConsequence> callback);

    // One reply packet of a location: the candidate's next state (DirectCandidate::kFailed, kAnswered or kReading),
    // or kMoreToCome. The step that reads an answer whole finishes the job once the location is stored, so that
    // the completion callback sees the whole outcome.
    virtual int HandleReply(const std::shared_ptr<BUDDY_::CChannel>& channel, const SharedBytes& packet,
                            std::size_t size) = 0;

    CClient* const m_client;

private:
    void Run();
    void Begin();
    std::vector<CNetworkLocation> ChannelLocations() const;
    void StepFirstCandidate();
    void Send(DirectCandidate& candidate);
    // Reads what has come for the candidate and hands each packet to the member.
    void ReadReply(DirectCandidate& candidate);
    void Answer(DirectCandidate& candidate);
    void Fail(DirectCandidate& candidate, const wchar_t* reason);
    void End();
    std::wstring ChannelName() const;

    const std::shared_ptr<CDispatcher> m_link;
    const std::shared_ptr<BUDDY_::CChannel> m_channel;
    const std::string m_body;
    const std::wstring m_logName;
    CNetworkTarget m_target;
};
