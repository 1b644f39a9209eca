#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>

#include "platform/ui/Accessibility.h"

namespace plat {
class IWebView;
}

// What the page's window.external reaches of the chat window.
class IOrvanExternalHost {
public:
    virtual ~IOrvanExternalHost() = default;
    virtual void RequestPlayback(const std::string& historyId) = 0;
    virtual void RequestInteractive(const std::string& historyId, bool inBrowser) = 0;
    virtual void RequestStopPlayback() = 0;
    virtual void LoadOlderPage() = 0;
    virtual void OpenEmbeddedLink(const std::wstring& url) = 0;
    virtual void OnHeartBeat() = 0;
};

// The page's window.external: six methods by exact name, each taking a fixed number of texts. The page shows other
// users' texts, so every call is outside input: its name, count, types and lengths are checked before anything
// runs (a history id at most 64 characters of letters, digits, "_" and "-"; a link at most 2048 characters).
// UI thread.
class COrvanExternalObject {
public:
    static constexpr plat::HRESULT DISP_E_TYPEMISMATCH = static_cast<plat::HRESULT>(0x80020005);
    static constexpr plat::HRESULT DISP_E_BADPARAMCOUNT = static_cast<plat::HRESULT>(0x8002000E);
    static constexpr std::size_t kMaxIdLength = 64;
    static constexpr std::size_t kMaxUrlLength = 2048;

    explicit COrvanExternalObject(IOrvanExternalHost& host) : m_host(host) {}

    // Offers the methods to the view's pages from its next document on.
    void Install(plat::IWebView& view);
    // Runs the method `name` with `arguments` (a JSON array): S_OK once it ran or refused a text (an empty or
    // malformed id, a link too long); DISP_E_MEMBERNOTFOUND, DISP_E_BADPARAMCOUNT or DISP_E_TYPEMISMATCH, running
    // nothing. An argument is a text or an integer, which stands as its decimal text.
    plat::HRESULT Invoke(const std::string& name, const Json::Value& arguments);

private:
    IOrvanExternalHost& m_host;
};
