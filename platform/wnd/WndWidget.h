// The widget of a CWnd: it turns Qt's events into the window's handlers.
#pragma once

#include <QWidget>

#include "platform/WinTypes.h"

class CWnd;

class CWndWidget : public QWidget {
public:
    CWndWidget(CWnd* owner, QWidget* parent);
    ~CWndWidget() override;

    void Detach() { m_owner = nullptr; }
    CWnd* Owner() const { return m_owner; }

    // Qt key and modifiers to a virtual key; 0 for keys the controls do not know.
    static UINT VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);
    static UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    CWnd* m_owner;
};
