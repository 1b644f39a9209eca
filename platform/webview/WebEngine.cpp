/*
 * Serves the requests that pages make of the program's own scheme. The scheme handler is
 * registered once on a shared context and hands each request to Serve, which looks up a document
 * by number, loads a PNG resource, or passes the address to the resolver of the view that asked.
 * What is found goes back through Answer with its content type and policy, and what is not found
 * ends in Refuse. Documents and resolvers sit in maps that the views fill and empty, so each entry
 * lasts until its view forgets it.
 */
#include "platform/webview/WebEngine.h"

#include <webkit2/webkit2.h>

#include <utility>

#include "platform/system/Resources.h"
#include "platform/webview/GtkStart.h"
#include "platform/webview/PageProtocol.h"

namespace plat::detail {
namespace {

// The program's documents run their own inline script and style and show the program's images; nothing else loads.
constexpr const char* kDocumentPolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline' talvik-res:; "
    "img-src talvik-res: data:; font-src talvik-res:";
constexpr const char* kResourcePolicy = "default-src 'none'";

// A document's text is UTF-8 whatever its own meta elements say.
constexpr const char* kDocumentType = "text/html; charset=utf-8";

// Takes over the caller's reference to `stream`: the response holds its own, so both are released
// here once the request is finished. The headers are not released, because the response takes
// ownership of them.
void Answer(WebKitURISchemeRequest* request, GInputStream* stream, gint64 size, const char* contentType,
            const char* policy) {
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_content_type(response, contentType);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", contentType);
    soup_message_headers_append(headers, "Content-Security-Policy", policy);
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void AnswerCopy(WebKitURISchemeRequest* request, const std::string& bytes, const char* contentType,
                const char* policy) {
    // The bytes are copied because the engine may read the stream after this returns, when the
    // document may have been forgotten or the resolver's answer is gone.
    GBytes* copy = g_bytes_new(bytes.data(), bytes.size());
    Answer(request, g_memory_input_stream_new_from_bytes(copy), static_cast<gint64>(bytes.size()), contentType, policy);
    g_bytes_unref(copy);
}

void Refuse(WebKitURISchemeRequest* request) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such resource");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

}  // namespace

WebEngine* WebEngine::Get() {
    if (!StartGtk()) {
        return nullptr;
    }
    // Built only after GTK has started, and never deleted, so the `this` given to the scheme
    // handler stays valid for as long as requests can come.
    static auto* engine = new WebEngine;
    return engine;
}

WebEngine::WebEngine() : m_context(webkit_web_context_new_ephemeral()) {
    webkit_web_context_set_cache_model(m_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    const std::string scheme(webview::kScheme);
    webkit_web_context_register_uri_scheme(m_context, scheme.c_str(), &WebEngine::OnRequest, this, nullptr);
}

std::string WebEngine::AddDocument(std::string html) {
    // Each document takes a fresh number, 1, 2, 3 and so on, so a new document does not share an
    // address with the one it replaces.
    const std::uint32_t number = m_nextDocument++;
    m_documents.emplace(number, std::move(html));
    return webview::DocumentUri(number);
}

void WebEngine::ForgetDocument(const std::string& uri) {
    const auto address = webview::ParseResourceUri(uri);
    if (address && address->kind == webview::ResourceAddress::Kind::kDocument) {
        m_documents.erase(address->number);
    }
}

void WebEngine::SetResolver(WebKitWebView* view, Resolver resolver) {
    // An empty resolver is not stored, because Resolve calls whatever it finds and calling an
    // empty std::function throws. A view without an entry has such requests refused.
    if (resolver) {
        m_resolvers[view] = std::move(resolver);
    }
}

void WebEngine::ForgetResolver(WebKitWebView* view) {
    m_resolvers.erase(view);
}

void WebEngine::OnRequest(WebKitURISchemeRequest* request, void* engine) {
    static_cast<WebEngine*>(engine)->Serve(request);
}

void WebEngine::Serve(WebKitURISchemeRequest* request) {
    const auto address = webview::ParseResourceUri(webkit_uri_scheme_request_get_uri(request));
    if (!address) {
        // An address that names neither a document nor a PNG is the window's to answer.
        return Resolve(request);
    }
    if (address->kind == webview::ResourceAddress::Kind::kDocument) {
        auto document = m_documents.find(address->number);
        if (document == m_documents.end()) {
            return Refuse(request);
        }
        return AnswerCopy(request, document->second, kDocumentType, kDocumentPolicy);
    }
    const auto png = LoadResourceBytes("PNG", static_cast<WORD>(address->number));
    if (!png) {
        return Refuse(request);
    }
    // Resources stay in memory, unchanged, for the life of the process.
    GInputStream* stream = g_memory_input_stream_new_from_data(png->data(), static_cast<gssize>(png->size()), nullptr);
    Answer(request, stream, static_cast<gint64>(png->size()), "image/png", kResourcePolicy);
}

// What the window answers is something a page loads, never a document of its own: it runs no script.
void WebEngine::Resolve(WebKitURISchemeRequest* request) {
    const auto resolver = m_resolvers.find(webkit_uri_scheme_request_get_web_view(request));
    // The resolver is found by the view that made the request, so one window never answers for
    // another's page.
    const auto answer =
        resolver == m_resolvers.end() ? std::nullopt : resolver->second(webkit_uri_scheme_request_get_uri(request));
    if (!answer) {
        return Refuse(request);
    }
    AnswerCopy(request, answer->bytes, answer->contentType.c_str(), kResourcePolicy);
}

}  // namespace plat::detail
