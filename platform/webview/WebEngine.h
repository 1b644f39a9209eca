#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/webview/WebView.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
typedef struct _WebKitWebView WebKitWebView;

namespace plat::detail {

// The web engine's side that all views share, on the thread that runs GTK: an ephemeral context (nothing of the
// pages is kept on disk) that serves the "talvik-res:" scheme from the program's PNG resources and from the documents
// the views were given, each with a policy that lets a page load nothing from elsewhere, and the rest of its
// addresses from what each view's window answers.
class WebEngine {
public:
    // Made on first use; null where GTK cannot run on this thread.
    static WebEngine* Get();

    WebKitWebContext* Context() const { return m_context; }
    // Keeps `html` to be served at the address returned, until it is forgotten.
    std::string AddDocument(std::string html);
    void ForgetDocument(const std::string& uri);
    using Resolver = std::function<std::optional<WebResource>(const std::string& uri)>;
    // Answers the requests of `view`'s pages for addresses that are no PNG and no document, until forgotten.
    void SetResolver(WebKitWebView* view, Resolver resolver);
    void ForgetResolver(WebKitWebView* view);

private:
    WebEngine();
    static void OnRequest(WebKitURISchemeRequest* request, void* engine);
    void Serve(WebKitURISchemeRequest* request);
    void Resolve(WebKitURISchemeRequest* request);

    WebKitWebContext* m_context;
    std::map<std::uint32_t, std::string> m_documents;
    std::uint32_t m_nextDocument = 1;
    std::map<WebKitWebView*, Resolver> m_resolvers;
};

}  // namespace plat::detail
