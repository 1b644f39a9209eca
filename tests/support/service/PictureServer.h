#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "tests/support/service/ServiceConfig.h"
#include "tests/support/service/ServiceHost.h"

namespace test {

// A picture server of the local service, on a host of its own: uploads ("upload_image", "upload_image_thumb" in the
// "cmd" header, the picture's raw bytes as a body of its content type, "image/jpeg" or "image/png") are kept by the
// "id" header, thumbnails apart, and answered {} unless a test set a reply; "download_image" and
// "download_image_thumb" are answered with the picture (or the thumbnail, else the picture) kept under their "id" in
// its own content type, else {"error":"not found"}; "remove_image" drops both and is answered {"status":"success"}.
// A test may set any reply of a command, a picture of any content type as the answer to a download, a number of
// downloads answered "not found" before the picture, or silence. As the service hands out pictures, it may also give
// each new thumbnail an id of its own and name itself as the picture's server in the reply, and serve the supernode's
// host as well, where a client's first upload goes. Bodies enciphered for the network's dispatch account are opened
// with its key. Replies are signed by the login servers' key and, when the request came enciphered, enciphered for
// its sender.
class PictureServer {
public:
    struct Picture {
        std::string contentType;
        std::string bytes;
    };

    // `config` must outlive the server; `host` is the loopback address (host order) it listens on, `port` 0 for a
    // free one.
    explicit PictureServer(const ServiceConfig& config, std::uint32_t host = INADDR_LOOPBACK, std::uint16_t port = 0);

    ServiceHost& Host() { return m_host; }
    // "host:port"; the port is 0 when the host could not listen on the port asked for.
    std::string Address() const;

    // Thumbnail uploads without an id get "picture-N" and the answer {"id":"picture-N","server":Address()}.
    void AssignIds() { m_assignIds = true; }
    // Serves the picture commands that reach `host` too, answering there; register before clients arrive.
    void ServeOn(ServiceHost& host);

    void SetPicture(const std::string& id, Picture picture);
    std::optional<Picture> PictureOf(const std::string& id) const;
    std::optional<Picture> ThumbnailOf(const std::string& id) const;
    // Every later request of `command` is answered with this JSON body.
    void SetReply(const std::string& command, const std::string& body);
    // The next `count` downloads are answered "not found" whatever is kept.
    void MissFor(int count);
    // Every later request of `command` goes unanswered.
    void StaySilent(const std::string& command);

private:
    void OnUpload(ServiceHost& host, const ServiceMessage& message);
    void OnDownload(ServiceHost& host, const ServiceMessage& message);
    void OnRemove(ServiceHost& host, const ServiceMessage& message);
    // The reply set for `command`; none for silence, `fallback` when the test set none.
    std::optional<std::string> ScriptedReply(const std::string& command, const std::string& fallback) const;
    void Reply(ServiceHost& host, const ServiceMessage& request, const std::string& body,
               const std::string& contentType = "json");

    const ServiceConfig& m_config;
    mutable std::mutex m_mutex;
    std::map<std::string, Picture> m_pictures;
    std::map<std::string, Picture> m_thumbnails;
    bool m_assignIds = false;
    int m_assigned = 0;
    std::map<std::string, std::optional<std::string>> m_replies;
    int m_misses = 0;
    // Last, so that the host's thread ends before what its handlers use.
    ServiceHost m_host;
};

}  // namespace test
