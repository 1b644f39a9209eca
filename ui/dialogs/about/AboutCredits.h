#pragma once

#include <string>
#include <vector>

class CClient;

namespace dialogs {

// What support staff may ask a user to read out of the about box, gathered from the running client.
struct AboutDiagnostics {
    std::wstring settingsFolder;
    // Empty when the program runs under no instance name.
    std::wstring instance;
    bool portable = false;
    // The current supernode with its protocol; empty while there is none.
    std::string supernode;
    bool tcpOnly = false;
    // The client's own locations, each without protocol.
    std::vector<std::string> locations;
    // The bare Base64 body of the public key; empty without a key pair.
    std::string publicKey;
    // The signed-in user name in UTF-8; empty before sign-in.
    std::string username;
};

// The lower-case hexadecimal MD5 digest of the user name with every byte upper-cased (ASCII letters only, so that
// the bytes of a multi-byte character stay as they are); empty for an empty name.
std::string ClientNetworkId(const std::string& username);

// The diagnostics block of the about box, its lines ended by "\r\n" as the read-only text box shows them.
std::wstring DiagnosticsText(const AboutDiagnostics& diagnostics);

// Reads the diagnostics from `client`, which may be null (then only the process-wide values are filled in).
AboutDiagnostics ReadDiagnostics(CClient* client);

// The attribution notices of the libraries the program links, from the program's text resource, with "\r\n" line
// breaks; empty when the resource is missing.
std::wstring BuiltInCredits();

// The text box's content: the branding's credits when it has any, else the built-in notices, four line breaks and
// the diagnostics.
std::wstring AboutCreditsText(CClient* client);

}  // namespace dialogs
