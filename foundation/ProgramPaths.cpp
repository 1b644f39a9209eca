/*
 * Finds the program's folder once, keeps it for the process, and converts paths between absolute
 * and relative to it. The overloads without a folder pass the cached one to those that take it.
 */
#include "foundation/ProgramPaths.h"

#include "foundation/PathText.h"
#include "foundation/ProcessWide.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/Process.h"

std::wstring GetModuleFolder() {
    const std::wstring file = Utf8ToWide(plat::GetProgramFileName());
    const auto slash = file.rfind(L'/');
    // The slash is kept: "/opt/app/prog" gives "/opt/app/".
    return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash + 1);
}

const std::wstring& ProgramFolder::Path() {
    // Threads arriving during the first computation wait for it; afterwards the text never
    // changes, so the returned reference can be read without a lock.
    std::call_once(m_computed, [this] { m_path = GetModuleFolder(); });
    return m_path;
}

const std::wstring& GetProgramPath() {
    return foundation::ProcessWide<ProgramFolder>::Get().Path();
}

std::wstring MakeProgramRelativePath(std::wstring_view path) {
    return MakeProgramRelativePath(path, GetProgramPath());
}

std::wstring MakeProgramRelativePath(std::wstring_view path, std::wstring_view folder) {
    // File names differ by case here, so only an exact prefix names the program folder.
    if (!folder.empty() && path.starts_with(folder)) {
        path.remove_prefix(folder.size());
    }
    return std::wstring(path);
}

std::wstring MakeAbsolutePath(std::wstring_view path) {
    return MakeAbsolutePath(path, GetProgramPath());
}

std::wstring MakeAbsolutePath(std::wstring_view path, std::wstring_view folder) {
    if (path.empty() || path.front() == L'/') {
        return foundation::WithForwardSlashes(path);
    }
    if (path.front() == L'\\') {
        // "\sounds\a.wav" becomes the folder followed by "sounds/a.wav"; keeping the backslash
        // would double the separator.
        path.remove_prefix(1);
    }
    return std::wstring(folder) + foundation::WithForwardSlashes(path);
}
