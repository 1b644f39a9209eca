/*
 * Lays out the facts for the log and problem reports as lines of text. BuildSystemInfoText appends
 * them in a fixed order, with helpers for the proxy and memory lines, and leaves out the network,
 * kernel and memory when they are unknown. The program's own proxy setting passes through
 * ProxyHostAndPort first, which drops the login.
 */
#include "ui/shell/frame/SystemInfoText.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "foundation/vocabulary/TextConvert.h"

namespace shell {
namespace {

const wchar_t* TrueFalse(bool value) {
    return value ? L"true" : L"false";
}

std::wstring ProxyLine(const wchar_t* label, bool enabled, const std::string& server) {
    std::wstring line = std::wstring(label) + (enabled ? L" enabled" : L" disabled");
    if (enabled) {
        line += L" (" + Utf8ToWide(server) + L")";
    }
    return line + L"\r\n";
}

std::wstring MemoryLines(const plat::MemoryStatus& memory) {
    // The shift by 20 divides by 1048576 and rounds down: 8589934592 bytes give 8192MB, 1572864
    // bytes give 1MB.
    const auto mib = [](std::uint64_t bytes) { return fmt::sprintf(L"%lluMB\r\n", bytes >> 20); };
    return fmt::sprintf(L"Memory load %u%%\r\n", memory.loadPercent) + L"Total physical memory " +
           mib(memory.totalPhysical) + L"Total virtual memory " + mib(memory.totalVirtual) +
           L"Available physical memory " + mib(memory.availablePhysical) + L"Available virtual memory " +
           mib(memory.availableVirtual);
}

}  // namespace

std::wstring BuildSystemInfoText(const SystemFacts& facts) {
    std::wstring text = facts.titleName + L" " + facts.version + L" ";
    if (!facts.network.empty()) {
        text += L"Network: " + facts.network + L" ";
    }
    text += std::wstring(L"(Linux") + (facts.radioGateway ? L", Radio Gateway" : L"") + L")\r\n";
    text += Utf8ToWide(facts.distribution.empty() ? std::string("Linux") : facts.distribution);
    if (!facts.kernel.empty()) {
        text += L" " + Utf8ToWide(facts.kernel);
    }
    text += L"\r\n";
    text += ProxyLine(L"Environment proxy", !facts.environmentProxy.empty(), facts.environmentProxy);
    // The server is shown only while the proxy is enabled: "proxy:8080" gives "MB proxy enabled
    // (proxy 8080)", and a disabled one only "MB proxy disabled".
    text += ProxyLine(L"MB proxy", facts.ownProxyEnabled, ProxyHostAndPort(facts.ownProxyServer));
    if (facts.memoryKnown) {
        text += MemoryLines(facts.memory);
    }
    text += facts.recordingDevice + L"\r\n" + facts.playbackDevice + L"\r\n";
    text += std::wstring(L"VOX allowed: ") + TrueFalse(facts.voxAllowed) + L", activated: " +
            TrueFalse(facts.voxActive) + L"\r\n";
    text += std::wstring(L"TLS allowed: ") + TrueFalse(facts.tlsAllowed) + L"\r\n";
    return text;
}

std::string ProxyHostAndPort(const std::string& server) {
    // The last '@' ends the login, since a password may hold one itself: "user:p@ss@proxy:8080"
    // leaves "proxy:8080". Searching for the first would let "ss@proxy:8080" into the text.
    // Without an '@' the whole setting is kept.
    std::string hostAndPort = server.substr(server.rfind('@') == std::string::npos ? 0 : server.rfind('@') + 1);
    // Only the last colon becomes a space, so "proxy:8080" reads "proxy 8080"; a host without a
    // port stays as it is.
    if (const auto colon = hostAndPort.rfind(':'); colon != std::string::npos) {
        hostAndPort[colon] = ' ';
    }
    return hostAndPort;
}

}  // namespace shell
