/*
 * Picks a language file, keeps its parsed texts beside the built-in ones and builds sections over
 * both. SetLanguage tries the requested code, then the language of the user's locale, then
 * English; LoadLanguage sets the root and the code together when a file is usable. An empty m_code
 * means that no language is loaded, and GetSection chooses its kind of section by that. A switch
 * puts a new root in place and does not edit the old one.
 */
#include "foundation/CLanguageMngWin32.h"

#include <algorithm>
#include <filesystem>

#include "foundation/CDefLangSection.h"
#include "foundation/CEmptySection.h"
#include "foundation/ClientLog.h"
#include "foundation/LanguageFile.h"
#include "foundation/LanguageSection.h"
#include "foundation/LanguageText.h"
#include "foundation/PathText.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/Resources.h"

namespace LNG {

namespace {

namespace fs = std::filesystem;
using THREAD_MISC::CGuard;

constexpr const char* kDefaultTextsType = "LOC";
constexpr plat::WORD kDefaultTextsId = 905;
constexpr const wchar_t* kDefaultLanguage = L"en";

// Never returns null. A missing or unreadable resource is logged and replaced by an empty object,
// so that whatever a failed parse left behind is dropped and lookups still have an object to
// search.
std::shared_ptr<const Json::Value> LoadDefaultTexts(CClient* client) {
    auto root = std::make_shared<Json::Value>();
    const auto bytes = plat::LoadResourceBytes(kDefaultTextsType, kDefaultTextsId);
    if (!bytes ||
        !ParseLanguageJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), *root)) {
        LogToClient(client, kLogError, L"Failed to load def strings");
        *root = Json::Value(Json::objectValue);
    }
    return root;
}

}  // namespace

// Only the built-in texts are loaded here; the folder is not read until a language is set or the
// list is asked for.
CLanguageMngWin32::CLanguageMngWin32(std::wstring_view languageFolder, CClient* client, std::wstring networkDisplayName)
    : m_folder(foundation::WithTrailingSlash(languageFolder)),
      m_networkDisplayName(std::move(networkDisplayName)),
      m_languageRoot(std::make_shared<const Json::Value>()),
      m_defaultRoot(LoadDefaultTexts(client)),
      m_staticContent(std::make_shared<CStaticContent>()) {}

std::wstring CLanguageMngWin32::GetText(std::string_view) {
    return {};
}

std::shared_ptr<CSection> CLanguageMngWin32::GetSection(std::string_view name) {
    CGuard guard(m_lock);
    const Json::Value* defaultPart = SectionOrRoot(*m_defaultRoot, *m_defaultRoot, name);
    if (!m_code.empty()) {
        return std::make_shared<LanguageSection>(m_languageRoot, SectionOrRoot(*m_languageRoot, *m_languageRoot, name),
                                                 m_defaultRoot, defaultPart);
    }
    if (m_defaultRoot->isObject()) {
        return std::make_shared<CDefLangSection>(m_defaultRoot, defaultPart);
    }
    return std::make_shared<CEmptySection>();
}

bool CLanguageMngWin32::EnsureLanguageList() {
    CGuard guard(m_lock);
    if (m_listBuilt) {
        return true;
    }
    // Set before the scan, so the folder is scanned only once, whatever the scan finds; files
    // added later are not listed.
    m_listBuilt = true;
    m_languages.clear();
    std::error_code error;
    // The error_code forms make an unreadable folder end the loop with what was found so far
    // instead of throwing.
    for (fs::directory_iterator it(foundation::PathFromText(m_folder), error), end; !error && it != end;
         it.increment(error)) {
        Json::Value root;
        LanguageEntry entry;
        // Folders and whatever else is no regular file do not read.
        if (ReadLanguageFile(it->path(), root, entry.displayName)) {
            // The whole file name is the code, with any extension: a file "de" is listed as "de".
            entry.code = foundation::PathToText(it->path().filename());
            entry.lcids = ReadLanguageIds(root);
            m_languages.push_back(std::move(entry));
        }
    }
    // Indexes given to GetLanguageCode and GetLanguageName refer to this order. Names that differ
    // only in case keep the order in which they were found.
    std::stable_sort(m_languages.begin(), m_languages.end(), [](const LanguageEntry& a, const LanguageEntry& b) {
        return CompareNoCase(a.displayName, b.displayName) < 0;
    });
    return true;
}

