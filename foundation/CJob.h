#pragma once

#include <memory>
#include <type_traits>

namespace ASYNC {

// One unit of work for an executor; it reports by its own means.
class CJob {
public:
    virtual ~CJob() = default;
    virtual void Execute() = 0;
};

// Calls a member function of an object it does not own: whoever posts the job keeps the object alive until the
// job has run or the queue was cleared.
template <class T, class R = void>
class CSimpleCall : public CJob {
public:
    using Method = R (T::*)();

    CSimpleCall(T* object, Method method) : m_object(object), m_method(method) {}
    void Execute() override { (m_object->*m_method)(); }

private:
    T* m_object;
    Method m_method;
};

// The same with one argument, copied into the job when it is built.
template <class T, class R, class A1>
class CSimpleCall1 : public CJob {
public:
    using Method = R (T::*)(A1);

    CSimpleCall1(T* object, Method method, A1 argument) : m_object(object), m_method(method), m_argument(argument) {}
    void Execute() override { (m_object->*m_method)(m_argument); }

private:
    T* m_object;
    Method m_method;
    std::decay_t<A1> m_argument;
};

}  // namespace ASYNC
