/*
 * Turns calls from the page's script into calls on the chat window's host. Install registers each
 * entry of kMethods with the view, and each registered callback leads to Invoke, which finds the
 * entry again by name. Invoke checks the argument count and turns the arguments into texts; the
 * entry's function then checks their content before it calls the host.
 */
#include "ui/conversation/chat/COrvanExternalObject.h"

#include <optional>
#include <string_view>
#include <vector>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/webview/WebView.h"
#include "ui/conversation/chat/MessageRendering.h"

using plat::HRESULT;

namespace {

using Texts = std::vector<std::string>;

// `run` indexes the texts without a bounds check, so `parameters` must cover the highest index it
// uses.
struct Method {
    const char* name;
    std::size_t parameters;
    void (*run)(IOrvanExternalHost& host, const Texts& texts);
};

bool IsId(const std::string& text) {
    return !text.empty() && text.size() <= COrvanExternalObject::kMaxIdLength && conversation::IsPageSafeId(text);
}

// The table of the page's methods; their dispatch ids are their places, counted from 1.
const Method kMethods[] = {
    {"StartPlayback", 1,
     [](IOrvanExternalHost& host, const Texts& texts) {
         if (IsId(texts[0])) {
             host.RequestPlayback(texts[0]);
         }
     }},
    {"RequestInteractive", 2,
     [](IOrvanExternalHost& host, const Texts& texts) {
         // Only the exact text "browser" selects the browser; any other second argument gives
         // false and is not an error.
         if (IsId(texts[0])) {
             host.RequestInteractive(texts[0], texts[1] == "browser");
         }
     }},
    {"StopPlayback", 0, [](IOrvanExternalHost& host, const Texts&) { host.RequestStopPlayback(); }},
    {"LoadNextPage", 0, [](IOrvanExternalHost& host, const Texts&) { host.LoadOlderPage(); }},
    {"OpenEmbeddedLink", 1,
     [](IOrvanExternalHost& host, const Texts& texts) {
         const std::wstring url = Utf8ToWide(texts[0]);
         // The limit counts characters of the converted wide text, not UTF-8 bytes; exactly 2048
         // still passes.
         if (!url.empty() && url.size() <= COrvanExternalObject::kMaxUrlLength) {
             host.OpenEmbeddedLink(url);
         }
     }},
    {"HeartBeat", 0, [](IOrvanExternalHost& host, const Texts&) { host.OnHeartBeat(); }},
};

// 7 gives "7" and -5 gives "-5", while true, 1.5 and null give nothing. The unsigned test comes
// first because values above the signed 64-bit maximum do not fit asInt64.
std::optional<std::string> AsText(const Json::Value& value) {
    if (value.isString()) {
        return value.asString();
    }
    if (value.isIntegral() && !value.isBool()) {
        return value.isUInt64() ? std::to_string(value.asUInt64()) : std::to_string(value.asInt64());
    }
    return std::nullopt;
}

}  // namespace

void COrvanExternalObject::Install(plat::IWebView& view) {
    for (const Method& method : kMethods) {
        const std::string name = method.name;
        // The callback keeps a plain `this`, so this object must live as long as the view can call
        // it.
        view.AddExternalMethod(name, method.parameters,
                               [this, name](const Json::Value& arguments) { Invoke(name, arguments); });
    }
}

HRESULT COrvanExternalObject::Invoke(const std::string& name, const Json::Value& arguments) {
    for (const Method& method : kMethods) {
        if (name != method.name) {
            continue;
        }
        if (!arguments.isArray() || arguments.size() != method.parameters) {
            return DISP_E_BADPARAMCOUNT;
        }
        Texts texts;
        // All arguments are converted before the method runs, so a bad second argument stops the
        // call as a whole.
        for (const Json::Value& argument : arguments) {
            auto text = AsText(argument);
            if (!text) {
                return DISP_E_TYPEMISMATCH;
            }
            texts.push_back(std::move(*text));
        }
        method.run(m_host, texts);
        return plat::S_OK;
    }
    return plat::DISP_E_MEMBERNOTFOUND;
}
