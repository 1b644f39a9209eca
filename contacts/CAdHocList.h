#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/CLock.h"

namespace BUDDY_ {

class CAdHoc;

// The ad-hoc conversations, beside the list's sorted items, in arrival order. Readers run on the UI thread and
// the receiving thread, writers on the job runner's and the receiving thread; the container's own lock guards
// every walk of the vector.
class CAdHocList {
public:
    CAdHocList() = default;
    CAdHocList(const CAdHocList&) = delete;
    CAdHocList& operator=(const CAdHocList&) = delete;

    // Appends the conversation unless one with its key is held.
    bool Add(const std::shared_ptr<CAdHoc>& conversation);
    // The conversation whose key equals `key` exactly (the last one when several do); empty when none.
    std::shared_ptr<CAdHoc> FindByKey(std::string_view key) const;
    std::shared_ptr<CAdHoc> FindByName(std::wstring_view name) const;
    // Erases the first conversation with that key.
    bool Remove(std::string_view key);
    void GetAll(std::vector<std::shared_ptr<CAdHoc>>& conversations) const;

private:
    mutable THREAD_MISC::CLock m_lock;
    std::vector<std::shared_ptr<CAdHoc>> m_conversations;
};

}  // namespace BUDDY_
