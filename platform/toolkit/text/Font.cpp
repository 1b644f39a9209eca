/*
 * Keeps the process's fonts as descriptions in a table behind one mutex, with the handle as key.
 * No face is loaded here; GetFontInfo hands out a copy of the description for others to measure
 * and draw with. The stock font is an ordinary entry, made on first use and shielded from
 * DeleteFont.
 */
#include "platform/toolkit/text/Font.h"

#include <map>
#include <mutex>

#include "platform/kernel/Thread.h"
#include "platform/toolkit/text/SystemParameters.h"

namespace plat {
namespace {

struct FontTable {
    std::mutex mutex;
    std::map<HFONT, LOGFONT> fonts;
    // Starts at 1 so that no handle is null: the first is 16, the next 32.
    std::uintptr_t next = 1;
};

FontTable& Fonts() {
    static auto* table = new FontTable;
    return *table;
}

HFONT StockGuiFont() {
    static const HFONT font = [] {
        NONCLIENTMETRICS metrics;
        SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        return CreateFontIndirect(&metrics.lfMessageFont);
    }();
    return font;
}

}  // namespace

HFONT CreateFontIndirect(const LOGFONT* font) {
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& table = Fonts();
    std::lock_guard lock(table.mutex);
    // Handle values are never reused, so a deleted font is never mistaken for a newer one.
    const auto handle = reinterpret_cast<HFONT>(table.next++ << 4);
    table.fonts.emplace(handle, *font);
    return handle;
}

bool DeleteFont(HFONT font) {
    // StockGuiFont is called before the lock is taken, because its first call creates the font and
    // locks the same mutex.
    if (!font || font == StockGuiFont()) {
        return font != nullptr;
    }
    auto& table = Fonts();
    std::lock_guard lock(table.mutex);
    return table.fonts.erase(font) != 0;
}

bool GetFontInfo(HFONT font, LOGFONT* out) {
    auto& table = Fonts();
    std::lock_guard lock(table.mutex);
    auto it = table.fonts.find(font);
    if (it == table.fonts.end() || !out) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    *out = it->second;
    return true;
}

HFONT GetStockFont(int kind) {
    return kind == DEFAULT_GUI_FONT ? StockGuiFont() : nullptr;
}

}  // namespace plat
