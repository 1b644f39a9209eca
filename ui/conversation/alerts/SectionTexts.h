#pragma once

#include <memory>
#include <string>
#include <string_view>

class CClient;

namespace LNG {
class CSection;
}

namespace conversation {

// The texts of one language section of the controller's language, each with the built-in fallback that stands for
// a text the language lacks or leaves empty. Used on the UI thread.
class SectionTexts {
public:
    SectionTexts(CClient* client, std::string_view section);

    std::wstring Text(std::string_view key, const wchar_t* fallback = L"") const;

private:
    std::shared_ptr<LNG::CSection> m_section;
};

// What an alert without text shows, the receiver's own default: "send_call_alert"'s "default", else "Orvan me!".
std::wstring EmptyAlertText(CClient* client);

}  // namespace conversation
