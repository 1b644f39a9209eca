#include "audio/CVistaAudioWD.h"

#include <cstdio>

#include "foundation/CLogger.h"
#include "foundation/LogLevels.h"
#include "foundation/LogTags.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/InputFileStream.h"
#include "platform/ui/MessageQueue.h"

namespace {

constexpr plat::WPARAM kAdded = 1;
constexpr plat::WPARAM kRemoved = 2;

// The name ALSA gives the PCM device of a node "pcmC<card>D<device><p|c>"; empty when it has none.
std::string PcmName(const std::string& node) {
    unsigned card = 0;
    unsigned device = 0;
    char direction = 0;
    if (std::sscanf(node.c_str(), "pcmC%uD%u%c", &card, &device, &direction) != 3) {
        return {};
    }
    plat::InputFileStream info("/proc/asound/card" + std::to_string(card) + "/pcm" + std::to_string(device) +
                               direction + "/info");
    constexpr std::string_view kNameField = "name: ";
    for (std::string line; std::getline(info, line);) {
        if (line.starts_with(kNameField)) {
            return line.substr(kNameField.size());
        }
    }
    return {};
}

}  // namespace

CVistaAudioWD::CVistaAudioWD(plat::HWND window, plat::UINT message, CLogger* log, const std::filesystem::path& folder)
    : m_window(window),
      m_message(message),
      m_log(log),
      m_watcher(folder, [this](bool added, const std::string& node) { OnNode(added, node); }) {
    if (!m_watcher.IsWatching()) {
        LogTag(m_log, kLogTagAudio, kLogError, L"Failed to init audio notifications iface:0x%X",
               static_cast<unsigned>(errno));
    }
}

void CVistaAudioWD::OnNode(bool added, const std::string& node) {
    const std::wstring id = Utf8ToWide(node);
    const std::string name = PcmName(node);
    const std::wstring display = name.empty() ? id : Utf8ToWide(name);
    LogTag(m_log, kLogTagAudio, kLogInfo, added ? L"Audio device added: %s (%s)" : L"Audio device removed: %s (%s)", id,
           display);
    const plat::WPARAM code = added ? kAdded : kRemoved;
    plat::PostMessage(m_window, m_message, code, static_cast<plat::LPARAM>(code));
}
