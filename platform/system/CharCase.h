#pragma once

#include <string>

namespace plat {

// Upper-cases the text in place, character by character, with Unicode's simple mappings whatever the user's locale
// (as CharUpperW does with the invariant tables); "ß" stays, never becoming "SS".
void CharUpperW(std::wstring& text);

}  // namespace plat
