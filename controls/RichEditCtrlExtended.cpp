/*
 * Appends coloured text and counted line breaks at the caret of a rich edit control.
 */
#include "controls/RichEditCtrlExtended.h"

void CRichEditCtrlExtended::AppendText(const std::string& text, COLORREF colour, BOOL bold, BOOL option) {
    AppendFormattedText(text, colour, bold, option);
}

void CRichEditCtrlExtended::AppendFormattedText(const std::string& text, COLORREF colour, BOOL bold, BOOL) {
    if (text.empty()) return;
    CHARFORMAT cf;
    GetSelectionCharFormat(cf);
    // Only colour and bold change; CFE_AUTOCOLOR is cleared so crTextColor takes effect.
    cf.dwMask = CFM_COLOR | CFM_BOLD;
    cf.dwEffects &= ~CFE_AUTOCOLOR;
    if (bold)
        cf.dwEffects |= CFE_BOLD;
    else
        cf.dwEffects &= ~CFE_BOLD;
    cf.crTextColor = colour;

    long start = 0, end = 0;
    GetSel(start, end);
    ReplaceSel(text, FALSE);
    long caret = 0, caretEnd = 0;
    GetSel(caret, caretEnd);
    // The range from the old selection end to the new caret is formatted, then the caret is
    // collapsed after it so the next append continues there.
    SetSel(end, caretEnd);
    SetSelectionCharFormat(cf);
    SetSel(caretEnd, caretEnd);
    LineScroll(1);
}

void CRichEditCtrlExtended::AddNewLines(int n) {
    m_lineCount += n;
    for (int i = 0; i < n; ++i) ReplaceSel("\r\n", FALSE);
}

int CRichEditCtrlExtended::GetLineCount(BOOL reset) {
    const int count = m_lineCount;
    if (reset) m_lineCount = 0;
    return count;
}
