#include "foundation/CLogger.h"

#include "platform/Time.h"

namespace {

constexpr std::size_t kMaxPrefix = 124;
constexpr std::size_t kMaxMessage = 512;

}  // namespace

std::shared_mutex& CLogger::DefaultMutex() {
    static auto* mutex = new std::shared_mutex;
    return *mutex;
}

CLogger*& CLogger::DefaultLogger() {
    static CLogger* logger = nullptr;
    return logger;
}

CLogger::CLogger() {
    std::unique_lock lock(DefaultMutex());
    DefaultLogger() = this;
}

CLogger::~CLogger() {
    // A destroyed logger stops being the default, so late global logging does nothing instead of touching it.
    std::unique_lock lock(DefaultMutex());
    if (DefaultLogger() == this) {
        DefaultLogger() = nullptr;
    }
}

CLogger* CLogger::Default() {
    std::shared_lock lock(DefaultMutex());
    return DefaultLogger();
}

void CLogger::AddDevice(std::shared_ptr<CLogDevice> device) {
    if (!device) {
        return;
    }
    THREAD_MISC::CGuard guard(m_lock);
    m_devices.push_back(std::move(device));
}

void CLogger::WriteLine(int level, const wchar_t* tag, std::wstring_view text) {
    const std::wstring line = FormatLine(level, tag, text);
    THREAD_MISC::CGuard guard(m_lock);
    for (const auto& device : m_devices) {
        device->Write(level, line);
    }
}

std::wstring CLogger::FormatLine(int level, const wchar_t* tag, std::wstring_view text) {
    plat::SYSTEMTIME now;
    plat::GetLocalTime(&now);
    const wchar_t mark = level == 0 ? L'i' : L'e';
    std::wstring line = fmt::sprintf(L"[%c] %4d/%02d/%02d %02d:%02d:%02d.%03d ", mark, now.wYear, now.wMonth,
                                     now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    if (tag) {
        line += fmt::sprintf(L"(%s) ", tag);
    }
    if (line.size() > kMaxPrefix) {
        line.clear();
    }
    line += text.substr(0, kMaxMessage);
    line += L"\r\n";
    return line;
}
