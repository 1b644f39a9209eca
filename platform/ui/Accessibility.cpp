/*
 * Passes accessible objects through window messages, which can return only a number. A window
 * answers WM_GETOBJECT by calling LresultFromObject, which files the object in a table shared by
 * the whole process and returns its key; ObjectFromLresult trades that key for an interface
 * pointer. AccessibleObjectFromWindow runs both halves in one call.
 */
#include "platform/ui/Accessibility.h"

#include <deque>
#include <mutex>
#include <utility>

#include "platform/ui/MessageQueue.h"

namespace plat {
namespace {

// Answers are read back right after they are given (the sender asks at once); a few dozen cover any nesting.
constexpr std::size_t kKeptAnswers = 64;

struct Answer {
    LRESULT number;
    IUnknown* object;
};

struct AnswerTable {
    std::mutex lock;
    std::deque<Answer> answers;
    LRESULT last = 0;
};

AnswerTable& Table() {
    // A function-local static is built on first use, and its initialization is thread-safe.
    static AnswerTable table;
    return table;
}

}  // namespace

VARIANT VariantI4(LONG value) {
    VARIANT variant;
    variant.vt = VT_I4;
    variant.lVal = value;
    return variant;
}

void VariantClear(VARIANT* value) {
    if (!value) {
        return;
    }
    if (value->vt == VT_DISPATCH && value->pdispVal) {
        value->pdispVal->Release();
    }
    if (value->vt == VT_UNKNOWN && value->punkVal) {
        value->punkVal->Release();
    }
    *value = VARIANT{};
}

LRESULT LresultFromObject(IID iid, WPARAM, IUnknown* object) {
    void* asked = nullptr;
    if (!object || object->QueryInterface(iid, &asked) != S_OK) {
        return 0;
    }
    IUnknown* dropped = nullptr;
    LRESULT number = 0;
    {
        AnswerTable& table = Table();
        const std::lock_guard lock(table.lock);
        // Counting up before use makes the first number 1, which leaves 0 free to mean no answer.
        number = ++table.last;
        table.answers.push_back({number, static_cast<IUnknown*>(object)});
        if (table.answers.size() > kKeptAnswers) {
            // The 65th unread answer pushes out the first. Its object is only noted here and
            // released after the lock is gone, as a final Release may run code that comes back to
            // this table.
            dropped = table.answers.front().object;
            table.answers.pop_front();
        }
    }
    // The interface asked for is the object itself here; its reference is the one the table keeps.
    if (dropped) {
        dropped->Release();
    }
    return number;
}

HRESULT ObjectFromLresult(LRESULT result, IID iid, WPARAM, void** out) {
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    IUnknown* object = nullptr;
    {
        AnswerTable& table = Table();
        const std::lock_guard lock(table.lock);
        for (auto it = table.answers.begin(); it != table.answers.end(); ++it) {
            if (it->number == result) {
                object = it->object;
                // Erasing the entry moves the table's reference to this function.
                table.answers.erase(it);
                break;
            }
        }
    }
    if (!object) {
        return E_INVALIDARG;
    }
    const HRESULT asked = object->QueryInterface(iid, out);
    // Drops the reference taken from the table; the caller holds the one QueryInterface added. If
    // that failed, the number is used up all the same.
    object->Release();
    return asked;
}

HRESULT AccessibleObjectFromWindow(HWND hwnd, LONG objectId, IID iid, void** out) {
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    const LRESULT answer = SendMessage(hwnd, WM_GETOBJECT, 0, static_cast<LPARAM>(objectId));
    return answer ? ObjectFromLresult(answer, iid, 0, out) : E_FAIL;
}

}  // namespace plat
