/*
 * Creates an empty child window, in a widget host or under a parent, and posts its registration
 * message to the frame.
 */
#include "app/PlaceholderWnd.h"

CPlaceholderWnd::~CPlaceholderWnd() {
    DestroyWindow();
    ReleaseHandle();
}

BOOL CPlaceholderWnd::CreateAndAnnounce(QWidget* host, CWnd* parent, HWND frame, bool visible) {
    const DWORD style = WS_CHILD | (visible ? WS_VISIBLE : 0);
    const BOOL created = parent ? Create(parent, CRect(), style) : CreateInWidget(host, CRect(), style);
    if (!created) return FALSE;
    ::PostMessage(frame, m_nRegisterMessage, reinterpret_cast<WPARAM>(static_cast<CMsgWnd*>(this)), m_nTag);
    return TRUE;
}
