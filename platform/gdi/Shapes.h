#pragma once

#include "platform/gdi/DeviceContext.h"

namespace plat {

// Rectangles cover their left and top edges but not their right and bottom ones. Shapes are drawn without
// antialiasing, as GDI draws them.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
bool FillRgn(HDC dc, HRGN region, HBRUSH brush);
// Outlined with the selected pen (inside the rectangle) and filled with the selected brush.
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
bool Ellipse(HDC dc, int left, int top, int right, int bottom);
bool MoveToEx(HDC dc, int x, int y, POINT* previous);
// A line from the current position up to, not including, the point, which becomes the current position.
bool LineTo(HDC dc, int x, int y);
// Inverts the colours of the rectangle; drawing it twice restores it.
bool InvertRect(HDC dc, const RECT* rect);
// The dotted focus frame, drawn by inverting every other pixel of the rectangle's edge, so that drawing it
// twice removes it.
bool DrawFocusRect(HDC dc, const RECT* rect);

constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;

constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_ADJUST = 0x2000;

// The 3D edges of the system colours on the given sides; BF_FLAT draws them in the shadow colour alone,
// BF_MIDDLE fills the inside with the face colour, BF_ADJUST shrinks the rectangle by what was drawn.
bool DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);

}  // namespace plat
