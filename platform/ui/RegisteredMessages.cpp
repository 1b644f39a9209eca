/*
 * Hands out message numbers in the order names are first registered. The table is kept under one
 * mutex, and a name met again gets its earlier number.
 */
#include "platform/ui/RegisteredMessages.h"

#include <map>
#include <mutex>

#include "foundation/vocabulary/CaseFold.h"
#include "platform/kernel/Thread.h"

namespace plat {
namespace {

constexpr UINT kFirstRegistered = 0xC000;
constexpr UINT kLastRegistered = 0xFFFF;

std::mutex g_mutex;
std::map<std::wstring, UINT>& Registered() {
    static auto* names = new std::map<std::wstring, UINT>;
    return *names;
}

}  // namespace

UINT RegisterWindowMessage(const std::wstring& name) {
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(g_mutex);
    auto& names = Registered();
    const std::wstring key = foundation::FoldCase(name);
    if (auto it = names.find(key); it != names.end()) {
        return it->second;
    }
    // No name is ever removed, so the count gives the next free number: after three names the
    // fourth gets 0xC003.
    const UINT message = kFirstRegistered + static_cast<UINT>(names.size());
    if (message > kLastRegistered) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    names.emplace(key, message);
    return message;
}

}  // namespace plat
