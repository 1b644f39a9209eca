/*
 * Finds, loads and checks language files. FindLanguageFile turns a language code into a path
 * inside a folder, ReadLanguageFile loads such a path through the size limit and
 * ParseLanguageJson, and ReadLanguageIds takes the locale ids from the resulting root. Failures
 * come back as false or an empty result, with file system errors collected in error codes.
 */
#include "foundation/LanguageFile.h"

#include <json/reader.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <utility>

#include "foundation/PathText.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/Json.h"

namespace LNG {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Reads up to one byte more than a language file may have, so that a larger file is told apart.
bool ReadBoundedFile(const fs::path& path, std::string& bytes) {
    // The type is checked before opening because fopen on a named pipe could block.
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return false;
    }
    // The "e" in the mode closes the descriptor in programs started later.
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rbe"), std::fclose);
    if (!file) {
        return false;
    }
    bytes.resize(kMaxLanguageFileSize + 1);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    // A read error also ends fread early, so only ferror tells a cut-off read from the end of the
    // file.
    return !std::ferror(file.get());
}

// The leading digits of `text`, after "0x" in a hexadecimal text.
bool ParseLanguageId(std::string_view text, plat::LCID& lcid) {
    int base = 10;
    // An "x" anywhere selects base 16, but only a leading "0x" is removed, which from_chars would
    // not accept itself: "0x0407" becomes "0407" and gives 1031, while "0407" gives 407.
    if (text.find_first_of("xX") != std::string_view::npos) {
        base = 16;
        if (text.starts_with("0x") || text.starts_with("0X")) {
            text.remove_prefix(2);
        }
    }
    return std::from_chars(text.data(), text.data() + text.size(), lcid, base).ec == std::errc();
}

void AddLanguageId(const Json::Value& value, std::vector<plat::LCID>& lcids) {
    plat::LCID lcid = 0;
    if (value.isString() && ParseLanguageId(value.asString(), lcid)) {
        lcids.push_back(lcid);
    }
}

bool IsPlainFileName(std::wstring_view name) {
    // The length 2 is spelled out so that the NUL belongs to the set; without it the view would
    // end after the slash.
    return !name.empty() && name != L"." && name != L".." &&
           name.find_first_of(std::wstring_view(L"/\0", 2)) == std::wstring_view::npos;
}

}  // namespace

bool ParseLanguageJson(std::string_view text, Json::Value& root) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    return plat::ParseJson(text, root) && root.isObject();
}

bool ReadLanguageFile(const fs::path& path, Json::Value& root, std::wstring& displayName) {
    // Both outputs are cleared first, so an early return leaves nothing from a previous call.
    root = Json::Value();
    displayName.clear();
    std::string bytes;
    if (!ReadBoundedFile(path, bytes) || bytes.size() < kMinLanguageFileSize || bytes.size() > kMaxLanguageFileSize) {
        return false;
    }
    // The parse must come first, as it ensures an object to index. The const access returns null
    // for a missing member, where the non-const one would insert it into `root`.
    if (!ParseLanguageJson(bytes, root) || !std::as_const(root)["language"].isString()) {
        root = Json::Value();
        return false;
    }
    displayName = Utf8ToWide(std::as_const(root)["language"].asString());
    return true;
}

std::vector<plat::LCID> ReadLanguageIds(const Json::Value& root) {
    std::vector<plat::LCID> lcids;
    // A missing member reads as null, which AddLanguageId skips, so the list stays empty.
    const Json::Value& ids = root.isObject() ? root["language_id"] : Json::Value::nullSingleton();
    if (ids.isArray()) {
        for (const Json::Value& id : ids) {
            AddLanguageId(id, lcids);
        }
    } else {
        AddLanguageId(ids, lcids);
    }
    return lcids;
}

fs::path FindLanguageFile(const fs::path& folder, std::wstring_view code) {
    if (!IsPlainFileName(code)) {
        return {};
    }
    std::error_code error;
    const fs::path exact = folder / foundation::PathFromText(code);
    // The exact name wins over other spellings and saves the scan of the folder.
    if (fs::exists(exact, error)) {
        return exact;
    }
    // A folder that cannot be read sets `error` and ends the loop instead of throwing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (IsEqualNoCase(foundation::PathToText(it->path().filename()), code)) {
            return it->path();
        }
    }
    return {};
}

}  // namespace LNG
