// The settings file, which other programs and hands edit: read into the store, written, and read again. A file the
// store took must, once written, read back to the same values: the second write equals the first, the protected
// passwords compared opened (each write protects them anew).

#include <json/reader.h>
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/CUserSettingsWin32.h"
#include "foundation/PathText.h"
#include "foundation/StoredPassword.h"
#include "fuzz/support/FuzzProcess.h"
#include "platform/system/Json.h"

namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Reads `from` into a fresh store and writes everything it holds to `to`; whether the read took the file.
bool Rewrite(const std::filesystem::path& from, const std::filesystem::path& to) {
    CUserSettingsWin32 store(fuzz::Log(), L"fuzz", L"fuzz");
    const bool read = store.ReadSettingsFile(foundation::PathToText(from), Json::Value());
    store.SetModified();
    if (!store.Save(foundation::PathToText(to))) {
        fuzz::Fail("the settings could not be written", to.string());
    }
    // Nothing is left for the destructor to write into the store's own file.
    store.ClearModified();
    return read;
}

// The written file as values: its JSON (after the byte-order mark) with the passwords opened.
Json::Value Values(const std::string& text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    Json::Value root;
    if (!text.starts_with(kByteOrderMark) ||
        !plat::ParseJson(std::string_view(text).substr(kByteOrderMark.size()), root, nullptr,
                         plat::JsonSyntax::kStrict) ||
        !root.isObject()) {
        fuzz::Fail("the store wrote a file it cannot read", text);
    }
    // Each is protected for its purpose; the proxy's password for the proxy server the file names.
    const std::pair<const char*, std::string> purposes[] = {
        {"Password", foundation::StoredPasswordPurpose("Password")},
        {"ProxyAuthPassword", foundation::StoredPasswordPurpose("ProxyAuthPassword", root["ProxyServer"].asString())},
    };
    for (const auto& [key, purpose] : purposes) {
        if (root[key].isString()) {
            std::string password;
            foundation::ReadStoredPassword(root[key].asString(), purpose, &password);
            root[key] = password;
        }
    }
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path original = fuzz::WriteFile("settings/original.config", {data, size});
    const std::filesystem::path first = fuzz::Root() / "settings/first.config";
    const std::filesystem::path second = fuzz::Root() / "settings/second.config";
    if (!Rewrite(original, first)) {
        return 0;
    }
    if (!Rewrite(first, second)) {
        fuzz::Fail("the store refused its own file", ReadText(first));
    }
    const std::string firstText = ReadText(first);
    const std::string secondText = ReadText(second);
    if (Values(firstText) != Values(secondText)) {
        fuzz::Fail("the values changed between two writes", firstText + "\n----\n" + secondText);
    }
    return 0;
}
