#pragma once

#include "platform/toolkit/window/CWindowImpl.h"

namespace plat {

// A window subclassed on behalf of another object: its messages go to that object's alternate map `mapId`, and
// what that map leaves to the window's own procedure.
template <class TBase = CWindow>
class CContainedWindowT : public CWindowImplBaseT<TBase> {
public:
    CContainedWindowT(CMessageMap* container, DWORD mapId) : m_container(container), m_mapId(mapId) {}

    bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD) override {
        return m_container->ProcessWindowMessage(hwnd, message, wParam, lParam, result, m_mapId);
    }

private:
    CMessageMap* const m_container;
    const DWORD m_mapId;
};
using CContainedWindow = CContainedWindowT<CWindow>;

}  // namespace plat
