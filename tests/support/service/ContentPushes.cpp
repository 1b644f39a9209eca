/*
 * Builds the JSON bodies of content pushes, one function per kind of message. Each writes its
 * command and fixed fields through JsonObjectWriter and hands the result to WithMore, which
 * splices in whatever further members the caller supplies. No state is kept between calls.
 */
#include "tests/support/service/ContentPushes.h"

#include "foundation/vocabulary/JsonObjectWriter.h"

namespace test::ContentPushes {
namespace {

using foundation::JsonObjectWriter;

// The writer's object with `more` before its closing brace.
std::string WithMore(const JsonObjectWriter& body, const std::string& more) {
    std::string text = body.Text();
    if (!more.empty()) {
        // Drops the closing brace to reopen the object. `more` goes in as it stands, so it must be
        // bare members such as "x":1, without braces or a leading comma. The comma added here
        // needs a member before it, which holds because every caller writes "command" first.
        text.pop_back();
        text += ',';
        text += more;
        text += '}';
    }
    return text;
}

}  // namespace

std::string Text(std::uint32_t id, const std::string& uid, const std::string& message, const std::string& more) {
    return WithMore(JsonObjectWriter()
                        .AddText("command", "text_message")
                        .AddInteger("id", id)
                        .AddText("uid", uid)
                        .AddText("message", message),
                    more);
}

// Unlike Text, it marks the body with "channel" and names the writer under "author" instead of
// giving a "uid".
std::string ChannelText(const std::string& author, std::uint32_t id, const std::string& message,
                        const std::string& more) {
    return WithMore(JsonObjectWriter()
                        .AddText("command", "channel_text_message")
                        .AddBool("channel", true)
                        .AddText("author", author)
                        .AddInteger("id", id)
                        .AddText("message", message),
                    more);
}

std::string Alert(std::uint32_t id, std::int64_t sts, const std::string& more) {
    return WithMore(JsonObjectWriter().AddText("command", "alert").AddInteger("id", id).AddInteger("sts", sts), more);
}

// The time goes out as "ts" here but as "sts" in Alert, so the two bodies are not interchangeable.
std::string ChannelAlert(const std::string& author, std::uint32_t id, std::int64_t ts, const std::string& more) {
    return WithMore(JsonObjectWriter()
                        .AddText("command", "channel_alert")
                        .AddBool("channel", true)
                        .AddText("author", author)
                        .AddInteger("id", id)
                        .AddInteger("ts", ts),
                    more);
}

// The id is written as text here and in Receipt, while the text, alert and location bodies write
// theirs as a number.
std::string Image(const std::string& server, const std::string& id, const std::string& more) {
    return WithMore(JsonObjectWriter().AddText("command", "image").AddText("server", server).AddText("id", id), more);
}

std::string Location(std::uint32_t id, const std::string& more) {
    return WithMore(JsonObjectWriter().AddText("command", "send_location").AddInteger("id", id), more);
}

std::string Receipt(const std::string& id, const std::string& status, const std::string& kind,
                    const std::string& more) {
    return WithMore(JsonObjectWriter()
                        .AddText("command", "receipt")
                        .AddText("id", id)
                        .AddText("status", status)
                        .AddText("for", kind),
                    more);
}

// `start` picks the command alone; the fields are the same for both, so a start and its end are
// matched by passing the same `emergencyId`.
std::string Emergency(bool start, const std::string& emergencyId, const std::string& author, const std::string& more) {
    return WithMore(JsonObjectWriter()
                        .AddText("command", start ? "emergency_start" : "emergency_end")
                        .AddText("emergency_id", emergencyId)
                        .AddText("author", author),
                    more);
}

}  // namespace test::ContentPushes
