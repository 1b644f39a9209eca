/*
 * Loads a small file into a string through C stdio and replaces one through an atomic write,
 * converting the wide path with PathFromText first.
 */
#include "foundation/WholeFile.h"

#include <array>
#include <cstdio>
#include <memory>

#include "foundation/PathText.h"
#include "platform/system/Files.h"

bool ReadWholeFile(std::wstring_view path, std::string& bytes) {
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(
        std::fopen(foundation::PathFromText(path).c_str(), "rbe"), std::fclose);
    if (!file) {
        return false;
    }
    std::error_code error;
    // This overload reports a failed size query through the error code instead of throwing, and an
    // oversized file is refused before anything is appended.
    const auto size = std::filesystem::file_size(foundation::PathFromText(path), error);
    if (error || size > kMaxWholeFileSize) {
        return false;
    }
    std::array<char, 65536> piece;
    std::size_t read = 0;
    while ((read = std::fread(piece.data(), 1, piece.size(), file.get())) > 0) {
        bytes.append(piece.data(), read);
    }
    // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
    return !std::ferror(file.get()) && !bytes.empty();
}

bool WriteWholeFile(std::wstring_view path, std::string_view bytes) {
    return plat::WriteFileAtomically(foundation::PathFromText(path), bytes);
}
