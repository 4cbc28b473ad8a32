// A small image menu as the frame builds one: a File popup with images, accelerators, a separator
// and a nested popup, and a View popup with check and radio items.
#pragma once

#include "controls/menu/ImageMenu.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/SysColor.h"

namespace menutest {

constexpr UINT kOpen = 10001;
constexpr UINT kSave = 10002;
constexpr UINT kPrint = 10003;
constexpr UINT kExit = 10004;
constexpr UINT kToolbar = 10016;
constexpr UINT kStatus = 10017;
constexpr UINT kGerman = 10019;
constexpr UINT kEnglish = 10020;
constexpr UINT kRecent = 10040;

inline MenuTemplate DemoTemplate() {
    return {
        {MF_POPUP, 0, "&File"},
        {0, kOpen, "&Open...\tStrg+o"},
        {0, kSave, "Save &Measvalue\tStrg+m"},
        {0, kPrint, "&Print\tStrg+p"},
        {MF_POPUP, 0, "&Recent"},
        {MF_END, kRecent, "&1 run.csv"},
        {0, 0, ""},
        {MF_END, kExit, "&Exit\tStrg+e"},
        {MF_POPUP | MF_END, 0, "&View"},
        {0, kToolbar, "&Navigation Bar"},
        {0, kStatus, "&Status Bar"},
        {0, 0, ""},
        {0, kGerman, "&Deutsch"},
        {MF_END, kEnglish, "&English"},
    };
}

// A 16 x 16 image: a coloured square with a dark frame on a transparent (magenta) ground.
inline CBitmap SquareImage(COLORREF fill) {
    CImageDC dc(16, 16, RGB(255, 0, 255));
    dc.FillSolidRect(CRect(2, 2, 14, 14), RGB(0, 0, 0));
    dc.FillSolidRect(CRect(3, 3, 13, 13), fill);
    return dc.GetBitmap();
}

inline CImageList DemoImages() {
    CImageList list;
    list.Create(16, 16);
    list.Add(SquareImage(RGB(0, 128, 255)), RGB(255, 0, 255));
    list.Add(SquareImage(RGB(0, 160, 0)), RGB(255, 0, 255));
    list.Add(SquareImage(RGB(220, 40, 40)), RGB(255, 0, 255));
    return list;
}

}  // namespace menutest
