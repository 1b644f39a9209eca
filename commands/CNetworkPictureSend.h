#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/Time.h"
#include "session/CNetworkDirectConv.h"

// What the outgoing shared-image item tells the announcement of its picture.
struct PictureAnnouncement {
    std::shared_ptr<BUDDY_::CItem> recipient;
    std::string mimeType;
    std::string id;
    std::string server;
    bool camera = false;
    // When the picture was taken ("tts", the recipient's sent time of the item) and when it was shared ("sts").
    plat::FILETIME takenTime{};
    plat::FILETIME messageTime{};
};

// Announces an uploaded picture to its recipient ("image") through the recipient's locations. The outcome goes to
// the gallery's handling of the item (`onSent`): 0 when a location accepted, else 25 for the refusals "authorise"
// and "channel_readonly", 10 for "invalid request", 1 for any other failure.
//
// Made on any thread; stepped on the network job runner's thread, where `onSent` runs.
class CNetworkPictureSend : public CNetworkDirectConv {
public:
    CNetworkPictureSend(CClient* client, const PictureAnnouncement& picture, std::function<void(int code)> onSent);

    bool OnReply(const Json::Value& reply, std::string& error) override;
    void OnFinished(bool reached, const std::vector<std::string>& errors) override;

    const std::string& GetBody() const { return m_body; }
    int GetResultCode() const { return m_result; }

    static constexpr int kUnknown = 35;

private:
    const std::function<void(int)> m_onSent;
    const std::string m_body;
    std::string m_error;
    int m_result = kUnknown;
};
