// The drawing state of a printed page, on which every printer primitive works, and the mapping of the
// page's logical units onto the device.
#pragma once

#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"

class CDC;

// Text flags.
constexpr UINT PTF_BOLD = 0x001;
constexpr UINT PTF_ITALIC = 0x002;
constexpr UINT PTF_UNDERLINE = 0x004;
constexpr UINT PTF_STRIKEOUT = 0x008;
constexpr UINT PTF_BOXED = 0x010;
constexpr UINT PTF_RIGHT = 0x040;
constexpr UINT PTF_CENTER = 0x080;
constexpr UINT PTF_EXPANDTABS = 0x100;
constexpr UINT PTF_SINGLELINE = 0x200;
constexpr UINT PTF_NOCLIP = 0x400;
constexpr UINT PTF_VCENTER = 0x800;
constexpr UINT PTF_DEFAULT = 0x420;
// Fill flags: the first bit set in this order chooses the brush.
constexpr UINT PFF_GREY = 0x1;
constexpr UINT PFF_LIGHTGREY = 0x2;
constexpr UINT PFF_DARKGREY = 0x4;
constexpr UINT PFF_BLACK = 0x8;
// Line flags.
constexpr UINT PLF_DOT = 0x1;
constexpr UINT PLF_DASH = 0x2;
constexpr UINT PLF_DASHDOT = 0x10;
constexpr UINT PLF_DASHDOTDOT = 0x20;
// "Keep the state's value" for flag arguments.
constexpr UINT PRINT_KEEP_FLAGS = 0xFFFF;

// Map modes of a page.
constexpr int MM_TEXT = 1;
constexpr int MM_ANISOTROPIC = 8;

// How logical page units become device pixels: identity for MM_TEXT, a window of 1000 x 1000 units on
// a viewport for MM_ANISOTROPIC. Conversions round to the nearest pixel or unit.
struct CPageMapping {
    int mapMode = MM_TEXT;
    CSize windowExt{1, 1};
    CPoint viewportOrg;
    CSize viewportExt{1, 1};

    CPoint LPtoDP(CPoint p) const;
    CPoint DPtoLP(CPoint p) const;
    CRect LPtoDP(const CRect& r) const;
    CRect DPtoLP(const CRect& r) const;
    // A pen width in logical units as device pixels (at least 1).
    int PenWidth(int logicalWidth) const;
};

struct PrintState {
    CDC* pDC = nullptr;  // borrowed
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int pointSize = 10;
    std::string text;  // the next text, or the file name of a bitmap
    UINT textFlags = PTF_DEFAULT;
    UINT fillFlags = 0;
    UINT lineFlags = 0;
    std::string faceName = "Times New Roman";
    int pageWidth = 0;
    int pageHeight = 0;
    int lastRight = 0;
    int lastHeight = 10;
    CRect lastRect;
    int horzOffset = 0;
    TEXTMETRIC* pTextMetrics = nullptr;  // owned by the page
    CPageMapping mapping;
};

// Face names are kept to what a font record holds.
constexpr std::size_t kMaxFaceNameLength = LF_FACESIZE - 1;
