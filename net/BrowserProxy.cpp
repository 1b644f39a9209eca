#include "net/BrowserProxy.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex& ReaderMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

BrowserProxyReader& Reader() {
    static auto* reader = new BrowserProxyReader;
    return *reader;
}

// The text after `key` up to the next ";".
std::string PartAfter(std::string_view value, std::size_t keyEnd) {
    const std::string_view rest = value.substr(keyEnd);
    return std::string(rest.substr(0, rest.find(';')));
}

}  // namespace

BrowserProxy ParseBrowserProxyValue(std::string_view value) {
    BrowserProxy proxy{"HTTPS", std::string(value)};
    constexpr std::string_view kHttps = "https=";
    constexpr std::string_view kSocks = "socks=";
    if (const auto https = value.find(kHttps); https != std::string_view::npos) {
        proxy.server = PartAfter(value, https + kHttps.size());
    } else if (const auto socks = value.find(kSocks); socks != std::string_view::npos) {
        proxy.type = "SOCKS5";
        proxy.server = PartAfter(value, socks + kSocks.size());
    }
    std::erase_if(proxy.server, [](char c) { return c == ' ' || c == '\t'; });
    return proxy;
}

void SetBrowserProxyReader(BrowserProxyReader reader) {
    std::lock_guard lock(ReaderMutex());
    Reader() = std::move(reader);
}

std::shared_ptr<CProxySettings> MakeBrowserProxySettings() {
    BrowserProxyReader reader;
    {
        std::lock_guard lock(ReaderMutex());
        reader = Reader();
    }
    const std::optional<std::string> value = reader ? reader() : std::nullopt;
    auto settings = std::make_shared<CProxySettings>();
    if (value) {
        const BrowserProxy proxy = ParseBrowserProxyValue(*value);
        settings->enable = true;
        settings->type = proxy.type;
        settings->server = proxy.server;
    }
    return settings;
}
