/*
 * Turns messages and data blocks into finished lines and hands them to the devices one after
 * another under the logger's lock, so lines reach each device whole and in one order. Separately,
 * a process-wide pointer names the default logger; a shared mutex guards it, held shared by users
 * and exclusively while a logger registers or leaves. That is why a global log call can never meet
 * a half-destroyed logger.
 */
#include "foundation/CLogger.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "foundation/CLogDevCache.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/kernel/Diagnostics.h"
#include "platform/kernel/Time.h"

namespace {

constexpr std::size_t kDataBytesPerLine = 220;
// Limits in UTF-16 units, as the log file and window keep their text: a character beyond the BMP takes two.
constexpr std::size_t kMaxPrefix = 124;
constexpr std::size_t kMaxMessage = 512;

// Where wchar_t has 32 bits, U+1F600 counts 2 and U+20AC counts 1; with 16 bits each half of a
// surrogate pair counts 1 by itself.
std::size_t Utf16Units(wchar_t c) {
    const auto code = static_cast<std::uint32_t>(c);
    return code >= 0x10000 && code <= 0x10FFFF ? 2 : 1;
}

// The longest start of `text` that fits in `units` UTF-16 units; a pair that would not fit whole is left out.
std::wstring_view Utf16Prefix(std::wstring_view text, std::size_t units) {
    std::size_t used = 0;
    std::size_t count = 0;
    for (; count < text.size() && used + Utf16Units(text[count]) <= units; ++count) {
        used += Utf16Units(text[count]);
    }
    return text.substr(0, count);
}

}  // namespace

std::shared_mutex& CLogger::DefaultMutex() {
    // Allocated and never freed, so that a logger destroyed late during program exit still finds a
    // live mutex.
    static auto* mutex = new std::shared_mutex;
    return *mutex;
}

CLogger*& CLogger::DefaultLogger() {
    static CLogger* logger = nullptr;
    return logger;
}

CLogger::CLogger() {
    // The platform layer's own notes (a key file it refused, say) join the process log as failures.
    static std::once_flag layerNotes;
    // The reporter is installed once per process and holds no logger; it looks up the default at
    // each note, so it may outlive the logger that installed it.
    std::call_once(layerNotes, [] {
        plat::SetDiagnosticReporter([](std::string_view line) { LogGlobal(kLogError, L"%s", Utf8ToWide(line)); });
    });
    std::unique_lock lock(DefaultMutex());
    DefaultLogger() = this;
}

CLogger::~CLogger() {
    // A destroyed logger stops being the default, so late global logging does nothing instead of touching it.
    std::unique_lock lock(DefaultMutex());
    // Only the current default clears the pointer: if A is made and then B, destroying A leaves B
    // in place.
    if (DefaultLogger() == this) {
        DefaultLogger() = nullptr;
    }
}

CLogger* CLogger::Default() {
    // The lock ends with this call, so the returned pointer does not keep the logger alive;
    // WithDefault does so for the length of its callback.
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
    // Formatted before the lock is taken, to keep the time under it short.
    const std::wstring line = FormatLine(level, tag, text);
    THREAD_MISC::CGuard guard(m_lock);
    Deliver(level, line);
}

void CLogger::Deliver(int level, const std::wstring& line) {
    for (const auto& device : m_devices) {
        device->Write(level, line);
    }
}

void CLogger::WriteData(const wchar_t* tag, int level, std::string_view bytes, bool sanitise, int maxLines) {
    const std::wstring prefix = Prefix(level, tag);
    // Declared outside the branch because the view may point into it until the last line is
    // written.
    std::string sanitised;
    if (sanitise) {
        sanitised.assign(bytes);
        // The cast matters: where char is signed, the bytes of non-ASCII UTF-8 characters are
        // negative and would all be blanked.
        std::replace_if(
            sanitised.begin(), sanitised.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }, ' ');
        bytes = sanitised;
    }
    // Held for the whole block, so that no other thread's line lands between its parts. With
    // pieces of the full 220 bytes, 500 bytes give lines of 220, 220 and 60; a limit of 2 drops
    // the last.
    THREAD_MISC::CGuard guard(m_lock);
    for (int lines = 0; !bytes.empty() && (maxLines <= 0 || lines < maxLines); ++lines) {
        std::size_t consumed = 0;
        Deliver(level, prefix + foundation::Utf8ToWidePrefix(bytes, kDataBytesPerLine, &consumed) + L"\r\n");
        bytes.remove_prefix(consumed);
    }
}

void CLogger::GetCachedText(std::string& text) {
    text.clear();
    THREAD_MISC::CGuard guard(m_lock);
    for (const auto& device : m_devices) {
        if (auto* cache = dynamic_cast<CLogDevCache*>(device.get())) {
            cache->GetText(text);
            return;
        }
    }
}

std::wstring CLogger::Prefix(int level, const wchar_t* tag) {
    plat::SYSTEMTIME now;
    plat::GetLocalTime(&now);
    const wchar_t mark = level == 0 ? L'i' : L'e';
    std::wstring prefix = fmt::sprintf(L"[%c] %4d/%02d/%02d %02d:%02d:%02d.%03d ", mark, now.wYear, now.wMonth,
                                       now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    if (tag) {
        prefix += fmt::sprintf(L"(%s) ", tag);
    }
    // All or nothing: the mark and time take 28 units and the tag's brackets and space 3, so a tag
    // of more than 93 units drops the whole prefix, time included.
    return Utf16Prefix(prefix, kMaxPrefix).size() < prefix.size() ? std::wstring() : prefix;
}

std::wstring CLogger::FormatLine(int level, const wchar_t* tag, std::wstring_view text) {
    std::wstring line = Prefix(level, tag);
    // The text is cut before the line end is added, so even a shortened line keeps its CR LF.
    line += Utf16Prefix(text, kMaxMessage);
    line += L"\r\n";
    return line;
}
