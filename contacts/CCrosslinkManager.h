#pragma once

#include <json/value.h>

#include <memory>
#include <string_view>
#include <vector>

#include "foundation/CLock.h"

struct CrosslinkInfo;

// The current cross-network links of the user's network. The list is replaced whole at every read, never edited,
// so a reader keeps a consistent copy by holding the shared pointer it was given.
class CCrosslinkManager {
public:
    using Links = std::vector<std::shared_ptr<CrosslinkInfo>>;

    CCrosslinkManager() = default;
    CCrosslinkManager(const CCrosslinkManager&) = delete;
    CCrosslinkManager& operator=(const CCrosslinkManager&) = delete;

    // Installs the links of the contact list's "crosslinks" array; any other value installs an empty list.
    void ReadJson(const Json::Value& links);
    // Empty before the first read.
    std::shared_ptr<const Links> GetList() const;
    std::shared_ptr<CrosslinkInfo> FindById(std::string_view id) const;

private:
    mutable THREAD_MISC::CLock m_lock;
    std::shared_ptr<const Links> m_links;
};
