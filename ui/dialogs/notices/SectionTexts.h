#pragma once

#include <memory>
#include <string>

class CClient;

namespace LNG {
class CSection;
}

namespace dialogs {

// The texts of one section of the client's language, empty where the client, its language or the key is missing.
class SectionTexts {
public:
    SectionTexts(CClient* client, const char* section);

    std::wstring operator()(const char* key) const;

private:
    std::shared_ptr<LNG::CSection> m_section;
};

}  // namespace dialogs
