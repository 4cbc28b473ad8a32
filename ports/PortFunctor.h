// The callbacks through which a port hands over what it receives: one interface with a single call,
// and its binding to a member function.
#pragma once

#include "platform/WinTypes.h"

template <class R, class A1, class A2>
class CPortFunctor2 {
public:
    virtual ~CPortFunctor2() = default;
    virtual R operator()(A1 a1, A2 a2) = 0;
};

// Calls a member function of one object.
template <class T, class R, class A1, class A2>
class TSpecificPortFunctor2 : public CPortFunctor2<R, A1, A2> {
public:
    using Method = R (T::*)(A1, A2);
    TSpecificPortFunctor2(T* object, Method method) : m_pObject(object), m_pMethod(method) {}
    R operator()(A1 a1, A2 a2) override { return (m_pObject->*m_pMethod)(a1, a2); }

private:
    T* m_pObject;
    Method m_pMethod;
};

// Received bytes: pointer and count. The bytes live in the receive loop's buffer only for the call.
using CPortDataFunctor = CPortFunctor2<bool, const BYTE*, unsigned int>;
// Events: event bits and a second value.
using CPortEventFunctor = CPortFunctor2<bool, DWORD, DWORD>;
