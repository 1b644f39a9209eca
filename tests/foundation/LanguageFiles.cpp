/*
 * Builds language files for the tests, first as a JSON object and then as padded text on disk.
 */
#include "tests/foundation/LanguageFiles.h"

#include <json/writer.h>

#include "tests/support/FileBytes.h"

namespace test {

Json::Value LanguageJson(const std::string& displayName, const std::vector<std::string>& ids,
                         const Json::Value& sections) {
    Json::Value root = sections;
    // Set after the copy, so it replaces a "language" among the sections.
    root["language"] = displayName;
    // Without ids this adds no member; the first append creates the array.
    for (const std::string& id : ids) {
        root["language_id"].append(id);
    }
    return root;
}

void WriteLanguageFile(const std::filesystem::path& path, const Json::Value& content, std::size_t size) {
    std::string text = Json::writeString(Json::StreamWriterBuilder(), content);
    if (text.size() < size) {
        text.append(size - text.size(), ' ');
    }
    WriteFileBytes(path, text);
}

}  // namespace test
