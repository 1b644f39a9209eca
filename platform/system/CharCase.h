#pragma once

#include <string>

namespace plat {

// Upper-cases the text in place, character by character, with Unicode's simple mappings whatever the user's locale
// (as CharUpperW does with the invariant tables); "ß" stays, never becoming "SS".
void CharUpperW(std::wstring& text);

// A character's class by Unicode's tables whatever the user's locale, so that a verdict on a text (a password's
// complexity) is the same in every environment the program starts in. A digit is a decimal digit 0 to 9.
bool IsCharAlphaW(wchar_t c);
bool IsCharAlphaNumericW(wchar_t c);
bool IsCharUpperW(wchar_t c);
bool IsCharLowerW(wchar_t c);
bool IsCharDigitW(wchar_t c);

}  // namespace plat
