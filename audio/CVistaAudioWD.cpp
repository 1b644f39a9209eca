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
constexpr plat::WPARAM kStateChanged = 3;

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

// The card of a control node "controlC<card>".
bool ControlCard(const std::string& node, unsigned& card) {
    int end = 0;
    return std::sscanf(node.c_str(), "controlC%u%n", &card, &end) == 1 && static_cast<std::size_t>(end) == node.size();
}

// As an endpoint is named for its jack and its card: "Headphone (HDA Intel PCH)" for the card's "Headphone Jack";
// the id when the card has no name.
std::wstring JackDisplayText(const std::wstring& id, const std::string& jack, const std::string& card) {
    constexpr std::string_view kSuffix = " Jack";
    if (card.empty()) {
        return id;
    }
    const std::string socket = jack.ends_with(kSuffix) ? jack.substr(0, jack.size() - kSuffix.size()) : jack;
    return Utf8ToWide(socket + " (" + card + ")");
}

}  // namespace

CVistaAudioWD::CVistaAudioWD(plat::HWND window, plat::UINT message, CLogger* log, const std::filesystem::path& folder)
    : m_window(window),
      m_message(message),
      m_log(log),
      m_watcher(folder, [this](NodeEvent event, const std::string& node) { OnNode(event, node); }) {
    if (!m_watcher.IsWatching()) {
        LogTag(m_log, kLogTagAudio, kLogError, L"Failed to init audio notifications iface:0x%X",
               static_cast<unsigned>(errno));
    }
}

void CVistaAudioWD::OnNode(NodeEvent event, const std::string& node) {
    if (unsigned card = 0; ControlCard(node, card)) {
        OnControlNode(event, card);
    } else if (node.starts_with("pcm") && (event == NodeEvent::Made || event == NodeEvent::Removed)) {
        // The devices there at the start are in the lists already.
        OnPcmNode(event == NodeEvent::Made, node);
    }
}

void CVistaAudioWD::OnPcmNode(bool added, const std::string& node) {
    const std::wstring id = Utf8ToWide(node);
    const std::string name = PcmName(node);
    const std::wstring display = name.empty() ? id : Utf8ToWide(name);
    LogTag(m_log, kLogTagAudio, kLogInfo, added ? L"Audio device added: %s (%s)" : L"Audio device removed: %s (%s)", id,
           display);
    Post(added ? kAdded : kRemoved);
}

// A card's control node may be made before udev lets the user open it: each change of its permissions tries again.
void CVistaAudioWD::OnControlNode(NodeEvent event, unsigned card) {
    if (event == NodeEvent::Removed) {
        m_cards.erase(card);
        return;
    }
    if (const auto watched = m_cards.find(card); watched != m_cards.end() && watched->second->IsWatching()) {
        return;
    }
    std::unique_ptr<plat::CardJacks> jacks = plat::OpenCardJacks(card);
    if (!jacks) {
        return;
    }
    const std::string cardName = jacks->CardName();
    const std::string node = "controlC" + std::to_string(card);
    m_cards[card] =
        std::make_unique<plat::JackWatch>(std::move(jacks), [this, node, cardName](const plat::JackChange& change) {
            const std::wstring id = Utf8ToWide(node + "/" + change.name);
            OnJack(id, JackDisplayText(id, change.name, cardName), change.plugged);
        });
}

// The states of an endpoint whose jack is plugged (active, 1) or pulled (unplugged, 8).
void CVistaAudioWD::OnJack(const std::wstring& id, const std::wstring& display, bool plugged) {
    LogTag(m_log, kLogTagAudio, kLogInfo, L"New state '%s' for %s (%s)", plugged ? L"active" : L"unplugged", id,
           display);
    Post(kStateChanged);
}

void CVistaAudioWD::Post(plat::WPARAM code) {
    plat::PostMessage(m_window, m_message, code, static_cast<plat::LPARAM>(code));
}
