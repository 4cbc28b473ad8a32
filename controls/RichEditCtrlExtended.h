// A rich-text log built up bit by bit: each appended text has its own colour and may be bold, and
// the line breaks added on their own are counted so that the owner can scroll back by them.
#pragma once

#include <string>

#include "platform/ui/RichEditCtrl.h"

class CRichEditCtrlExtended : public CRichEditCtrl {
public:
    CRichEditCtrlExtended() = default;
    ~CRichEditCtrlExtended() override = default;

    void AppendText(const std::string& text, COLORREF colour, BOOL bold, BOOL option = FALSE);
    // Appends text in colour at the caret, bold or not, and scrolls down a line. An empty text does
    // nothing. The last argument has no effect.
    void AppendFormattedText(const std::string& text, COLORREF colour, BOOL bold, BOOL option = FALSE);
    // Inserts n line breaks at the caret and counts them.
    void AddNewLines(int n);
    void ResetLineCount() { m_lineCount = 0; }
    // The lines counted; with reset the count starts again from 0.
    int GetLineCount(BOOL reset);

private:
    int m_lineCount = 0;
};
