/*
 * CSliderWidget hands each mouse move, and each left-button press and release, to CSliderCtrl's
 * virtual handlers first, and falls back to QSlider when a handler returns false. Create connects
 * two signals. actionTriggered records a pending scroll code, and the following valueChanged sends
 * the parent WM_HSCROLL or WM_VSCROLL with that code and the new position; lParam is this
 * control's handle. SetRange and SetPos clear the pending code, so value changes made by calls are
 * not reported. The base handlers all return false, leaving every mouse event to the slider.
 */
#include "platform/ui/SliderCtrl.h"

#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include "platform/wnd/Wnd.h"
#include "platform/wnd/WndWidget.h"

class CSliderWidget : public QSlider {
public:
    CSliderWidget(CSliderCtrl* owner, Qt::Orientation orientation, QWidget* parent)
        : QSlider(orientation, parent), m_owner(owner) {}

    // Asks the current style where the groove lies, in the slider's own coordinates.
    QRect Groove() {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Only left presses reach the owner; other buttons go straight to the slider.
        if (e->button() == Qt::LeftButton && m_owner->OnLButtonDown(Flags(e), Pos(e))) return;
        QSlider::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Moves reach the owner whatever buttons are held.
        if (m_owner->OnMouseMove(Flags(e), Pos(e))) return;
        QSlider::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && m_owner->OnLButtonUp(Flags(e), Pos(e))) return;
        QSlider::mouseReleaseEvent(e);
    }

private:
    // The button and modifier state is turned into message flags by CWndWidget.
    static UINT Flags(QMouseEvent* e) { return CWndWidget::MouseFlags(e->buttons(), e->modifiers()); }
    static CPoint Pos(QMouseEvent* e) {
        // The position is relative to the slider and rounded to whole pixels.
        const QPoint p = e->position().toPoint();
        return CPoint(p.x(), p.y());
    }
    CSliderCtrl* m_owner;
};

namespace {

// Each QAbstractSlider action maps to one TB code. Any other action gives -1, and no message is
// sent for it. TB_THUMBPOSITION is never produced here.
int ScrollCode(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            return TB_LINEDOWN;
        case QAbstractSlider::SliderSingleStepSub:
            return TB_LINEUP;
        case QAbstractSlider::SliderPageStepAdd:
            return TB_PAGEDOWN;
        case QAbstractSlider::SliderPageStepSub:
            return TB_PAGEUP;
        case QAbstractSlider::SliderToMinimum:
            return TB_TOP;
        case QAbstractSlider::SliderToMaximum:
            return TB_BOTTOM;
        // Dragging the thumb is reported as tracking.
        case QAbstractSlider::SliderMove:
            return TB_THUMBTRACK;
        default:
            return -1;
    }
}

}  // namespace

CSliderCtrl::CSliderCtrl() = default;

CSliderCtrl::~CSliderCtrl() {
    ReleaseHandle();
}

BOOL CSliderCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
    // A second Create fails while the widget exists.
    if (m_widget) return FALSE;
    QWidget* host = parent ? parent->GetWidget() : nullptr;
    // A parent without a widget fails. A null parent makes a top-level slider that reports to no
    // one.
    if (parent && !host) return FALSE;
    const bool vertical = (style & TBS_VERT) != 0;
    m_widget = std::make_unique<CSliderWidget>(this, vertical ? Qt::Vertical : Qt::Horizontal, host);
    // The minimum stands at the top of a vertical slider, as the thumb positions are counted.
    if (vertical) m_widget->setInvertedAppearance(true);
    m_widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    m_widget->setFocusPolicy(Qt::StrongFocus);
    if (style & WS_VISIBLE) m_widget->show();
    // The slider's own moves (keys, wheel) come as an action and then, when the thumb moved, as the
    // new value: the parent hears of them once the thumb is there.
    QObject::connect(m_widget.get(), &QAbstractSlider::actionTriggered,
                     [this](int action) { m_pendingCode = ScrollCode(action); });
    QObject::connect(m_widget.get(), &QAbstractSlider::valueChanged, [this](int position) {
        // The code is taken and cleared before sending, so a value change with no action before it
        // sends nothing.
        const int code = m_pendingCode;
        m_pendingCode = -1;
        // m_parent is set only after the connections are made, so any value change during Create
        // itself is not reported.
        if (code < 0 || !m_parent) return;
        const UINT message = (m_style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        // The position is cut to a WORD: -1 is sent as 0xFFFF in the high word, and the code fills
        // the low word.
        m_parent->SendMessage(
            message, (static_cast<WPARAM>(static_cast<WORD>(position)) << 16) | static_cast<UINT>(code),
            reinterpret_cast<LPARAM>(GetSafeHwnd()));
    });
    m_parent = parent;
    m_style = style;
    m_id = id;
    return TRUE;
}

QWidget* CSliderCtrl::GetWidget() const {
    return m_widget.get();
}

void CSliderCtrl::SetRange(int min, int max, BOOL) {
    // Clearing the code first keeps a value moved into the new range from being reported.
    m_pendingCode = -1;
    if (m_widget) m_widget->setRange(min, max);
}

int CSliderCtrl::GetRangeMin() const {
    return m_widget ? m_widget->minimum() : 0;
}

int CSliderCtrl::GetRangeMax() const {
    return m_widget ? m_widget->maximum() : 0;
}

void CSliderCtrl::SetPos(int pos) {
    // Clearing the code first keeps this change from being reported with the code of an earlier
    // action.
    m_pendingCode = -1;
    if (m_widget) m_widget->setValue(pos);
}

int CSliderCtrl::GetPos() const {
    return m_widget ? m_widget->value() : 0;
}

void CSliderCtrl::GetChannelRect(CRect* rect) const {
    if (!rect) return;
    if (!m_widget) {
        *rect = CRect();
        return;
    }
    // A QRect with left 4, top 8, width 100 and height 6 becomes the CRect (4, 8, 104, 14).
    const QRect g = m_widget->Groove();
    *rect = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

void CSliderCtrl::SetFocus() {
    if (m_widget) m_widget->setFocus(Qt::MouseFocusReason);
}

// The base returns false, so the slider handles presses itself.
bool CSliderCtrl::OnLButtonDown(UINT, CPoint) {
    return false;
}

bool CSliderCtrl::OnMouseMove(UINT, CPoint) {
    return false;
}

bool CSliderCtrl::OnLButtonUp(UINT, CPoint) {
    return false;
}

void CSliderCtrl::MoveWindow(const CRect& rect) {
    // The rectangle is taken as it is; a negative width is not raised to zero here.
    if (m_widget) m_widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
}
