/*
 * Takes a picture from the gallery to a file of the user's choice: SaveImageAs builds a suggested
 * name, AskPath runs the dialog, and Copy reads the bytes and writes them. AskPath reports
 * cancelling and a refused name separately, because only the refused name leads to a second
 * dialog. A message box appears only when a path was chosen and the copy failed.
 */
#include "ui/conversation/images/ImageSaving.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "foundation/vocabulary/TextConvert.h"
#include "history/CGallery.h"
#include "platform/system/DateTimeFormat.h"
#include "platform/system/Files.h"
#include "platform/system/SpecialFolders.h"
#include "platform/toolkit/dialog/MessageBox.h"
#include "platform/webview/FileDialog.h"
#include "ui/conversation/images/ImageFileName.h"

namespace conversation {

namespace {

// Room for the longest path the file system takes.
constexpr std::size_t kPathCharacters = 4096;

// An empty path when the folder is unknown; joined with a file name it leaves just the bare name
// as the suggestion.
std::filesystem::path PicturesFolder() {
    std::filesystem::path folder;
    return plat::GetSpecialFolderPath(plat::SpecialFolder::Pictures, &folder, false) ? folder : std::filesystem::path();
}

// The path chosen in the Save dialog starting at `start`, nothing when cancelled; `invalid` tells that the dialog
// could not take the name.
std::optional<std::wstring> AskPath(plat::HWND owner, const std::filesystem::path& start, bool& invalid) {
    std::vector<wchar_t> file(kPathCharacters, L'\0');
    const std::wstring name = Utf8ToWide(start.string());
    // At most 4095 characters are copied, so the last zero of the buffer stays as the terminator.
    // The dialog reads its suggestion from this buffer and writes the chosen path back into it.
    std::copy_n(name.begin(), std::min(name.size(), file.size() - 1), file.begin());
    plat::OPENFILENAME dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<plat::DWORD>(file.size());
    // The suggested name has no extension; the dialog adds this one when the user gives none.
    dialog.lpstrDefExt = L"jpg";
    dialog.Flags = plat::OFN_OVERWRITEPROMPT | plat::OFN_HIDEREADONLY | plat::OFN_PATHMUSTEXIST;
    invalid = false;
    if (plat::GetSaveFileName(&dialog)) {
        return std::wstring(file.data());
    }
    // Cancelling also makes the call return false; the extended error tells the two apart.
    invalid = plat::CommDlgExtendedError() == plat::FNERR_INVALIDFILENAME;
    return std::nullopt;
}

// The picture is read completely before the target is touched, so a null gallery or a failed read
// writes nothing.
bool Copy(const CGallery* gallery, const CHistoryItemImage& image, const std::filesystem::path& path) {
    std::string bytes;
    return gallery && gallery->ReadImageFile(image, CGallery::kPicture, bytes) &&
           plat::WriteFileAtomically(path, bytes, nullptr, 0600);
}

}  // namespace

void SaveImageAs(plat::HWND owner, const CGallery* gallery, const CHistoryItemImage& image, const std::wstring& sender,
                 const SaveFailureTexts& texts) {
    const std::filesystem::path folder = PicturesFolder();
    plat::SYSTEMTIME local{};
    plat::FileTimeToLocalSystemTime(image.GetTime(), &local);
    bool invalid = false;
    std::optional<std::wstring> chosen =
        AskPath(owner, DefaultImageFileName(folder, sender, local, !sender.empty()), invalid);
    // Asked again once at most: the second call's `invalid` is not looked at.
    if (!chosen && invalid) {
        chosen = AskPath(owner, DefaultImageFileName(folder, sender, local, false), invalid);
    }
    if (!chosen || Copy(gallery, image, std::filesystem::path(WideToUtf8(*chosen)))) {
        return;
    }
    std::wstring message = texts.message;
    if (const auto at = message.find(L"$s"); at != std::wstring::npos) {
        message.replace(at, 2, *chosen);
    }
    plat::MessageBox(owner, message, texts.caption, plat::MB_ICONERROR);
}

}  // namespace conversation