bool CLanguageMngWin32::SetLanguage(std::wstring& code) {
    const std::wstring requested = code.empty() ? kDefaultLanguage : code;
    CGuard guard(m_lock);
    // The language is already loaded, perhaps in another letter case: asking for "DE" while "de"
    // is current reloads nothing and leaves `code` as it was.
    if (IsEqualNoCase(requested, m_code)) {
        return true;
    }
    // Dropped before loading, so that if every attempt fails the built-in texts remain, not those
    // of the former language.
    m_languageRoot = std::make_shared<const Json::Value>();
    m_code.clear();
    if (LoadLanguage(requested)) {
        return true;
    }
    // GetLanguageForLcid searches only the list, so the list must exist first.
    EnsureLanguageList();
    const std::wstring localeCode = GetLanguageForLcid(plat::GetUserDefaultLCID());
    // A locale language equal to the request has just failed and is not tried again. `code` is
    // overwritten only once the replacement has loaded.
    if (!localeCode.empty() && localeCode != requested && LoadLanguage(localeCode)) {
        code = localeCode;
        return true;
    }
    // Goes one level deep at most: a request for "xx" calls again with "en", where this test is
    // false. The local string takes any change, so the caller's `code` still says "xx".
    if (!IsEqualNoCase(requested, kDefaultLanguage)) {
        std::wstring english = kDefaultLanguage;
        return SetLanguage(english);
    }
    return false;
}

bool CLanguageMngWin32::IsRightToLeft() {
    CGuard guard(m_lock);
    return m_code == L"ar" || m_code == L"he";
}

std::wstring CLanguageMngWin32::GetLanguage() {
    CGuard guard(m_lock);
    return m_code;
}

std::wstring CLanguageMngWin32::GetDefaultLanguage() {
    return kDefaultLanguage;
}

// Zero until EnsureLanguageList has run, either directly or through a SetLanguage that fell back.
int CLanguageMngWin32::GetLanguageCount() {
    CGuard guard(m_lock);
    return static_cast<int>(m_languages.size());
}

std::wstring CLanguageMngWin32::GetLanguageCode(int index) {
    CGuard guard(m_lock);
    const LanguageEntry* entry = Entry(index);
    return entry ? entry->code : std::wstring();
}

std::wstring CLanguageMngWin32::GetLanguageName(int index) {
    CGuard guard(m_lock);
    const LanguageEntry* entry = Entry(index);
    return entry ? entry->displayName : std::wstring();
}

std::wstring CLanguageMngWin32::GetLanguageForLcid(plat::LCID lcid) {
    CGuard guard(m_lock);
    for (const LanguageEntry& entry : m_languages) {
        if (std::ranges::find(entry.lcids, lcid) != entry.lcids.end()) {
            return entry.code;
        }
    }
    return {};
}

std::shared_ptr<CStaticContent> CLanguageMngWin32::GetStaticContent() {
    return m_staticContent;
}

std::wstring CLanguageMngWin32::MakeText(const wchar_t* text) {
    return text ? std::wstring(text) : std::wstring();
}

// Nothing is stored until the file has been found and read, so a failure leaves the current root
// and code untouched.
bool CLanguageMngWin32::LoadLanguage(const std::wstring& code) {
    const fs::path path = FindLanguageFile(foundation::PathFromText(m_folder), code);
    Json::Value root;
    std::wstring displayName;
    if (path.empty() || !ReadLanguageFile(path, root, displayName)) {
        return false;
    }
    // The name must go in now, while the texts can still be changed; the next step moves them into
    // a shared constant root.
    ReplaceNameInTexts(root, WideToUtf8(m_networkDisplayName));
    m_languageRoot = std::make_shared<const Json::Value>(std::move(root));
    m_code = code;
    return true;
}

// Gives null for an index outside the list: with three languages, 2 is valid, while 3 and -1 are
// not. The pointer leads into m_languages, so callers hold the lock while they use it.
const CLanguageMngWin32::LanguageEntry* CLanguageMngWin32::Entry(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_languages.size() ? &m_languages[index] : nullptr;
}

}  // namespace LNG
