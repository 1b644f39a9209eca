#include "ui/dialogs/report/FailedReportText.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace dialogs {
namespace {

constexpr const wchar_t* kBuiltInDescription =
    L"There was an error while trying to deliver your problem report. A copy of the report was saved to %documents% "
    L"folder on your computer. Please try again or email %file% to %email%";

// One "%" stands for itself in the link control as "%%".
std::wstring EscapeForLinks(const std::wstring& text) {
    std::wstring escaped;
    escaped.reserve(text.size());
    for (const wchar_t c : text) {
        escaped += c;
        if (c == L'%') {
            escaped += L'%';
        }
    }
    return escaped;
}

bool HasAllPlaceHolders(const std::wstring& text) {
    return std::ranges::all_of(std::array{L"%email%", L"%file%", L"%documents%"},
                               [&](const wchar_t* key) { return text.find(key) != std::wstring::npos; });
}

}  // namespace

std::wstring ReportFolder(const std::wstring& reportPath) {
    const auto slash = reportPath.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring() : reportPath.substr(0, slash);
}

std::wstring ReportFolderName(const std::wstring& reportPath) {
    std::wstring folder = ReportFolder(reportPath);
    while (!folder.empty() && folder.back() == L'/') {
        folder.pop_back();
    }
    const auto slash = folder.rfind(L'/');
    const std::wstring name = slash == std::wstring::npos ? folder : folder.substr(slash + 1);
    return name.empty() ? L"Documents" : name;
}

std::wstring ReportFileName(const std::wstring& reportPath) {
    const auto slash = reportPath.rfind(L'/');
    return slash == std::wstring::npos ? reportPath : reportPath.substr(slash + 1);
}

std::wstring FailedReportDescription(const std::wstring& description, const std::wstring& supportAddress,
                                     const std::wstring& reportPath) {
    std::wstring text = HasAllPlaceHolders(description) ? description : kBuiltInDescription;
    // Where each link goes is found in the text before anything is inserted, and the links go in from the last
    // place on, so that an inserted name holding a place holder's letters is never taken for one.
    std::array<std::pair<std::size_t, std::wstring>, 3> links{{
        {text.find(L"%email%"), supportAddress},
        {text.find(L"%file%"), ReportFileName(reportPath)},
        {text.find(L"%documents%"), ReportFolderName(reportPath)},
    }};
    std::ranges::sort(links, std::greater<>(), &std::pair<std::size_t, std::wstring>::first);
    for (const auto& [at, name] : links) {
        text.insert(at, L"%" + EscapeForLinks(name));
    }
    return text;
}

}  // namespace dialogs
