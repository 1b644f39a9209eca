/*
 * Leads from a window to the C++ object behind it, in two stages. An object whose window is being
 * made waits on a stack of its own thread, which needs no lock; once taken from there and bound,
 * it is found by handle in a mutex-guarded table shared by the process.
 */
#include "platform/toolkit/window/WindowObjects.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace plat::detail {
namespace {

struct Objects {
    std::mutex lock;
    std::unordered_map<HWND, CMessageMap*> byWindow;
};

Objects& TheObjects() {
    static Objects objects;
    return objects;
}

struct Pending {
    CMessageMap* object = nullptr;
    Creating kind = Creating::Window;
};
thread_local std::vector<Pending> t_creating;

}  // namespace

void BindWindowObject(HWND hwnd, CMessageMap* object) {
    Objects& objects = TheObjects();
    std::lock_guard guard(objects.lock);
    objects.byWindow[hwnd] = object;
}

void UnbindWindowObject(HWND hwnd, const CMessageMap* object) {
    Objects& objects = TheObjects();
    std::lock_guard guard(objects.lock);
    const auto found = objects.byWindow.find(hwnd);
    // The object must match too, so that a late unbind can't remove the entry another object has
    // since made for the same handle.
    if (found != objects.byWindow.end() && found->second == object) {
        objects.byWindow.erase(found);
    }
}

CMessageMap* WindowObjectOf(HWND hwnd) {
    Objects& objects = TheObjects();
    std::lock_guard guard(objects.lock);
    const auto found = objects.byWindow.find(hwnd);
    // The lock covers the lookup alone; keeping the returned object alive is up to the callers.
    return found == objects.byWindow.end() ? nullptr : found->second;
}

void SetCreatingObject(CMessageMap* object, Creating kind) {
    t_creating.push_back({object, kind});
}

CMessageMap* TakeCreatingObject(Creating kind) {
    if (t_creating.empty() || t_creating.back().kind != kind) {
        return nullptr;
    }
    CMessageMap* object = t_creating.back().object;
    t_creating.pop_back();
    return object;
}

void ForgetCreatingObject(const CMessageMap* object) {
    // Does nothing if the object was already taken, so creators can call it after success and
    // failure alike.
    std::erase_if(t_creating, [&](const Pending& pending) { return pending.object == object; });
}

}  // namespace plat::detail
