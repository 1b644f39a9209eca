/*
 * Each function works on its own copy and returns it, so the caller's text stays as it was.
 */
#include "foundation/PathText.h"

#include <algorithm>

#include "foundation/vocabulary/TextConvert.h"

std::filesystem::path foundation::PathFromText(std::wstring_view text) {
    return std::filesystem::path(WideToUtf8(text));
}

std::wstring foundation::PathToText(const std::filesystem::path& path) {
    return Utf8ToWide(path.string());
}

std::wstring foundation::WithForwardSlashes(std::wstring_view path) {
    std::wstring text(path);
    std::replace(text.begin(), text.end(), L'\\', L'/');
    return text;
}

std::wstring foundation::WithTrailingSlash(std::wstring_view folder) {
    std::wstring text(folder);
    // An empty text also becomes "/", the root folder, so a caller for whom empty means "none"
    // must test before the call.
    if (text.empty() || text.back() != L'/') {
        text += L'/';
    }
    return text;
}
