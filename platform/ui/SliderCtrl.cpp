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

    QRect Groove() {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && m_owner->OnLButtonDown(Flags(e), Pos(e))) return;
        QSlider::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (m_owner->OnMouseMove(Flags(e), Pos(e))) return;
        QSlider::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && m_owner->OnLButtonUp(Flags(e), Pos(e))) return;
        QSlider::mouseReleaseEvent(e);
    }

private:
    static UINT Flags(QMouseEvent* e) { return CWndWidget::MouseFlags(e->buttons(), e->modifiers()); }
    static CPoint Pos(QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        return CPoint(p.x(), p.y());
    }
    CSliderCtrl* m_owner;
};

CSliderCtrl::CSliderCtrl() = default;

CSliderCtrl::~CSliderCtrl() {
    ReleaseHandle();
}

BOOL CSliderCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
    if (m_widget) return FALSE;
    QWidget* host = parent ? parent->GetWidget() : nullptr;
    if (parent && !host) return FALSE;
    const bool vertical = (style & TBS_VERT) != 0;
    m_widget = std::make_unique<CSliderWidget>(this, vertical ? Qt::Vertical : Qt::Horizontal, host);
    // The minimum stands at the top of a vertical slider, as the thumb positions are counted.
    if (vertical) m_widget->setInvertedAppearance(true);
    m_widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    m_widget->setFocusPolicy(Qt::StrongFocus);
    if (style & WS_VISIBLE) m_widget->show();
    m_parent = parent;
    m_style = style;
    m_id = id;
    return TRUE;
}

QWidget* CSliderCtrl::GetWidget() const {
    return m_widget.get();
}

void CSliderCtrl::SetRange(int min, int max, BOOL) {
    if (m_widget) m_widget->setRange(min, max);
}

int CSliderCtrl::GetRangeMin() const {
    return m_widget ? m_widget->minimum() : 0;
}

int CSliderCtrl::GetRangeMax() const {
    return m_widget ? m_widget->maximum() : 0;
}

void CSliderCtrl::SetPos(int pos) {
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
    const QRect g = m_widget->Groove();
    *rect = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

void CSliderCtrl::SetFocus() {
    if (m_widget) m_widget->setFocus(Qt::MouseFocusReason);
}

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
    if (m_widget) m_widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
}
