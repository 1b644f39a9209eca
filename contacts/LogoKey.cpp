/*
 * Folds case while the URL is still wide text, then converts and hashes it.
 */
#include "contacts/LogoKey.h"

#include "contacts/Md5Text.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"

std::string BUDDY_::LogoKey(std::wstring_view url) {
    return Md5Text(foundation::WideToUtf16LeBytes(foundation::FoldCase(url)));
}
