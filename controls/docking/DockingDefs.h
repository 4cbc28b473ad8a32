// Numbers of the docking bars: dock bar IDs, hit codes, layout modes and bar style bits.
#pragma once

#include "platform/WinTypes.h"

constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
constexpr UINT AFX_IDW_DOCKBAR_LEFT = 0xE81C;
constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 0xE81D;
constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;
constexpr UINT AFX_IDW_DOCKBAR_FLOAT = 0xE81F;

constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTBOTTOM = 15;
constexpr int HTCLOSE = 20;

// Layout modes of CalcDynamicLayout.
constexpr DWORD LM_STRETCH = 0x01;
constexpr DWORD LM_HORZ = 0x02;
constexpr DWORD LM_MRUWIDTH = 0x04;
constexpr DWORD LM_HORZDOCK = 0x08;
constexpr DWORD LM_VERTDOCK = 0x10;
constexpr DWORD LM_LENGTHY = 0x20;
constexpr DWORD LM_COMMIT = 0x40;

// Bar style bits.
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0004;
constexpr DWORD CBRS_FLOAT_MULTI = 0x0040;
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_BAR_STYLE_MASK = 0x0040FFFF;

// Sizing-style bits of a docking bar: the four edges (recomputed by every layout) and two options.
constexpr UINT SZBARF_EDGE_LEFT = 0x01;
constexpr UINT SZBARF_EDGE_RIGHT = 0x02;
constexpr UINT SZBARF_EDGE_TOP = 0x04;
constexpr UINT SZBARF_EDGE_BOTTOM = 0x08;
constexpr UINT SZBARF_EDGES = 0x0F;
constexpr UINT SZBARF_SHOW_EDGES = 0x10;
constexpr UINT SZBARF_SIZE_CHILD = 0x20;
