#pragma once

#include <string>
#include <string_view>

namespace BUDDY_ {

// The picture cache's key of a company logo: the MD5 of the UTF-16LE bytes of the lower-cased URL, so that URLs
// differing only in letter case share one picture.
std::string LogoKey(std::wstring_view url);

}  // namespace BUDDY_
