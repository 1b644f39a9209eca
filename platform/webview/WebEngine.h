#pragma once

#include <cstdint>
#include <map>
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace plat::detail {

// The web engine's side that all views share, on the thread that runs GTK: an ephemeral context (nothing of the
// pages is kept on disk) that serves the "talvik-res:" scheme from the program's PNG resources and from the documents
// the views were given, each with a policy that lets a page load nothing from elsewhere.
class WebEngine {
public:
    // Made on first use; null where GTK cannot run on this thread.
    static WebEngine* Get();

    WebKitWebContext* Context() const { return m_context; }
    // Keeps `html` to be served at the address returned, until it is forgotten.
    std::string AddDocument(std::string html);
    void ForgetDocument(const std::string& uri);

private:
    WebEngine();
    static void OnRequest(WebKitURISchemeRequest* request, void* engine);
    void Serve(WebKitURISchemeRequest* request);

    WebKitWebContext* m_context;
    std::map<std::uint32_t, std::string> m_documents;
    std::uint32_t m_nextDocument = 1;
};

}  // namespace plat::detail
