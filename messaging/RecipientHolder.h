#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/CLock.h"

namespace BUDDY_ {
class CItem;
}

namespace MESSAGING {

// The recipients of a voice message under a lock of their own. With one recipient the single slot holds it and the
// list is empty; with several the list holds them all and the single slot keeps the first.
class RecipientHolder {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;

    // Makes `item` the only recipient (none for an empty item).
    void Set(const Item& item);
    // Ignores an empty item.
    void Add(const Item& item);
    void Remove(const Item& item);
    std::uint32_t Count();
    // The only recipient or the first of several; empty with none.
    Item First();
    std::vector<Item> All();

private:
    THREAD_MISC::CLock m_lock;
    Item m_single;
    std::vector<Item> m_list;
    std::uint32_t m_count = 0;
};

}  // namespace MESSAGING
