// The primitives every printed element ends in: measured or drawn text, a line, a framed box and a
// filled rectangle, each worked out of a PrintState in the page's logical units.
#pragma once

#include "controls/print/PrintState.h"

class CPrinter {
public:
    CPrinter() = default;
    virtual ~CPrinter() = default;

    // The extent of the state's text as it would be laid out; sets last right, height and rectangle.
    virtual void MeasureText(PrintState& state);
    // Draws the state's text in the state's rectangle; sets last right, height and rectangle and the
    // page's text metrics, and turns the text angle back to 0. An empty text does nothing.
    virtual void DrawText(PrintState& state);
    virtual void DrawLine(PrintState& state, int penWidth);
    virtual void DrawBox(PrintState& state, int penWidth);
    virtual void FillBox(PrintState& state);

    // Text angle in tenths of a degree, for the next drawn text only.
    int m_textAngle = 0;
};

// Rounded a * b / c, the way font heights are derived from point sizes.
int MulDiv(int a, int b, int c);
// The stock brush colour of the fill flags; false for no fill.
bool PrintFillColour(UINT fillFlags, COLORREF* colour);
