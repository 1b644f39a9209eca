/*
 * Produces the text of the about box in two steps: ReadDiagnostics copies what it needs from the
 * client into a plain struct, and DiagnosticsText formats that struct without the client.
 * AboutCreditsText joins the result to the notices from the program's resource, unless the
 * branding brings its own credits; those replace everything, the diagnostics included.
 */
#include "ui/dialogs/about/AboutCredits.h"

#include "client/CClient.h"
#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/HexMd5.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/PortableMode.h"
#include "foundation/StartOptions.h"
#include "foundation/TextEdit.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CNetworkLocation.h"
#include "net/CRsa.h"
#include "platform/system/Resources.h"

namespace dialogs {

namespace {

constexpr plat::WORD kCreditsResource = 101;

// Separates the locations with "; " and writes a visible placeholder for an empty list.
std::wstring JoinedLocations(const std::vector<std::string>& locations) {
    if (locations.empty()) {
        return L"<empty>";
    }
    std::wstring joined;
    for (const std::string& location : locations) {
        joined += (joined.empty() ? L"" : L"; ") + Utf8ToWide(location);
    }
    return joined;
}

// Both results end with a line break, so the caller adds "Locations" without one in front.
std::wstring SupernodeLines(const AboutDiagnostics& diagnostics) {
    if (diagnostics.supernode.empty()) {
        return L"<not connected>\r\n";
    }
    return Utf8ToWide(diagnostics.supernode) + L"\r\nConnection: " + (diagnostics.tcpOnly ? L"TCP" : L"UDP") + L"\r\n";
}

void ReadNetwork(CClient& client, AboutDiagnostics& diagnostics) {
    // The TCP flag is read only along with a usable supernode; without one the formatted text does
    // not use it.
    if (const CNetworkLocation supernode = client.GetCurrentSupernode(); supernode.IsUsable()) {
        diagnostics.supernode = FormatAddress(supernode.address, supernode.rank, supernode.tcp, false);
        diagnostics.tcpOnly = client.IsTcpOnly();
    }
    std::vector<CNetworkLocation> own;
    // When the client cannot supply its locations the list stays empty and shows as "<empty>".
    if (client.CopyOwnLocations(own)) {
        for (const CNetworkLocation& location : own) {
            diagnostics.locations.push_back(FormatAddress(location.address, location.rank, location.tcp, true));
        }
    }
}

}  // namespace

std::string ClientNetworkId(const std::string& username) {
    std::string upper = username;
    for (char& byte : upper) {
        // Only bytes from 'a' to 'z' change, by plain arithmetic and independent of the locale.
        // The bytes of a multi-byte UTF-8 character lie outside that range. The digest depends on
        // this exact folding, so "abc" and "ABC" give the same ID.
        if (byte >= 'a' && byte <= 'z') {
            byte = static_cast<char>(byte - 'a' + 'A');
        }
    }
    return Md5Hex(upper.data(), upper.size());
}

std::wstring DiagnosticsText(const AboutDiagnostics& diagnostics) {
    std::wstring text = L"Local storage: " + diagnostics.settingsFolder;
    // An instance name and a user name get a line only when present; the other lines appear in
    // every case.
    if (!diagnostics.instance.empty()) {
        text += L"\r\nRunning instance Id: " + diagnostics.instance;
    }
    text += L"\r\nPortable mode: ";
    text += diagnostics.portable ? L"yes" : L"no";
    text += L"\r\nSupernode: " + SupernodeLines(diagnostics);
    text += L"Locations: " + JoinedLocations(diagnostics.locations) + L"\r\n";
    text += L"Public key: " + Utf8ToWide(diagnostics.publicKey);
    if (!diagnostics.username.empty()) {
        text += L"\r\nClient network ID: " + Utf8ToWide(ClientNetworkId(diagnostics.username));
    }
    return text;
}

AboutDiagnostics ReadDiagnostics(CClient* client) {
    AboutDiagnostics diagnostics;
    diagnostics.instance = foundation::GetInstanceName();
    diagnostics.portable = IsPortableMode();
    // The instance name and the portable flag need no client and are already filled in here. With
    // a null client the rest keeps its defaults, which read as "<not connected>" and "<empty>".
    if (!client) {
        return diagnostics;
    }
    if (const auto settings = client->GetSettings()) {
        diagnostics.settingsFolder = settings->GetSettingsFolder();
    }
    ReadNetwork(*client, diagnostics);
    if (const auto rsa = client->GetRsa()) {
        diagnostics.publicKey = rsa->ExportPublicKey(true);
    }
    diagnostics.username = client->GetUsername();
    return diagnostics;
}

std::wstring BuiltInCredits() {
    const auto bytes = plat::LoadResourceBytes("TEXT", kCreditsResource);
    if (!bytes) {
        return {};
    }
    // A view with an explicit length, since the resource bytes need not end in a zero; it is valid
    // only while `bytes` lives.
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // Expects bare "\n" in the resource: a "\r\n" already there would become "\r\r\n".
    return ReplaceAll(Utf8ToWide(text), L"\n", L"\r\n");
}

std::wstring AboutCreditsText(CClient* client) {
    // A null client has no branding and falls through to the built-in notices.
    const auto customization = client ? client->GetCustomization() : nullptr;
    if (std::wstring branded = customization ? customization->GetCredits() : std::wstring(); !branded.empty()) {
        return branded;
    }
    return BuiltInCredits() + L"\r\n\r\n\r\n\r\n" + DiagnosticsText(ReadDiagnostics(client));
}

}  // namespace dialogs
