/*
 * Checks the plain text report about the program and its system. Facts supplies one complete set
 * of values, which the first test compares with the whole report. The second test changes a fact
 * or two for each case and looks for the line that must result, so a case names only what differs
 * from that set.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/shell/frame/SystemInfoText.h"

namespace {

// The network, the radio gateway, both proxies and the active voice switch are left at their
// defaults, which the report shows as no network, "disabled" and "activated: false".
shell::SystemFacts Facts() {
    shell::SystemFacts facts;
    facts.titleName = L"OrvanTeam";
    facts.version = L"1.2.3.4";
    facts.distribution = "Debian GNU/Linux 12 (bookworm)";
    facts.kernel = "6.1.0-18-amd64";
    facts.memoryKnown = true;
    // In order: load in percent, total and available physical bytes, total and available virtual
    // bytes. The report prints both totals before the available amounts, in units of 2^20 bytes,
    // so 8ull << 30 becomes 8192MB.
    facts.memory = {37, 8ull << 30, 5ull << 30, 10ull << 30, 6ull << 30};
    facts.recordingDevice = L"Built-in Microphone";
    facts.playbackDevice = L"Built-in Speakers";
    facts.voxAllowed = true;
    facts.tlsAllowed = true;
    return facts;
}

TEST(SystemInfoText, TellsTheProgramTheSystemItsMemoryDevicesAndOptions) {
    EXPECT_EQ(shell::BuildSystemInfoText(Facts()),
              L"OrvanTeam 1.2.3.4 (Linux)\r\n"
              L"Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64\r\n"
              L"Environment proxy disabled\r\n"
              L"MB proxy disabled\r\n"
              L"Memory load 37%\r\n"
              L"Total physical memory 8192MB\r\n"
              L"Total virtual memory 10240MB\r\n"
              L"Available physical memory 5120MB\r\n"
              L"Available virtual memory 6144MB\r\n"
              L"Built-in Microphone\r\n"
              L"Built-in Speakers\r\n"
              L"VOX allowed: true, activated: false\r\n"
              L"TLS allowed: true\r\n");
}

// `adjust` is a plain function pointer, so the lambdas in the table can't capture anything. `line`
// is a fragment of the report, not all of it.
struct LineCase {
    const char* name;
    void (*adjust)(shell::SystemFacts&);
    const wchar_t* line;
};

// A report that others read holds no proxy credentials: the environment's proxy comes without them, the program's
// own only as host and port.
TEST(SystemInfoText, ItsLinesFollowTheFacts) {
    // The line breaks in the fragments pin a line's start and end, so extra text on it fails the
    // search. The fragment for missing memory figures spans two lines: the device must follow the
    // proxy directly, which shows that all five memory lines are gone. Without a distribution the
    // word Linux stands before the kernel.
    const LineCase cases[] = {
        {"a network and the radio gateway",
         [](shell::SystemFacts& f) {
             f.network = L"talvik";
             f.radioGateway = true;
         },
         L"OrvanTeam 1.2.3.4 Network: talvik (Linux, Radio Gateway)\r\n"},
        {"an unknown distribution", [](shell::SystemFacts& f) { f.distribution.clear(); },
         L"\r\nLinux 6.1.0-18-amd64\r\n"},
        {"the environment's proxy", [](shell::SystemFacts& f) { f.environmentProxy = "proxy.test:3128"; },
         L"\r\nEnvironment proxy enabled (proxy.test:3128)\r\n"},
        {"the program's proxy",
         [](shell::SystemFacts& f) {
             f.ownProxyEnabled = true;
             f.ownProxyServer = "proxy.test:8080";
         },
         L"\r\nMB proxy enabled (proxy.test 8080)\r\n"},
        {"the program's proxy with credentials",
         [](shell::SystemFacts& f) {
             f.ownProxyEnabled = true;
             // Everything up to the @ is dropped and the colon before the port becomes a space,
             // which leaves "proxy.test 8080".
             f.ownProxyServer = "ann:secret@proxy.test:8080";
         },
         L"\r\nMB proxy enabled (proxy.test 8080)\r\n"},
        {"no memory figures", [](shell::SystemFacts& f) { f.memoryKnown = false; },
         L"MB proxy disabled\r\nBuilt-in Microphone\r\n"},
        {"voice activation on", [](shell::SystemFacts& f) { f.voxActive = true; },
         L"\r\nVOX allowed: true, activated: true\r\n"},
    };
    for (const LineCase& c : cases) {
        // A fresh set for each case keeps one adjustment from leaking into the next.
        shell::SystemFacts facts = Facts();
        c.adjust(facts);
        const std::wstring text = shell::BuildSystemInfoText(facts);
        // Narrowing character by character is enough for the failure message, as the facts used
        // here are plain ASCII.
        EXPECT_NE(text.find(c.line), std::wstring::npos) << c.name << ":\n" << std::string(text.begin(), text.end());
        EXPECT_EQ(text.find(L"secret"), std::wstring::npos) << c.name;
    }
}

}  // namespace
