// The legacy history files, as the import reads them: the input's rest is read as an item file, as an answered
// file and as a payload file, the last with a ring size, an offset and a length from the input's first 12 bytes.
// Items come out in the order of their times; a payload read gives exactly the bytes the ring holds at that range,
// never a byte outside the file or of its header, and the write offset stays within the ring.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"
#include "history/AnsweredItems.h"
#include "history/CHistoryDataStorage.h"
#include "history/CHistoryItem.h"
#include "history/HistoryFolder.h"
#include "history/LegacyItemFile.h"
#include "history/LegacyPayloadRing.h"

namespace {

std::uint32_t Number(fuzz::FuzzInput& input) {
    std::uint32_t value = 0;
    for (int index = 0; index < 4; ++index) {
        value |= static_cast<std::uint32_t>(input.Byte()) << (8 * index);
    }
    return value;
}

void CheckItems(const std::string& text) {
    const HistoryItemList items = history::ParseLegacyItems(text);
    for (std::size_t index = 1; index < items.size(); ++index) {
        if (items[index - 1]->GetTime().value > items[index]->GetTime().value) {
            fuzz::Fail("legacy items out of the order of their times", text);
        }
    }
    for (const auto& item : items) {
        item->GetDataRange();
        item->IsEmpty();
    }
}

// The bytes the ring holds at the pieces, taken from the file's text directly.
std::string Expected(const std::string& file, const history::RingPieces& pieces) {
    return file.substr(pieces.start, pieces.firstLength) + file.substr(history::kPayloadRingStart, pieces.wrapLength);
}

void CheckPayloadFile(const std::string& file, std::uint32_t limit, std::uint32_t offset, std::uint32_t length) {
    const auto pieces = history::LocateRingRange(limit, file.size(), offset, length);
    if (pieces &&
        (pieces->start < history::kPayloadRingStart || pieces->start + pieces->firstLength > limit ||
         pieces->firstLength + pieces->wrapLength != length || pieces->start + pieces->firstLength > file.size())) {
        fuzz::Fail("a payload range outside the ring or the file",
                   std::to_string(offset) + "+" + std::to_string(length));
    }
    // The folder first, so that it is made private (mode 0700) as the history's own; the file then goes into it.
    static const std::filesystem::path folderPath = fuzz::Root() / "History";
    const HistoryFolder folder(folderPath, nullptr);
    const std::filesystem::path path = fuzz::WriteFile(
        "History/f's HistoryData", std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    ::chmod(path.c_str(), 0600);
    CHistoryDataStorage storage(folder, "f", limit);
    const std::uint32_t writeOffset = storage.Open();
    if (limit >= history::kPayloadRingStart && (writeOffset < history::kPayloadRingStart || writeOffset > limit)) {
        fuzz::Fail("a write offset outside the ring", std::to_string(writeOffset));
    }
    std::string bytes;
    if (storage.Read(bytes, offset, length) != pieces.has_value() || (pieces && bytes != Expected(file, *pieces))) {
        fuzz::Fail("a payload read that differs from the ring's bytes", std::to_string(offset));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint32_t limit = Number(input);
    const std::uint32_t offset = Number(input);
    const std::uint32_t length = Number(input);
    const std::span<const std::uint8_t> rest = input.Rest();
    const std::string text(reinterpret_cast<const char*>(rest.data()), rest.size());
    CheckItems(text);
    AnsweredStore answered;
    history::ParseAnsweredItems(text, answered);
    CheckPayloadFile(text, limit, offset, length);
    return 0;
}
