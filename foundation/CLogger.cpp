#include "foundation/CLogger.h"

#include <atomic>

#include "platform/Time.h"

namespace {

constexpr std::size_t kMaxPrefix = 124;
constexpr std::size_t kMaxMessage = 512;

std::atomic<CLogger*> g_default{nullptr};

}  // namespace

CLogger::CLogger() { g_default.store(this); }

CLogger::~CLogger() {
    CLogger* self = this;
    g_default.compare_exchange_strong(self, nullptr);
}

CLogger* CLogger::Default() { return g_default.load(); }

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
