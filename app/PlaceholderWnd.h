#pragma once
// An empty window that stands where a pane or display form goes and announces itself to the frame
// like that window does, so the frame's finishing set-up runs. The real window takes its place as
// soon as it exists (a pane factory of the view, a form of a bar).

#include "platform/wnd/Wnd.h"

class CPlaceholderWnd : public CWnd {
public:
    // registerMessage and tag: what the window posts to the frame once it is created.
    CPlaceholderWnd(UINT registerMessage, LPARAM tag) : m_nRegisterMessage(registerMessage), m_nTag(tag) {}
    ~CPlaceholderWnd() override;

    // Creates the window in host (or as a child of parent) and posts the registration to frame.
    BOOL CreateAndAnnounce(QWidget* host, CWnd* parent, HWND frame, bool visible);

private:
    UINT m_nRegisterMessage;
    LPARAM m_nTag;
};
