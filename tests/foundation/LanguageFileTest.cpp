/*
 * Checks the way from a language code to a loaded language file: finding it in its folder,
 * accepting it by file type, size and content, and taking its display name and locale ids from the
 * JSON. The file tests write real files into a temporary folder; the locale-id test parses its
 * JSON from memory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/LanguageFile.h"
#include "tests/foundation/LanguageFiles.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using LNG::kMaxLanguageFileSize;
using LNG::kMinLanguageFileSize;

// Returns the reader's result after checking both outputs against it. The name starts as "before"
// so that a failed read has to clear it; the root may be an object only on success.
bool Reads(const fs::path& path, std::wstring* name = nullptr) {
    Json::Value root;
    std::wstring displayName = L"before";
    const bool read = LNG::ReadLanguageFile(path, root, displayName);
    EXPECT_EQ(read, root.isObject()) << path;
    EXPECT_EQ(read, !displayName.empty()) << path;
    if (name) {
        *name = displayName;
    }
    return read;
}

TEST(LanguageFile, OnlyFilesOfTheAllowedSizeAreRead) {
    const test::TempFolder folder;
    const std::pair<std::size_t, bool> cases[] = {
        {kMinLanguageFileSize - 1, false},
        {kMinLanguageFileSize, true},
        {kMaxLanguageFileSize, true},
        {kMaxLanguageFileSize + 1, false},
        {1000000, false},
    };
    for (const auto& [size, read] : cases) {
        const fs::path path = folder / std::to_string(size);
        test::WriteLanguageFile(path, test::LanguageJson("Deutsch"), size);
        // The writer pads but never cuts, so this confirms that the JSON is short enough for the
        // smallest size.
        ASSERT_EQ(fs::file_size(path), size);
        EXPECT_EQ(Reads(path), read) << size;
    }
}

TEST(LanguageFile, TheContentMustBeAnObjectNamingItsLanguage) {
    const test::TempFolder folder;
    // Blanks lift the short contents over the minimum size, so that the content alone decides.
    const std::string padding(200, ' ');
    // A whole UTF-8 byte order mark and a trailing comment are accepted, a mark cut to two bytes
    // is not. The last case has a valid name and balanced brackets, so it is its nesting depth
    // that gets it refused.
    const std::pair<std::string, bool> cases[] = {
        {R"({"language": "Deutsch"})", true},
        {"\xEF\xBB\xBF{\"language\": \"Deutsch\"}", true},
        {R"({"language": "Deutsch", "menu": {"show": "Zeigen"}} // a comment)", true},
        {R"({"language": 5})", false},
        {R"({"language": null})", false},
        {R"({"language": ["Deutsch"]})", false},
        {R"({"sprache": "Deutsch"})", false},
        {R"(["language", "Deutsch"])", false},
        {R"("language")", false},
        {R"({"language": "Deutsch")", false},
        {"\xEF\xBB{\"language\": \"Deutsch\"}", false},
        {"\xFF\xFE{\0\"\0l\0", false},
        {std::string(300, '[') + std::string(300, ']'), false},
        {R"({"language": "Deutsch", "deep": )" + std::string(5000, '[') + std::string(5000, ']') + "}", false},
    };
    int index = 0;
    for (const auto& [content, read] : cases) {
        const fs::path path = folder / std::to_string(index++);
        test::WriteFileBytes(path, content + padding);
        std::wstring name;
        EXPECT_EQ(Reads(path, &name), read) << content.substr(0, 60);
        if (read) {
            EXPECT_EQ(name, L"Deutsch");
        }
    }
}

TEST(LanguageFile, TheDisplayNameIsUnicode) {
    const test::TempFolder folder;
    test::WriteLanguageFile(folder / "ar", test::LanguageJson("العربية"));
    std::wstring name;
    ASSERT_TRUE(Reads(folder / "ar", &name));
    EXPECT_EQ(name, L"العربية");
}

TEST(LanguageFile, WhatIsNoRegularFileIsNotRead) {
    const test::TempFolder folder;
    fs::create_directory(folder / "de");
    EXPECT_FALSE(Reads(folder / "de"));
    EXPECT_FALSE(Reads(folder / "missing"));
    // Opening a fifo for reading normally blocks until a writer comes, so a reader that opened it
    // like a plain file could hang here.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(Reads(folder / "fifo"));
}

TEST(LanguageFile, LocaleIdsAreReadFromTextsInTheirBase) {
    // A 0x prefix in either case means hexadecimal, otherwise the text is decimal. Entries that
    // are no text or no 32-bit number are left out of the list: 0xFFFFFFFF stays, 0x100000000
    // goes. A trailing blank is ignored, a leading one is not.
    const std::pair<const char*, std::vector<plat::LCID>> cases[] = {
        {R"("0x0407")", {0x0407}},
        {R"("0X0C07")", {0x0c07}},
        {R"("2055")", {2055}},
        {R"("1031 ")", {1031}},
        {R"(["0x0407", "1031", 7, null, ["0x0409"], {"a": "0x0409"}, "0x0c07"])", {0x0407, 1031, 0x0c07}},
        {R"(["", "abc", "x", "0x", "-", "-5", " 1031", "0xFFFFFFFF", "0x100000000", "99999999999999999999"])",
         {0xFFFFFFFF}},
        {R"(1031)", {}},
        {R"({"a": "0x0407"})", {}},
        {R"([])", {}},
    };
    for (const auto& [ids, expected] : cases) {
        Json::Value root;
        ASSERT_TRUE(LNG::ParseLanguageJson(std::string(R"({"language": "x", "language_id": )") + ids + "}", root));
        EXPECT_EQ(LNG::ReadLanguageIds(root), expected) << ids;
    }
    EXPECT_TRUE(LNG::ReadLanguageIds(Json::Value(Json::objectValue)).empty());
    EXPECT_TRUE(LNG::ReadLanguageIds(Json::Value("0x0407")).empty());
}

TEST(LanguageFile, TheFileOfACodeIsFoundInTheFolderOnly) {
    const test::TempFolder folder;
    fs::create_directory(folder / "Lng");
    test::WriteLanguageFile(folder / "Lng" / "de", test::LanguageJson("Deutsch"));
    test::WriteLanguageFile(folder / "Lng" / "pt-BR", test::LanguageJson("Português"));
    // This file exists, so "../outside" cannot fail merely for want of a file.
    test::WriteLanguageFile(folder / "outside", test::LanguageJson("Outside"));
    const fs::path lng = folder / "Lng";

    EXPECT_EQ(LNG::FindLanguageFile(lng, L"de"), lng / "de");
    EXPECT_EQ(LNG::FindLanguageFile(lng, L"DE"), lng / "de");
    EXPECT_EQ(LNG::FindLanguageFile(lng, L"PT-br"), lng / "pt-BR");
    for (const wchar_t* code : {L"", L".", L"..", L"../outside", L"../Lng/de", L"/etc/passwd", L"fr", L"d"}) {
        EXPECT_EQ(LNG::FindLanguageFile(lng, code), fs::path()) << code;
    }
    // The length of 4 keeps the embedded null, so a lookup that stopped there would find "de".
    EXPECT_EQ(LNG::FindLanguageFile(lng, std::wstring(L"de\0x", 4)), fs::path());
    EXPECT_EQ(LNG::FindLanguageFile(folder / "missing", L"de"), fs::path());
}

}  // namespace
