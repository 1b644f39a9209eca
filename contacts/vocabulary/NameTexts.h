#pragma once

#include <string>
#include <string_view>
#include <vector>

// User and item names as the contact model compares them. Case is ignored for the ASCII letters only: this
// library sits below the text utilities and must not depend on them.

// A copy without leading and trailing U+0020 blanks; tabs and other white space stay.
std::wstring TrimSpaces(std::wstring_view text);
bool EqualTrimmedNoCase(std::wstring_view a, std::wstring_view b);
// Keeps the trimmed first occurrence of every name, in order; later names equal to a kept one are dropped.
void RemoveDuplicateNames(std::vector<std::wstring>& names);
// The two service accounts that answer with recorded voice.
bool IsEchoOrVoicesName(std::wstring_view name);
