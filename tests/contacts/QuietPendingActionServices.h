/*
 * Builds the callbacks a CPendingActionManager is given in tests: each ignores its arguments and
 * hands back a default-constructed Job, so an edit can be tried without a request being made.
 */
#pragma once

#include <memory>
#include <string>

#include "contacts/CPendingActionManager.h"
#include "net/CNetworkJob.h"
#include "net/IConsequence.h"

namespace test {

// Services of an optimistic-edit manager that make no request.
inline CPendingActionManager::Services QuietPendingActionServices() {
    using Job = CPendingActionManager::Job;
    // The lambdas match Services by position, so their order matters.
    return {[](const std::wstring&, const std::wstring&, std::unique_ptr<IConsequence>) { return Job(); },
            [](const std::wstring&, const std::string&, std::unique_ptr<IConsequence>) { return Job(); },
            [](bool, const std::wstring&, std::unique_ptr<IConsequence>) { return Job(); },
            [](const std::string&, bool) { return Job(); },
            [](const std::wstring&) { return Job(); },
            [](const std::shared_ptr<BUDDY_::CChannel>&) { return Job(); }};
}

}  // namespace test
