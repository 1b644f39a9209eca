#include "ui/contacts/rows/CContactDrawing.h"

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/toolkit/text/Font.h"
#include "platform/ui/MessageQueue.h"
#include "ui/contacts/rows/CAnimationSource.h"

namespace {

constexpr const wchar_t* kSoloText = L"Solo mode on";
constexpr const wchar_t* kNewMessagesText = L"Got new messages";

plat::HFONT ReplaceFont(plat::HFONT old, const plat::LOGFONT& font) {
    if (old) {
        plat::DeleteFont(old);
    }
    return plat::CreateFontIndirect(&font);
}

}  // namespace

CContactDrawing::CContactDrawing(CClient& client, ITabsCB* host, CAnimationSource& icons,
                                 std::function<void()> releaseTalkButton)
    : m_client(client), m_host(host), m_icons(icons), m_releaseTalkButton(std::move(releaseTalkButton)) {
    ReloadHistorySetting();
    LoadTexts();
}

CContactDrawing::~CContactDrawing() {
    for (const plat::HFONT font : {m_regular, m_bold, m_small}) {
        if (font) {
            plat::DeleteFont(font);
        }
    }
}

void CContactDrawing::SetFonts(plat::HFONT dialogFont, plat::HWND parent) {
    plat::LOGFONT font;
    if (!plat::GetFontInfo(dialogFont, &font)) {
        return;
    }
    m_regular = ReplaceFont(m_regular, font);
    plat::LOGFONT bold = font;
    bold.lfWeight = plat::FW_BOLD;
    m_bold = ReplaceFont(m_bold, bold);
    plat::LOGFONT small = font;
    small.lfWeight = plat::FW_NORMAL;
    const auto customization = m_client.GetCustomization();
    small.lfHeight = customization && customization->IsHighDpi() ? -15 : -9;
    m_small = ReplaceFont(m_small, small);
    m_background = parent ? reinterpret_cast<plat::HBRUSH>(plat::SendMessage(parent, plat::WM_CTLCOLORDLG, 0,
                                                                             reinterpret_cast<plat::LPARAM>(parent)))
                          : nullptr;
}

void CContactDrawing::LoadTexts() {
    const auto language = m_client.GetLanguage();
    const auto section = language ? language->GetSection("contacts") : nullptr;
    const auto text = [&section](std::string_view key, const wchar_t* fallback) {
        std::wstring found = section ? section->GetText(key) : std::wstring();
        return found.empty() ? std::wstring(fallback) : found;
    };
    m_soloMarker = text("rol_solo", kSoloText);
    m_newMessagesMarker = text("rol_newmsg", kNewMessagesText);
}

void CContactDrawing::ReloadHistorySetting() {
    const auto settings = m_client.GetSettings();
    m_history = settings && settings->GetEnableHistory();
}

CAnimation& CContactDrawing::Strip() const {
    return m_icons.GetAnimation(m_compact ? CAnimationSource::kStatusSmall : CAnimationSource::kStatusLarge);
}

bool CContactDrawing::IsReplayShown(const Item& item, bool selected) const {
    return m_history && item && (item->IsContactItem() || item->IsMultiUser()) && selected;
}

bool CContactDrawing::IsSolo(const Item& item) {
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item);
    return buddy && buddy->HasSoloMark();
}

// In a channel's user list, muted means muted in that channel by this user.
bool CContactDrawing::IsMuted(const Item& item, const Item& shownChannel) {
    if (!item) {
        return false;
    }
    if (const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(shownChannel)) {
        return channel->IsUserMutedLocally(item->GetName());
    }
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item);
    return buddy && buddy->IsMuted();
}
