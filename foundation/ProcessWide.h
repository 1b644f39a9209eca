#pragma once

#include <atomic>

namespace foundation {

// The one object of type T that the whole process shares. The program makes it as a member of its holder of the
// process-wide objects (ProcessWideObjects), in its fixed place among them, and `Get` gives that object while the
// holder lives. A program without the holder (a library's tests) gets one made at its first `Get` instead, never
// destroyed, so that it outlasts every static that may still use it at exit. Make and destroy a ProcessWide only
// while no other thread uses a T; a newer one stands in for an older one until it goes.
template <typename T>
class ProcessWide {
public:
    ProcessWide() : m_previous(s_current.exchange(&m_object)) {}
    ~ProcessWide() { s_current.store(m_previous); }
    ProcessWide(const ProcessWide&) = delete;
    ProcessWide& operator=(const ProcessWide&) = delete;

    // Callable from any thread.
    static T& Get() {
        if (T* object = s_current.load()) {
            return *object;
        }
        static T* const standing = new T{};
        return *standing;
    }

private:
    inline static std::atomic<T*> s_current{nullptr};

    T m_object{};
    T* const m_previous;
};

// One ProcessWide object of each type, made in the order listed and destroyed in the reverse order.
template <typename... Objects>
class ProcessWideObjects {};

template <typename First, typename... Rest>
class ProcessWideObjects<First, Rest...> {
private:
    ProcessWide<First> m_first;
    ProcessWideObjects<Rest...> m_rest;
};

}  // namespace foundation
