#pragma once

#include <memory>
#include <string>

#include "foundation/CSection.h"
#include "foundation/CStaticContent.h"
#include "platform/system/Locale.h"

namespace LNG {

// The language manager: the language files found, the chosen language, and its sections (GetSection). Its own
// GetText is always empty: the manager holds no texts. Every operation may be called from any thread.
class CLanguage : public CSection {
public:
    // Lists the language files once; true.
    virtual bool EnsureLanguageList() = 0;
    // Loads the language `code` (empty means "en"). When it has no usable file, the language of the user's locale
    // is loaded instead and written into `code`; failing that, English when `code` was another language (`code`
    // keeps the request). False when no language file is loaded: texts then come from the built-in ones alone.
    virtual bool SetLanguage(std::wstring& code) = 0;
    // Whether the current language is written right to left: "ar" and "he", compared exactly.
    virtual bool IsRightToLeft() = 0;
    // The current language; empty when none is loaded.
    virtual std::wstring GetLanguage() = 0;
    virtual std::wstring GetDefaultLanguage() = 0;
    // The listed languages in the order of their display names; an index out of range gives an empty text.
    virtual int GetLanguageCount() = 0;
    virtual std::wstring GetLanguageCode(int index) = 0;
    virtual std::wstring GetLanguageName(int index) = 0;
    // The first listed language serving the locale id; empty when none does.
    virtual std::wstring GetLanguageForLcid(plat::LCID lcid) = 0;
    virtual std::shared_ptr<CStaticContent> GetStaticContent() = 0;
    // The text `text` points to; empty for null.
    virtual std::wstring MakeText(const wchar_t* text) = 0;
};

}  // namespace LNG
