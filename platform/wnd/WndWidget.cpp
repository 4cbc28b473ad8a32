/*
 * Forwards each Qt event the widget receives to the virtual handler of its CWnd. On the way it
 * turns positions, buttons, modifiers and keys into the window layer's numbers. Every handler
 * checks the owner first, because Detach leaves the widget without one. A widget deleted by its
 * parent clears its owner's pointers, so that CWnd behaves as uncreated.
 */
#include "platform/wnd/WndWidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include "platform/gdi/PainterDC.h"
#include "platform/wnd/Wnd.h"

namespace {

// The event position in the widget's client coordinates, rounded to whole pixels.
CPoint Pos(const QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    return CPoint(p.x(), p.y());
}

// nullptr for a null widget or any widget that is not a CWndWidget.
CWnd* OwnerOf(QWidget* w) {
    auto* ww = dynamic_cast<CWndWidget*>(w);
    return ww ? ww->Owner() : nullptr;
}

}  // namespace

CWndWidget::CWndWidget(CWnd* owner, QWidget* parent) : QWidget(parent), m_owner(owner) {
    // Opaque painting means Qt does not clear the background first, so OnPaint must cover every
    // pixel; mouse tracking delivers OnMouseMove with no button down.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// Deleted by its parent widget rather than by its window: the parent window is going away too.
CWndWidget::~CWndWidget() {
    if (!m_owner) return;
    // This runs only while the widget is still attached. It clears the owner's widget and parent
    // pointers so that the owner's methods become no-ops, and renews its handle as DestroyWindow
    // does.
    m_owner->m_widget = nullptr;
    m_owner->m_parent = nullptr;
    m_owner->RenewHandle();
}

UINT CWndWidget::MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    // Alt and any other button have no flag. For example, the left button with Shift gives
    // MK_LBUTTON | MK_SHIFT, 0x0005.
    UINT flags = 0;
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

UINT CWndWidget::VirtualKey(int key, Qt::KeyboardModifiers modifiers) {
    // Letters map to upper case whatever the Shift state, and keypad digits from VK_NUMPAD0 on.
    // Key_C gives 'C' (0x43), keypad 5 gives 0x65, and F5 gives 0x74.
    const bool keypad = modifiers & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0)
                      : static_cast<UINT>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
            return VK_MENU;
        case Qt::Key_Pause:
            return VK_PAUSE;
        case Qt::Key_CapsLock:
            return VK_CAPITAL;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return keypad ? VK_ADD : VK_OEM_PLUS;
        case Qt::Key_Minus:
            return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
        case Qt::Key_Slash:
            return keypad ? VK_DIVIDE : 0xBF;
        case Qt::Key_Period:
            return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
        case Qt::Key_Comma:
            return VK_OEM_COMMA;
        default:
            return 0;
    }
}

bool CWndWidget::event(QEvent* e) {
    // The owner is asked for the tip at the hover point. Returning true in both branches keeps
    // QWidget from handling the tooltip itself; an empty tip hides any tip that is shown.
    if (e->type() == QEvent::ToolTip && m_owner) {
        auto* help = static_cast<QHelpEvent*>(e);
        const std::string tip = m_owner->OnToolTipText(CPoint(help->pos().x(), help->pos().y()));
        if (tip.empty()) {
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(help->globalPos(), QString::fromStdString(tip), this);
        }
        return true;
    }
    return QWidget::event(e);
}

void CWndWidget::paintEvent(QPaintEvent*) {
    if (!m_owner) return;
    QPainter painter(this);
    // The DC is given the full widget size, while Qt still clips drawing to the region being
    // repainted.
    CPainterDC dc(painter, width(), height());
    m_owner->OnPaint(dc);
}

void CWndWidget::resizeEvent(QResizeEvent*) {
    // Every resize is reported as SIZE_RESTORED with the new client size.
    if (m_owner) m_owner->OnSize(SIZE_RESTORED, width(), height());
}

void CWndWidget::mousePressEvent(QMouseEvent* e) {
    if (!m_owner) return;
    // Flags come from the buttons held after the event: on a press they include the button just
    // pressed, and on a release they no longer include the released one.
    const UINT flags = MouseFlags(e->buttons(), e->modifiers());
    switch (e->button()) {
        case Qt::LeftButton:
            m_owner->OnLButtonDown(flags, Pos(e));
            break;
        case Qt::RightButton:
            m_owner->OnRButtonDown(flags, Pos(e));
            break;
        case Qt::MiddleButton:
            m_owner->OnMButtonDown(flags, Pos(e));
            break;
        default:
            break;
    }
}

void CWndWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (!m_owner) return;
    const UINT flags = MouseFlags(e->buttons(), e->modifiers());
    switch (e->button()) {
        case Qt::LeftButton:
            m_owner->OnLButtonUp(flags, Pos(e));
            break;
        case Qt::RightButton:
            m_owner->OnRButtonUp(flags, Pos(e));
            break;
        case Qt::MiddleButton:
            m_owner->OnMButtonUp(flags, Pos(e));
            break;
        default:
            break;
    }
}

void CWndWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!m_owner) return;
    const UINT flags = MouseFlags(e->buttons(), e->modifiers());
    switch (e->button()) {
        case Qt::LeftButton:
            m_owner->OnLButtonDblClk(flags, Pos(e));
            break;
        case Qt::RightButton:
            m_owner->OnRButtonDblClk(flags, Pos(e));
            break;
        default:
            break;
    }
}

void CWndWidget::mouseMoveEvent(QMouseEvent* e) {
    if (m_owner) m_owner->OnMouseMove(MouseFlags(e->buttons(), e->modifiers()), Pos(e));
}

void CWndWidget::leaveEvent(QEvent*) {
    if (m_owner) m_owner->OnMouseLeave();
}

void CWndWidget::wheelEvent(QWheelEvent* e) {
    if (!m_owner) return;
    // Only the vertical angleDelta counts; one notch of a standard wheel is 120, which equals
    // WHEEL_DELTA. The value is clamped to the range of a short.
    const QPoint g = e->globalPosition().toPoint();
    const int delta = std::clamp(e->angleDelta().y(), -32768, 32767);
    if (m_owner->OnMouseWheel(MouseFlags(e->buttons(), e->modifiers()), static_cast<short>(delta),
                              CPoint(g.x(), g.y())))
        e->accept();
    else
        e->ignore();
}

void CWndWidget::keyPressEvent(QKeyEvent* e) {
    if (!m_owner) return;
    // The owner is held in a local because OnKeyDown may destroy the window, which detaches this
    // widget; that is why m_owner is checked again before OnChar.
    CWnd* owner = m_owner;
    const UINT flags = e->isAutoRepeat() ? KF_REPEAT : 0;
    if (const UINT vk = VirtualKey(e->key(), e->modifiers())) owner->OnKeyDown(vk, 1, flags);
    // A press that carries text gives both calls, key first. The unshifted A key gives
    // OnKeyDown('A') and then OnChar('a'). Only the first UTF-16 unit of the text is passed.
    if (m_owner && !e->text().isEmpty()) m_owner->OnChar(e->text().at(0).unicode(), 1, flags);
}

void CWndWidget::keyReleaseEvent(QKeyEvent* e) {
    // Auto-repeat releases are dropped, so OnKeyUp comes once, for the final release, and always
    // with flags 0.
    if (!m_owner || e->isAutoRepeat()) return;
    if (const UINT vk = VirtualKey(e->key(), e->modifiers())) m_owner->OnKeyUp(vk, 1, 0);
}

void CWndWidget::focusInEvent(QFocusEvent*) {
    // The window that lost the focus is not looked up, so nullptr is passed.
    if (m_owner) m_owner->OnSetFocus(nullptr);
}

void CWndWidget::focusOutEvent(QFocusEvent*) {
    // nullptr when the focus went to no widget or to one outside every CWnd.
    if (m_owner) m_owner->OnKillFocus(OwnerOf(QApplication::focusWidget()));
}

void CWndWidget::contextMenuEvent(QContextMenuEvent* e) {
    // The window passes itself as the window clicked, together with the screen position.
    if (m_owner) m_owner->OnContextMenu(m_owner, CPoint(e->globalPos().x(), e->globalPos().y()));
}

void CWndWidget::showEvent(QShowEvent* e) {
    // The base handler runs first, and the status is always 0.
    QWidget::showEvent(e);
    if (m_owner) m_owner->OnShowWindow(TRUE, 0);
}

void CWndWidget::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // A hide the window system makes (the top-level window minimised) is not the window's own.
    if (m_owner) m_owner->OnShowWindow(FALSE, e->spontaneous() ? SW_PARENTCLOSING : 0);
}
