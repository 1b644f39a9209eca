/*
 * Turns codes and server error strings into texts for the user, in two steps: a constant table
 * gives a localisation key, and LocalText looks that key up in the current language. GetErrorText
 * then fills the placeholders, and ChannelStatusText combines connection state, error, user count
 * and premium mark into one line. The links at the end come from the customization and the server
 * configuration instead. Unknown codes and missing texts end as an empty string, but a channel
 * error without a key is shown in the server's own words.
 */
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "app/controller/CClientCore.h"
#include "contacts/CChannel.h"
#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/Clocks.h"
#include "foundation/TextEdit.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CServers.h"

// The user-visible texts the windows and the session ask for: error texts, presence names, a channel's status line
// and the service's links. The built-in English texts hold every key below, so a language that lacks one falls back
// to English.
namespace controller {
namespace {

using KeyTable = std::pair<std::string_view, std::string_view>;

// The localisation keys of the error codes (section "errors"); a code without a row has no text.
constexpr std::array<std::pair<int, std::string_view>, 39> kErrorKeys{{
    {1, "unknown"},
    {2, "invalid_credentials"},
    {3, "existing_username"},
    {4, "invalid_username"},
    {5, "empty_username"},
    {6, "existing_channelname"},
    {7, "sign_in_error"},
    {8, "sign_in_unavailable"},
    {9, "supernode_unavailable"},
    {10, "old_version"},
    {11, "network_suspended"},
    {12, "reconnecting"},
    {13, "kicked"},
    {14, "sign_up_error"},
    {15, "sign_up_unavailable"},
    {16, "daily_rate_exceeded"},
    {17, "weekly_rate_exceeded"},
    {18, "monthly_rate_exceeded"},
    {19, "add_contact_offline"},
    {20, "add_contact_error"},
    {21, "add_contact_exists"},
    {22, "channel_not_found"},
    {23, "change_password_offline"},
    {24, "change_password_password"},
    {25, "no_permission"},
    {26, "proxy_unavailable"},
    {27, "proxy_auth_error"},
    {31, "wrong_network"},
    {32, "contact_list_error"},
    {33, "no_connection"},
    {34, "connection_lost"},
    {35, "err_pending"},
    {36, "err_cancelled"},
    {37, "err_bf"},
    {38, "err_banned"},
    {39, "err_need_tls"},
    {42, "err_need_auth"},
    {43, "err_auth_fail"},
    {44, "err_inactive_acc"},
}};

// The presence names (section "statuses") by code; 6 has none.
constexpr std::array<std::string_view, 8> kStatusKeys{"offline", "standby",    "online", "busy",
                                                      "away",    "headphones", "",       "not_in_list"};

// A channel's server error texts and their keys (section "statuses"), not connected and otherwise.
constexpr std::array<KeyTable, 9> kDisconnectedKeys{{
    {"invalid password", "invalid_password"},
    {"blocked", "blocked"},
    {"channel_closed", "closed"},
    {"channel busy", "ch_busy"},
    {"channel full", "ch_full"},
    {"no phone", "ch_rvp"},
    {"no email", "ch_eml"},
    {"no subscription", "ch_no_subs"},
}};
// The same server error can need another text once the channel is connected: "no phone" gives
// ch_rvp while disconnected and ch_rvp_spk here. Busy and full read alike in both, so their rows
// have to be kept in step.
constexpr std::array<KeyTable, 10> kConnectedKeys{{
    {"penalty", "penalty"},
    {"no recipient", "ch_norecip"},
    {"no host", "ch_nohost"},
    {"empty", "ch_empty"},
    {"channel_readonly", "ch_readonly"},
    {"woodpecker prohibited", "ch_speeding"},
    {"empty message", "ch_empty_msg"},
    {"channel busy", "ch_busy"},
    {"channel full", "ch_full"},
    {"no phone", "ch_rvp_spk"},
}};

// Status codes that ChannelStatusText treats apart; it takes any other code as connected.
constexpr int kNotConnected = 0;
constexpr int kConnecting = 6;

// Matches the whole error string, case included. An empty result means no row fits. The returned
// view points into a string literal, so it may outlive the call.
template <std::size_t N>
std::string_view KeyOf(const std::array<KeyTable, N>& table, std::string_view error) {
    const auto found =
        std::find_if(table.begin(), table.end(), [&](const KeyTable& row) { return row.first == error; });
    return found == table.end() ? std::string_view() : found->second;
}

}  // namespace

// An unset language, an empty key or an unknown section gives an empty text, so callers may pass
// on a key they did not find. The local copy of the language pointer serves both the check and the
// lookup.
std::wstring CClientCore::LocalText(std::string_view section, std::string_view key) {
    const auto language = m_settingsGroup.language;
    const auto part = language && !key.empty() ? language->GetSection(section) : nullptr;
    return part ? part->GetText(key) : std::wstring();
}

std::wstring CClientCore::GetErrorText(int code) {
    const auto row =
        std::find_if(kErrorKeys.begin(), kErrorKeys.end(), [code](const auto& r) { return r.first == code; });
    if (row == kErrorKeys.end()) {
        return {};
    }
    std::wstring text =
        ReplaceAll(LocalText("errors", row->second), L"%name%", m_settingsGroup.servers->GetNetworkDisplayName());
    // The text counts down to the next automatic sign-in. The comparison comes before the
    // subtraction because the values are unsigned and a time already past would wrap; it gives 0
    // instead. The added 100 ms keeps a tick that comes slightly late from dropping a second: 4950
    // ms left gives 5050 / 1000 = 5, whereas 4850 ms gives 4.
    if (code == 12) {
        const std::uint64_t next = m_session.nextAutoSignIn;
        const std::uint64_t now = GetTickCount64Ms();
        const std::uint64_t seconds = next > now ? (next - now + 100) / 1000 : 0;
        text = ReplaceAll(text, L"$s", std::to_wstring(seconds));
    } else if (code == 10) {
        const std::wstring host = Utf8ToWide(m_settingsGroup.servers->GetWebHost());
        // The host goes in twice between percent signs: a host H turns $s into %H%H%.
        text = ReplaceAll(text, L"$s", L"%" + host + L"%" + host + L"%");
    }
    return text;
}

std::wstring CClientCore::GetStatusName(int status) {
    // The range is checked before the cast, since a negative code would become a huge index. Code
    // 6 passes the check, but its empty key makes LocalText answer an empty text.
    if (status < 0 || status >= static_cast<int>(kStatusKeys.size())) {
        return {};
    }
    return LocalText("statuses", kStatusKeys[static_cast<std::size_t>(status)]);
}

std::wstring CClientCore::GetChannelStatusText(const std::shared_ptr<BUDDY_::CItem>& channel) {
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(channel);
    return buddy ? ChannelStatusText(channel, buddy->GetStatusErrorText()) : std::wstring();
}

// The error is a parameter, so a text can be made for an error other than the one stored in the
// contact. Null or an item that is no CBuddy gives an empty text.
std::wstring CClientCore::ChannelStatusText(const std::shared_ptr<BUDDY_::CItem>& channel, const std::string& error) {
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(channel);
    if (!buddy) {
        return {};
    }
    const int status = buddy->GetStatusCode();
    // Without a key the server's own words are shown, converted from UTF-8, so that a new kind of
    // error still tells the user something.
    const auto described = [&](std::string_view key) {
        return key.empty() ? Utf8ToWide(error) : LocalText("statuses", key);
    };
    const auto asChannel = std::dynamic_pointer_cast<BUDDY_::CChannel>(channel);
    // The mark is empty both for a channel that is not premium and for a language without the
    // text; either way the line stays undecorated.
    const std::wstring mark = asChannel && asChannel->IsPremium() ? LocalText("statuses", "ch_prem") : std::wstring();
    std::wstring text;
    if (status == kNotConnected) {
        text = error.empty() ? LocalText("statuses", "disconnected") : described(KeyOf(kDisconnectedKeys, error));
    } else if (status == kConnecting) {
        text = LocalText("statuses", "connecting");
    } else if (!error.empty()) {
        text = described(KeyOf(kConnectedKeys, error));
    } else {
        // Connected without an error: the count follows the label and the mark comes last, as in
        // "label 12, mark". The other states put it in front, as in "[mark] text", which is why
        // this branch returns early.
        text = LocalText("statuses", "users_online") + L" " + std::to_wstring(channel->GetOnlineCount());
        return mark.empty() ? text : text + L", " + mark;
    }
    return mark.empty() ? text : L"[" + mark + L"] " + text;
}

std::wstring CClientCore::GetBrandLink(int kind) {
    const auto& brand = *m_settingsGroup.customization;
    switch (kind) {
        case 0:
            return brand.GetMainUrl(false);
        case 1:
            return brand.GetHelpUrl();
        case 2:
            return brand.GetHelpAudioUrl();
        default:
            return {};
    }
}

std::wstring CClientCore::GetReportLink() {
    return m_settingsGroup.customization->GetReportUrl();
}

// The configuration names the web host bare as a rule; the URL opener takes only http and https links.
std::wstring CClientCore::GetForgotPasswordLink() {
    const std::wstring host = Utf8ToWide(m_settingsGroup.servers->GetWebHost());
    const bool hasScheme = host.find(L"://") != std::wstring::npos;
    return (hasScheme ? host : L"https://" + host) + L"/?forgot_password=1";
}

std::wstring CClientCore::GetAbuseReportLink(bool channel) {
    return m_settingsGroup.customization->GetAbuseReportHost() + (channel ? L"/abusive-channel" : L"/abusive-user");
}

}  // namespace controller
