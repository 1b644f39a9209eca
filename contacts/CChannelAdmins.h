#pragma once

#include <json/value.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace BUDDY_ {

class CChannel;

// The administrators of a channel as the administrators reply tells them. Made by the administrators request and
// kept by whoever shows it; the channel holds it only weakly, so the reply fills it only while it is shown.
class CChannelAdmins {
public:
    explicit CChannelAdmins(std::weak_ptr<CChannel> channel);

    // Replaces the four values with those of the reply object; members of the wrong type are skipped.
    void ReadJson(const Json::Value& reply);

    std::shared_ptr<CChannel> GetChannel() const;
    std::vector<std::wstring> GetAdministrators() const;
    std::vector<std::wstring> GetModerators() const;
    std::vector<std::wstring> GetFreeSubscriptions() const;
    std::wstring GetOwner() const;

private:
    const std::weak_ptr<CChannel> m_channel;
    mutable std::mutex m_mutex;
    std::vector<std::wstring> m_administrators;
    std::vector<std::wstring> m_moderators;
    std::vector<std::wstring> m_freeSubscriptions;
    std::wstring m_owner;
};

}  // namespace BUDDY_
