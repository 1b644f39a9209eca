#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contacts/CBuddyList.h"
#include "net/CNetworkJob.h"
#include "net/IConsequence.h"

namespace test {

// Services of a contact list that make no profile request and keep no channel disconnected.
inline BUDDY_::CBuddyList::Services QuietBuddyListServices() {
    return {[](const std::vector<std::shared_ptr<BUDDY_::CItem>>&, std::unique_ptr<IConsequence>) {
                return std::shared_ptr<CNetworkJob>();
            },
            [](const std::wstring&) { return false; }};
}

}  // namespace test
