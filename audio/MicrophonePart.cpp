/*
 * Looks for a microphone by name, first in the endpoint's own friendly name and then in the
 * elements of its capture mixer. The mixer is opened only when the friendly name does not match,
 * and a mixer that cannot be opened counts as no microphone.
 */
#include "audio/MicrophonePart.h"

#include <cwctype>
#include <string_view>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/audio/DeviceMixer.h"

namespace audio {

namespace {

bool IsWordCharacter(wchar_t c) {
    return std::iswalnum(static_cast<wint_t>(c)) != 0;
}

// Whether `name` holds "mic" or "microphone" as a word of its own, ignoring case.
bool NamesMicrophone(std::wstring_view name) {
    std::wstring word;
    // The extra pass at i == size closes a word that ends the name. "Headset Mic Boost" matches at
    // the space after "Mic", while "Microphones" stays one longer word and does not match.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && IsWordCharacter(name[i])) {
            word += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(name[i])));
            continue;
        }
        if (word == L"mic" || word == L"microphone") {
            return true;
        }
        word.clear();
    }
    return false;
}

}  // namespace

std::wstring FindMicrophonePart(const plat::AudioEndpoint& endpoint) {
    if (NamesMicrophone(endpoint.friendlyName)) {
        return endpoint.friendlyName;
    }
    const auto mixer = plat::OpenDeviceMixer(plat::AudioFlow::Capture, WideToUtf8(endpoint.id));
    if (!mixer) {
        return {};
    }
    for (const std::string& element : mixer->ElementNames()) {
        const std::wstring name = Utf8ToWide(element);
        if (NamesMicrophone(name)) {
            return name;
        }
    }
    return {};
}

bool HasMicrophonePart(const plat::AudioEndpoint& endpoint) {
    return !FindMicrophonePart(endpoint).empty();
}

}  // namespace audio
