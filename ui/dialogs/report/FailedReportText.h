#pragma once

#include <string>

namespace dialogs {

// The description of the failed-report dialog as link-text markup: before each of "%email%", "%file%" and
// "%documents%" of `description` a link text goes in, so that the place holder becomes its target. A description
// that lacks any of the three is replaced by the built-in English one. Names are escaped for the link control, so
// that a "%" in them shows as it is and makes no link.
std::wstring FailedReportDescription(const std::wstring& description, const std::wstring& supportAddress,
                                     const std::wstring& reportPath);

// The report's folder: its path up to the last "/"; empty when it has none.
std::wstring ReportFolder(const std::wstring& reportPath);
// What the folder is called: the last component of the folder (a trailing "/" aside), "Documents" when there is none.
std::wstring ReportFolderName(const std::wstring& reportPath);
// The file's name: the path after its last "/", the whole path when it has none.
std::wstring ReportFileName(const std::wstring& reportPath);

}  // namespace dialogs
