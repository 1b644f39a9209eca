/*
 * Checks the text of a code box and keeps one e-mail address for the whole process. The check
 * holds no state; the two address functions share a static string, built on first use, under one
 * mutex.
 */
#include "ui/dialogs/auth/TwoFactorCode.h"

#include <algorithm>
#include <mutex>

namespace dialogs {

namespace {

constexpr std::size_t kCodeLength = 6;

std::mutex& AddressLock() {
    static std::mutex lock;
    return lock;
}

std::string& Address() {
    static std::string address;
    return address;
}

}  // namespace

std::optional<TwoFactorEntry> ReadTwoFactorCode(const std::wstring& text) {
    if (text.size() != kCodeLength || !std::ranges::all_of(text, [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
        return std::nullopt;
    }
    if (std::ranges::all_of(text, [](wchar_t c) { return c == L'0'; })) {
        return TwoFactorEntry{};
    }
    // Narrowing to char loses nothing here, as only ASCII digits got past the first check:
    // L"012345" gives "012345".
    return TwoFactorEntry{std::string(text.begin(), text.end())};
}

void RememberTwoFactorAddress(const std::string& address) {
    if (address.empty()) {
        return;
    }
    const std::lock_guard guard(AddressLock());
    Address() = address;
}

std::string TwoFactorAddress() {
    const std::lock_guard guard(AddressLock());
    return Address();
}

}  // namespace dialogs
