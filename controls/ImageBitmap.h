// A bitmap that loads picture files (".bmp", ".ico", ".jpg", ".jpeg", ".gif") and runs 32-bit image
// processors, rotation among them, over itself.
#pragma once

#include <span>
#include <string>

#include "platform/gdi/Bitmap.h"

class C32BitImageProcessor;

class CImageBitmap : public CBitmap {
public:
    // background fills the area around pictures and what a processor leaves uncovered.
    explicit CImageBitmap(COLORREF background);

    // The kind of a picture file: the first of ".bmp", ".ico", ".jpg", ".jpeg" and ".gif" found in the
    // path, in any case, behind its first character (anywhere: a folder "x.bmp" makes a bitmap).
    enum class FileKind { Bitmap, Icon, Jpeg, Gif, Unknown };
    static FileKind KindOfPath(const std::string& path);

    // Loads a picture; pictures other than ".bmp" are drawn on colour (CLR_NONE: the stored
    // background). False when a picture is already loaded, the kind is unknown or the file is no
    // readable picture of its kind.
    bool LoadImageFile(const std::string& path, COLORREF colour = CLR_NONE);
    // Turns the picture by degrees (clockwise on the screen); the bitmap is left as it was on failure.
    bool RotateImage(int degrees, BOOL weighting);
    // Runs the processors in turn; without a picture false, without processors true.
    bool ProcessImage(std::span<C32BitImageProcessor* const> processors);

private:
    COLORREF m_background;
};
