#pragma once

#include <string>

class CClient;

namespace WIZARDS {

// The "title" of the localisation's `section`, or of its `subsection` when one is given, with "%name%" replaced by
// the product name of the server configuration; empty where the client, its language or the text is missing.
std::wstring LocalisedTitle(CClient* client, const char* section, const char* subsection);

}  // namespace WIZARDS
