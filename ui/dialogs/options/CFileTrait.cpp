/*
 * Holds the path of a setting's sound file in two forms: absolute in memory, program-relative in
 * the store. Load makes the bound value absolute against the program folder, Change replaces it
 * with the user's choice, and GetValue turns it back for storing. The open-file dialog works on a
 * fixed buffer and reports failure through its own error code, which decides whether Change asks a
 * second time.
 */
#include "ui/dialogs/options/CFileTrait.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "client/CClient.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/ProgramPaths.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/ui/Activation.h"
#include "platform/webview/FileDialog.h"

namespace NAdvOpt {

namespace {

// With the terminator the buffer holds 260 characters, the classic MAX_PATH; a longer start name
// is cut to 259.
constexpr std::size_t kPathLimit = 259;

std::wstring TextOr(const std::shared_ptr<LNG::CSection>& section, const char* key, const wchar_t* fallback) {
    std::wstring text = section ? section->GetText(key) : std::wstring();
    return text.empty() ? fallback : text;
}

// The dialog with `name` as the file to start with; the chosen path, empty when none was chosen.
std::wstring AskForFile(const std::wstring& filter, const std::wstring& name, bool& invalidName) {
    std::array<wchar_t, kPathLimit + 1> file{};
    name.copy(file.data(), kPathLimit);
    plat::OPENFILENAME dialog;
    dialog.hwndOwner = plat::GetActiveWindow();
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<plat::DWORD>(file.size());
    dialog.Flags = plat::OFN_HIDEREADONLY | plat::OFN_PATHMUSTEXIST | plat::OFN_FILEMUSTEXIST;
    if (plat::GetOpenFileName(&dialog)) {
        return file.data();
    }
    // The error code is zero after a plain cancel, so only a refused start name sets the flag.
    invalidName = plat::CommDlgExtendedError() == plat::FNERR_INVALIDFILENAME;
    return {};
}

}  // namespace

void CFileTrait::Load() {
    m_value = MakeAbsolutePath(m_bindings.getter(), m_folder);
}

std::wstring CFileTrait::GetValue() const {
    return MakeProgramRelativePath(m_value, m_folder);
}

// Builds pairs of label and pattern, each string ended by a null. The last explicit null and the
// one c_str() adds form the double null that ends the list.
std::wstring CFileTrait::FilterText() const {
    const auto language = m_client ? m_client->GetLanguage() : nullptr;
    const auto settings = language ? language->GetSection("settings") : nullptr;
    const auto control = settings ? settings->GetSection("control") : nullptr;
    std::wstring filter = TextOr(control, "audio_files", L"Audio files");
    filter += L'\0';
    filter += L"*.wav;*.mp3";
    filter += L'\0';
    filter += TextOr(control, "all_files", L"All files");
    filter += L'\0';
    filter += L"*.*";
    filter += L'\0';
    return filter;
}

// A start name the dialog cannot take (a stored path of another system) is dropped rather than blocking the choice.
bool CFileTrait::Change() {
    const std::wstring filter = FilterText();
    bool invalidName = false;
    std::wstring chosen = AskForFile(filter, m_value, invalidName);
    if (chosen.empty() && invalidName) {
        chosen = AskForFile(filter, {}, invalidName);
    }
    // A cancelled dialog leaves the current path untouched.
    if (chosen.empty()) {
        return false;
    }
    m_value = chosen;
    return true;
}

std::wstring CFileTrait::ExistingDefault() const {
    const std::wstring path = m_folder + m_default;
    // With an error code the query does not throw; a path that cannot be examined counts as
    // missing.
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(path), error) ? path : std::wstring();
}

}  // namespace NAdvOpt
