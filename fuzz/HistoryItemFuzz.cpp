// Voice history items from the JSON of the legacy history file: one JSON text read as a received and as a sent
// item. An item that is kept has an id that may name a payload file; a received item written and read back writes
// the same text again, and its payload and display texts never fail.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/CLock.h"
#include "foundation/CucooClock.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "fuzz/support/FuzzProcess.h"
#include "history/CAudioInHistoryItem.h"
#include "history/CAudioOutHistoryItem.h"
#include "history/HistoryIdText.h"
#include "platform/system/Json.h"

namespace {

std::string Written(CHistoryItem& item) {
    foundation::JsonObjectWriter writer;
    item.ToJson(writer, nullptr);
    return writer.Text();
}

void Exercise(CHistoryItem& item, const std::string& text) {
    if (!history::IsSafeHistoryId(item.GetHistoryId())) {
        fuzz::Fail("an item kept an id that cannot name a payload file", text);
    }
    const CucooClock clock;
    item.GetDisplayText(clock, false, true);
    item.GetTitle({});
    item.MatchesText(L"A", {});
    item.OverlapsDataRange({0, 100});
    item.OneRecipientReached();
    item.GetRecentId();
}

void CheckReceivedRoundTrip(CAudioInHistoryItem& item, THREAD_MISC::CLock& lock, const std::string& text) {
    const std::string written = Written(item);
    Json::Value object;
    if (!plat::ParseJson(written, object, nullptr, plat::JsonSyntax::kStrict)) {
        fuzz::Fail("an item wrote a text that does not parse", written);
    }
    CAudioInHistoryItem copy(&lock);
    if (!copy.FromJson(object) || Written(copy) != written) {
        fuzz::Fail("a received item written and read back differs", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value object;
    if (!plat::ParseJson(text, object, nullptr, plat::JsonSyntax::kStrict) || !object.isObject()) {
        return 0;
    }
    THREAD_MISC::CLock lock;
    CAudioInHistoryItem received(&lock);
    if (received.FromJson(object)) {
        Exercise(received, text);
        CheckReceivedRoundTrip(received, lock, text);
    }
    CAudioOutHistoryItem sent(&lock);
    if (sent.FromJson(object)) {
        Exercise(sent, text);
        Written(sent);
    }
    return 0;
}
