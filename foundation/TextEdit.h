#pragma once

#include <string>
#include <string_view>

// A copy of `text` with every occurrence of `search` replaced, left to right; an inserted replacement is never
// searched again. An empty search text leaves the text unchanged.
std::wstring ReplaceAll(std::wstring_view text, std::wstring_view search, std::wstring_view replacement);
std::string ReplaceAllA(std::string_view text, std::string_view search, std::string_view replacement);

// Removes every character that a file name may not hold on any system we share files with: < > : " / \ | ? *
void SanitizeFileName(std::wstring& name);
