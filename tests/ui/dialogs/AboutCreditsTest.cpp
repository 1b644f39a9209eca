/*
 * Checks the text that fills the credits box of the about dialog, without opening a window. One
 * test covers the digest that stands for a user name, one the diagnostics built from hand-filled
 * values, and one the whole text as it is put together for a client: the libraries' notices first,
 * then the diagnostics read from that client.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/HexMd5.h"
#include "tests/support/RecordingClient.h"
#include "ui/dialogs/about/AboutCredits.h"

namespace {

using dialogs::AboutDiagnostics;

std::string Md5Of(const std::string& text) {
    return Md5Hex(text.data(), text.size());
}

// Only ASCII letters change case: the two UTF-8 bytes of the "ü" go into the digest as they are,
// while the letters around them are raised. A locale-aware conversion would give another digest
// for such names.
TEST(AboutCreditsTest, TheClientNetworkIdIsTheDigestOfTheNameWithItsBytesUpperCased) {
    struct Case {
        std::string name;
        std::string digestOf;
    };
    for (const Case& c : {Case{"alice", "ALICE"}, Case{"ALICE", "ALICE"}, Case{"Bob.Smith-2", "BOB.SMITH-2"},
                          Case{"j\xC3\xBCrgen", "J\xC3\xBCRGEN"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dialogs::ClientNetworkId(c.name), Md5Of(c.digestOf));
    }
    // The loop uses the same MD5 helper for its expected values, so this literal pins the digest
    // itself. An empty name gives an empty id, not the digest of no bytes.
    EXPECT_EQ(dialogs::ClientNetworkId("alice"), "b6b818304a439f91fc90b3fe8dd35be8");
    EXPECT_EQ(dialogs::ClientNetworkId(""), "");
}

TEST(AboutCreditsTest, TheDiagnosticsShowWhatTheClientHasAndSayWhatItLacks) {
    AboutDiagnostics signedOut;
    signedOut.settingsFolder = L"/home/u/.config/talvik";
    AboutDiagnostics named = signedOut;
    named.instance = L"second";
    named.portable = true;
    AboutDiagnostics signedIn = signedOut;
    signedIn.supernode = "UDP 127.0.0.1:5000 0";
    signedIn.locations = {"10.0.0.2:6000", "192.168.1.5:6001"};
    signedIn.publicKey = "MIIBCgKC";
    signedIn.username = "alice";
    // The copy keeps the supernode text that starts with "UDP", so the expected "Connection: TCP"
    // can come only from the tcpOnly flag.
    AboutDiagnostics tcp = signedIn;
    tcp.tcpOnly = true;
    tcp.locations = {"10.0.0.2:6000"};
    const std::wstring id = L"b6b818304a439f91fc90b3fe8dd35be8";
    struct Case {
        const char* what;
        AboutDiagnostics diagnostics;
        std::wstring text;
    };
    const Case cases[] = {
        {"signed out", signedOut,
         L"Local storage: /home/u/.config/talvik\r\nPortable mode: no\r\nSupernode: <not connected>\r\n"
         L"Locations: <empty>\r\nPublic key: "},
        {"an instance, portable", named,
         L"Local storage: /home/u/.config/talvik\r\nRunning instance Id: second\r\nPortable mode: yes\r\n"
         L"Supernode: <not connected>\r\nLocations: <empty>\r\nPublic key: "},
        {"signed in", signedIn,
         L"Local storage: /home/u/.config/talvik\r\nPortable mode: no\r\nSupernode: UDP 127.0.0.1:5000 0\r\n"
         L"Connection: UDP\r\nLocations: 10.0.0.2:6000; 192.168.1.5:6001\r\nPublic key: MIIBCgKC\r\n"
         L"Client network ID: " +
             id},
        {"TCP only", tcp,
         L"Local storage: /home/u/.config/talvik\r\nPortable mode: no\r\nSupernode: UDP 127.0.0.1:5000 0\r\n"
         L"Connection: TCP\r\nLocations: 10.0.0.2:6000\r\nPublic key: MIIBCgKC\r\nClient network ID: " +
             id},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dialogs::DiagnosticsText(c.diagnostics), c.text);
    }
}

TEST(AboutCreditsTest, WithoutBrandedCreditsTheBoxHoldsTheLibrariesNoticesThenTheDiagnostics) {
    const std::wstring notices = dialogs::BuiltInCredits();
    for (const wchar_t* library : {L"OpenSSL 3", L"Apache License, Version 2.0", L"Speex", L"Opus", L"SQLite", L"zlib",
                                   L"libpng", L"Independent JPEG Group", L"libcurl", L"{fmt}"}) {
        EXPECT_NE(notices.find(library), std::wstring::npos) << library;
    }
    // The first \n must sit directly behind the first \r. A text with no break fails too, because
    // npos + 1 wraps to 0.
    EXPECT_EQ(notices.find(L"\n"), notices.find(L"\r\n") + 1) << "line breaks are \\r\\n for the text box";

    test::RecordingClient client;
    const std::wstring text = dialogs::AboutCreditsText(&client);
    EXPECT_EQ(text.substr(0, notices.size()), notices);
    EXPECT_EQ(text.substr(notices.size()),
              L"\r\n\r\n\r\n\r\n" + dialogs::DiagnosticsText(dialogs::ReadDiagnostics(&client)));
    // A null client is accepted and leaves the settings folder empty.
    EXPECT_EQ(dialogs::ReadDiagnostics(nullptr).settingsFolder, L"");
}

}  // namespace
