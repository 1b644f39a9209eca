#pragma once

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/CItem.h"
#include "foundation/CLock.h"

class CClient;
class CUserSettingsWin32;

namespace BUDDY_ {

class CAdHoc;

// The ad-hoc conversations, beside the list's sorted items, in arrival order, with the service's stamp of them.
// Filled from the service's conversation list, pushed invitations and, at start, the user's cache file, which it
// writes when it is destroyed. Readers run on the UI thread and the receiving thread, writers on the job runner's
// and the receiving thread; the container's own lock guards every walk of the vector.
class CAdHocList {
public:
    // Reads the cache of the signed-in user, when the client knows one. `client` must outlive the list; the
    // conversations made share `lock`, the contact list's model lock.
    CAdHocList(CClient* client, ModelLock lock);
    // Writes the cache whenever the user is known.
    ~CAdHocList();
    CAdHocList(const CAdHocList&) = delete;
    CAdHocList& operator=(const CAdHocList&) = delete;

    // Reads a whole container text (the cache); a text that does not parse changes nothing.
    void LoadFromText(const std::string& text);
    // Replaces every conversation with those of the array's objects that carry an "id" and takes the stamp, then
    // the signed-in user, for whom the cache is written.
    void ReadJson(const Json::Value& conversations, const Json::Value& stamp);
    // Appends the conversation of an object unless one with its key is held; only then is its "cts" taken.
    bool UpdateFromJson(const Json::Value& object);
    // Appends the conversation unless one with its key is held.
    bool Add(const std::shared_ptr<CAdHoc>& conversation);
    // The conversation whose key equals `key` exactly (the last one when several do); empty when none.
    std::shared_ptr<CAdHoc> FindByKey(std::string_view key) const;
    std::shared_ptr<CAdHoc> FindByName(std::wstring_view name) const;
    // Erases the first conversation with that key.
    bool Remove(std::string_view key);
    void GetAll(std::vector<std::shared_ptr<CAdHoc>>& conversations) const;
    // 0 until the service gave one.
    std::int64_t GetTimestamp() const;
    // An integer, or a real number truncated; any other value leaves the stamp as it is.
    void SetTimestamp(const Json::Value& stamp);
    // The container's text: the stamp, then every conversation.
    std::string WriteJson() const;

private:
    std::shared_ptr<CAdHoc> MakeConversation(const Json::Value& object) const;
    std::wstring ClientUserName() const;

    CClient* const m_client;
    const ModelLock m_modelLock;
    // Taken at construction: the destructor writes the cache while its owner, the client included, may be going.
    const std::shared_ptr<CUserSettingsWin32> m_settings;
    mutable THREAD_MISC::CLock m_lock;
    // Guarded by m_lock.
    std::wstring m_userName;
    std::vector<std::shared_ptr<CAdHoc>> m_conversations;
    std::int64_t m_timestamp = 0;
};

}  // namespace BUDDY_
