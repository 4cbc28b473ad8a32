/*
 * Builds a Qt window for a dialog from its list of DlgControl entries in dialog units, gives each
 * control a Qt widget kept in m_items under its ID, and turns the widgets' signals into WM_COMMAND
 * messages through Notify. Build sets the base units from the application font, creates the
 * window, installs the Filter, makes the CDluLayout, adds every control and places them all once.
 * CreateDlg shows a modeless dialog; DoModal runs a local event loop, or the hook set by
 * SetModalDialogHook, until EndDialog. Each accessor chooses its action by the widget's Qt type.
 * The "filling" and "setting" properties mark changes made by the program so that they raise no
 * notification.
 */
#include "platform/ui/DialogWnd.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/ui/DluLayout.h"

namespace {

// A list that tells when its drop-down opens.
class DlgCombo : public QComboBox {
public:
    DlgCombo(QWidget* parent, std::function<void()> onDropDown)
        : QComboBox(parent), m_onDropDown(std::move(onDropDown)) {}
    // The callback runs before the list opens, so a handler may still fill or change the items the
    // user is about to see.
    void showPopup() override {
        if (m_onDropDown) m_onDropDown();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_onDropDown;
};

// Day 0 of the double dates SetDateTime and GetDateTime exchange; whole days count from it and the
// fraction is the time of day.
const QDate kEpoch(1899, 12, 30);

// One hook for all dialogs, held in a function-local static; it is empty until SetModalDialogHook
// is called.
plat::ModalDialogHook& ModalHook() {
    static plat::ModalDialogHook hook;
    return hook;
}

QString Q(std::string_view s) {
    // Uses the view's length, so a view that is not NUL-terminated converts correctly.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

// The close box and, for a modal dialog, Escape and Return.
class CDialog::Filter : public QObject {
public:
    // Made without a Qt parent: the dialog owns it and deletes it in Build and in its destructor.
    explicit Filter(CDialog* dialog) : m_dialog(dialog) {}
    bool eventFilter(QObject*, QEvent* e) override {
        // The close box does not close the window itself; it goes through the IDCANCEL command, so
        // the dialog's OnCancel decides.
        if (e->type() == QEvent::Close) {
            e->ignore();
            m_dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
            return true;
        }
        // Escape and Return act only while DoModal runs; in a modeless dialog or page they reach
        // the controls.
        if (e->type() == QEvent::KeyPress && m_dialog->m_modal) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Escape) {
                m_dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_dialog->SendMessage(WM_COMMAND, IDOK, 0);
                return true;
            }
        }
        return false;
    }

private:
    CDialog* m_dialog;
};

CDialog::CDialog(std::string title, int cxDlu, int cyDlu)
    : m_title(std::move(title)), m_cxDlu(cxDlu), m_cyDlu(cyDlu) {}

// The filter has no Qt parent, so it is deleted here explicitly.
CDialog::~CDialog() {
    ReleaseHandle();
    delete m_filter;
}

CRect CDialog::DluToPixels(int x, int y, int cx, int cy) const {
    // Once the window exists, the layout's places are used, since they grow with the texts; before
    // then, plain unit arithmetic.
    if (m_layout && IsCreated()) {
        const QRect r = m_layout->ToPixels(QRect(x, y, cx, cy));
        return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    }
    return UnitsToPixels(x, y, cx, cy);
}

CRect CDialog::UnitsToPixels(int x, int y, int cx, int cy) const {
    // With m_baseX 7 and m_baseY 16, x 10 gives 70/4 = 17 and y 8 gives 128/8 = 16.
    const int l = x * m_baseX / 4;
    const int t = y * m_baseY / 8;
    // The right and bottom edges come from x+cx rather than l plus a converted width, so rounding
    // never piles up: x 10, cx 10 gives right (20*7)/4 = 35 and width 18.
    return CRect(l, t, (x + cx) * m_baseX / 4, (y + cy) * m_baseY / 8);
}

void CDialog::Build(CWnd* parent, bool child) {
    // Dialog units follow the font: a quarter of the average character width, an eighth of the
    // character height.
    const QFontMetrics fm(QApplication::font());
    const QString alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The 52 letters divided by 26 give twice the average width; adding 1 and halving rounds it:
    // an advance of 377 gives 14, then (14+1)/2 = 7. The floors of 4 and 8 keep the units usable
    // with a tiny font.
    m_baseX = std::max(4, (fm.horizontalAdvance(alphabet) / 26 + 1) / 2);
    m_baseY = std::max(8, fm.height());
    // IsCreated is still false here, so this is the plain unit conversion.
    const CRect size = DluToPixels(0, 0, m_cxDlu, m_cyDlu);
    if (child) {
        Create(parent, size, WS_CHILD);
    } else {
        Create(nullptr, size, WS_POPUP);
        GetWidget()->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    }
    SetWindowText(m_title);
    // A dialog shown again is built again: the filter of its last window goes with that window.
    delete m_filter;
    m_filter = new Filter(this);
    GetWidget()->installEventFilter(m_filter);
    // The controls' places grow with their texts; a dialog window takes the size its controls
    // need, a page inside another window the size that window gives it.
    m_layout = new CDluLayout(GetWidget(), QSize(m_baseX, m_baseY), QSize(m_cxDlu, m_cyDlu));
    m_layout->setSizeConstraint(child ? QLayout::SetNoConstraint : QLayout::SetFixedSize);
    // Controls are added in layout order, which also fixes the order of m_radios and so the radio
    // groups.
    for (const DlgControl& c : Layout()) AddControl(c);
    // Every control at its place in the whole arrangement, so that the dialog's own code reads
    // the places they are shown at.
    m_layout->setGeometry(m_layout->geometry());
}

void CDialog::AddControl(const DlgControl& c) {
    QWidget* host = GetWidget();
    // A control stands at the plain pixels of its dialog units until the layout places them all
    // (at the end of Build): solving the arrangement again for each control added would cost the
    // cube of their number. A custom control is made at its place in the arrangement so far, which
    // the windows it makes may keep.
    const CRect r = c.kind == DlgControl::Custom ? DluToPixels(c.x, c.y, c.cx, c.cy)
                                                 : UnitsToPixels(c.x, c.y, c.cx, c.cy);
    QWidget* w = nullptr;
    const UINT id = c.id;
    switch (c.kind) {
        case DlgControl::Static: {
            auto* label = new QLabel(Q(c.text), host);
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            w = label;
            break;
        }
        case DlgControl::GroupBox:
            w = new QGroupBox(Q(c.text), host);
            break;
        case DlgControl::PushButton:
        case DlgControl::DefPushButton: {
            auto* b = new QPushButton(Q(c.text), host);
            // Only the DefPushButton is the default button, and no button takes that role when it
            // gains the focus.
            b->setAutoDefault(false);
            b->setDefault(c.kind == DlgControl::DefPushButton);
            QObject::connect(b, &QPushButton::clicked, [this, id] { Notify(id, BN_CLICKED); });
            w = b;
            break;
        }
        case DlgControl::CheckBox: {
            auto* b = new QCheckBox(Q(c.text), host);
            QObject::connect(b, &QCheckBox::clicked, [this, id] { Notify(id, BN_CLICKED); });
            w = b;
            break;
        }
        case DlgControl::Radio:
        case DlgControl::RadioFirst: {
            auto* b = new QRadioButton(Q(c.text), host);
            // Radios of a group exclude each other through the dialog, so that a group may also
            // have none checked.
            b->setAutoExclusive(false);
            // Works out the group of the clicked radio: the scan keeps the last group start before
            // it, then sets only the clicked radio checked up to the next group start. With
            // A(start), B, C(start), D and D clicked, first is 2 and me is 3, so C is unchecked
            // and D checked.
            QObject::connect(b, &QRadioButton::clicked, [this, id, b] {
                std::size_t first = 0;
                std::size_t me = 0;
                for (std::size_t i = 0; i < m_radios.size(); ++i) {
                    if (m_radios[i].second == b) {
                        me = i;
                        break;
                    }
                    if (m_radios[i].second->property("groupStart").toBool()) first = i;
                }
                for (std::size_t i = first; i < m_radios.size(); ++i) {
                    if (i > first && m_radios[i].second->property("groupStart").toBool()) break;
                    static_cast<QRadioButton*>(m_radios[i].second)->setChecked(i == me);
                }
                Notify(id, BN_CLICKED);
            });
            // The dialog's first radio always starts a group, even when marked as a plain Radio.
            b->setProperty("groupStart", c.kind == DlgControl::RadioFirst || m_radios.empty());
            m_radios.emplace_back(id, b);
            w = b;
            break;
        }
        case DlgControl::Edit: {
            auto* e = new QLineEdit(Q(c.text), host);
            QObject::connect(e, &QLineEdit::textChanged, [this, id] { Notify(id, EN_CHANGE); });
            w = e;
            break;
        }
        case DlgControl::EditMultiLine: {
            auto* e = new QPlainTextEdit(Q(c.text), host);
            // Tab moves the focus instead of typing a tab character.
            e->setTabChangesFocus(true);
            QObject::connect(e, &QPlainTextEdit::textChanged, [this, id] { Notify(id, EN_CHANGE); });
            w = e;
            break;
        }
        case DlgControl::Number: {
            auto* s = new QSpinBox(host);
            // The range holds until SetRange changes it.
            s->setRange(0, 100);
            s->setAlignment(Qt::AlignRight);
            QObject::connect(s, &QSpinBox::valueChanged, [this, id] { Notify(id, EN_CHANGE); });
            w = s;
            // The spin box is also filed under its buddy's ID, so calls made on that ID reach it;
            // a control added later with that ID replaces the entry.
            if (c.buddyId) m_items[c.buddyId] = s;
            break;
        }
        case DlgControl::DropList:
        case DlgControl::DropCombo: {
            auto* combo = new DlgCombo(host, [this, id] { Notify(id, CBN_DROPDOWN); });
            for (const std::string& item : c.items) combo->addItem(Q(item));
            // The list starts with nothing chosen, even though items were added.
            combo->setCurrentIndex(-1);
            // The list's place follows its items.
            const auto relayout = [layout = m_layout] { layout->invalidate(); };
            QAbstractItemModel* model = combo->model();
            QObject::connect(model, &QAbstractItemModel::rowsInserted, m_layout, relayout);
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, m_layout, relayout);
            QObject::connect(model, &QAbstractItemModel::dataChanged, m_layout, relayout);
            QObject::connect(model, &QAbstractItemModel::modelReset, m_layout, relayout);
            // activated comes only from the user's choice (or ChooseItem), so setCurrentIndex by
            // the program sends no CBN_SELCHANGE.
            QObject::connect(combo, &QComboBox::activated, [this, id] { Notify(id, CBN_SELCHANGE); });
            w = combo;
            break;
        }
        case DlgControl::Date:
        case DlgControl::Time: {
            auto* d = new QDateTimeEdit(host);
            d->setDisplayFormat(c.kind == DlgControl::Date ? "yyyy-MM-dd" : "HH:mm:ss");
            d->setAlignment(Qt::AlignRight);
            // Allows dates down to year 100, so SetDateTime can show day numbers far before the
            // epoch.
            d->setMinimumDateTime(QDateTime(QDate(100, 1, 1), QTime(0, 0)));
            d->setCalendarPopup(c.kind == DlgControl::Date);
            // SetDateTime sets "setting" around its change, so only the user's edits notify.
            QObject::connect(d, &QDateTimeEdit::dateTimeChanged, [this, id, d] {
                if (!d->property("setting").toBool()) Notify(id, DTN_DATETIMECHANGE);
            });
            w = d;
            break;
        }
        case DlgControl::Tab: {
            auto* t = new QTabWidget(host);
            // Reacts to clicks rather than to current-tab changes, so SetCurTab notifies nothing;
            // a click on the current tab or outside any tab (index -1) does nothing.
            QObject::connect(t->tabBar(), &QTabBar::tabBarClicked, [this, id, t](int index) {
                if (index >= 0 && index != t->currentIndex()) {
                    t->setCurrentIndex(index);
                    Notify(id, TCN_SELCHANGE);
                }
            });
            w = t;
            break;
        }
        case DlgControl::EtchedLine: {
            auto* f = new QFrame(host);
            f->setFrameShape(QFrame::HLine);
            f->setFrameShadow(QFrame::Sunken);
            w = f;
            break;
        }
        case DlgControl::BlackFrame: {
            auto* f = new QFrame(host);
            f->setAutoFillBackground(true);
            QPalette p = f->palette();
            p.setColor(QPalette::Window, Qt::black);
            f->setPalette(p);
            w = f;
            break;
        }
        case DlgControl::Picture:
            w = new QLabel(host);
            break;
        case DlgControl::Custom: {
            // The control's own window moves with the layout like any other; one that made
            // several windows keeps the places it gave them.
            const QList<QWidget*> before = host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            CreateCustom(id, r);
            QWidget* made = nullptr;
            int madeCount = 0;
            for (QWidget* kid : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!before.contains(kid) && !kid->isWindow()) {
                    made = kid;
                    ++madeCount;
                }
            // With none or several new windows, none joins the layout.
            if (madeCount == 1) m_layout->AddControl(made, QRect(c.x, c.y, c.cx, c.cy));
            // A custom control is not filed in m_items and skips the shared steps below; its
            // windows are its own to manage.
            return;
        }
        case DlgControl::StaticCentered:
        case DlgControl::StaticMultiLine: {
            auto* label = new QLabel(Q(c.text), host);
            const bool wraps = c.kind == DlgControl::StaticMultiLine;
            label->setAlignment(wraps ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignCenter);
            label->setWordWrap(wraps);
            w = label;
            break;
        }
        case DlgControl::StatusLine: {
            auto* label = new QLabel(Q(c.text), host);
            label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            label->setIndent(4);
            w = label;
            break;
        }
        case DlgControl::ListBox: {
            auto* list = new QListWidget(host);
            list->setSortingEnabled(c.sorted);
            list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            for (const std::string& item : c.items) list->addItem(Q(item));
            // A choice is a selected item: the current item the list takes with the focus is none.
            QObject::connect(list, &QListWidget::itemSelectionChanged, [this, id, list] {
                // Clearing a selection notifies nothing, and neither do changes made while
                // "filling" is set.
                if (!list->selectedItems().isEmpty() && !list->property("filling").toBool())
                    Notify(id, LBN_SELCHANGE);
            });
            w = list;
            break;
        }
    }
    int width = r.Width();
    // An etched line is at least 2 pixels wide, and any control at least 2 high.
    if (c.kind == DlgControl::EtchedLine) width = std::max(width, 2);
    w->setGeometry(r.left, r.top, width, std::max(2, r.Height()));
    w->setEnabled(!c.disabled);
    w->show();
    // The layout keeps the dialog-unit rectangle and places the widget again whenever it arranges
    // the controls.
    m_layout->AddControl(w, QRect(c.x, c.y, c.cx, c.cy));
    // IDs 0 and 0xFFFF are shared by unnamed controls, so they are not filed; GetDlgItem cannot
    // reach them.
    if (id != 0xFFFF && id != 0) {
        // Named by its ID, so a control can be told apart when its window is looked at.
        w->setObjectName(QString("id%1").arg(id));
        m_items[id] = w;
    }
}

// By default no custom control is made; an override creates its windows as children of GetWidget()
// at the given rectangle.
void CDialog::CreateCustom(UINT, const CRect&) {}

BOOL CDialog::CreateDlg(CWnd* parent, bool child, bool hidden) {
    // A dialog that already has its window is left as it is and FALSE returned.
    if (IsCreated()) return FALSE;
    Build(parent, child);
    // OnInitDialog runs after every control exists and is placed, so it may read and set them.
    OnInitDialog();
    if (!hidden) ShowWindow(SW_SHOW);
    return TRUE;
}

int CDialog::DoModal() {
    // A dialog created hidden with CreateDlg keeps its window and controls; otherwise it is built
    // here.
    if (!IsCreated()) {
        Build(nullptr, false);
        OnInitDialog();
    }
    m_modal = true;
    // Any close without EndDialog, such as the hook returning early, answers IDCANCEL.
    m_result = IDCANCEL;
    GetWidget()->setWindowModality(Qt::ApplicationModal);
    ShowWindow(SW_SHOW);
    if (const plat::ModalDialogHook hook = ModalHook()) {
        hook(*this);
        // A hook that returns with the dialog still shown has it cancelled, so the dialog never
        // outlives DoModal.
        if (IsWindowVisible()) SendMessage(WM_COMMAND, IDCANCEL, 0);
    } else {
        QEventLoop loop;
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
    }
    m_modal = false;
    // The window is destroyed, so the next DoModal builds the dialog afresh.
    DestroyWindow();
    return m_result;
}

void CDialog::EndDialog(int result) {
    m_result = result;
    ShowWindow(SW_HIDE);
    // Outside DoModal's loop, the dialog is only hidden.
    if (m_loop) static_cast<QEventLoop*>(m_loop)->quit();
}

BOOL CDialog::OnInitDialog() {
    return TRUE;
}

void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
    const UINT id = LOWORD(wParam);
    // Only button clicks are handled here: list, edit and tab notifications return FALSE for
    // derived classes to take.
    if (HIWORD(wParam) != BN_CLICKED) return FALSE;
    if (id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

void CDialog::Notify(UINT id, WORD code) {
    // The code goes in the high word and the ID in the low: ID 1001 (0x3E9) with CBN_SELCHANGE (1)
    // gives 0x103E9.
    SendMessage(WM_COMMAND, (static_cast<WPARAM>(code) << 16) | (id & 0xFFFF), 0);
}

QWidget* CDialog::GetDlgItem(UINT id) const {
    const auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second;
}

void CDialog::SetDlgItemText(UINT id, std::string_view text) {
    QWidget* w = GetDlgItem(id);
    // The order of the casts matters: a label is met before the button test, and combo boxes and
    // lists keep their text.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(Q(text));
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        // Setting the same text again would move the caret to the start while the user types.
        if (m->toPlainText() != Q(text)) m->setPlainText(Q(text));
    } else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(Q(text));
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(Q(text));
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(Q(text));
    else if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setValue(Q(text).toInt());
}

std::string CDialog::GetDlgItemText(UINT id) const {
    QWidget* w = GetDlgItem(id);
    // A missing ID or an unknown widget gives "".
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText().toStdString();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title().toStdString();
    if (auto* s = qobject_cast<QSpinBox*>(w)) return std::to_string(s->value());
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText().toStdString();
    return {};
}

void CDialog::LimitDlgItemText(UINT id, int chars) {
    if (auto* e = qobject_cast<QLineEdit*>(GetDlgItem(id))) e->setMaxLength(chars);
}

void CDialog::EnableDlgItem(UINT id, BOOL enable) {
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable != FALSE);
}

BOOL CDialog::IsDlgItemEnabled(UINT id) const {
    QWidget* w = GetDlgItem(id);
    return w && w->isEnabled();
}

void CDialog::ShowDlgItem(UINT id, BOOL show) {
    if (QWidget* w = GetDlgItem(id)) w->setVisible(show != FALSE);
}

BOOL CDialog::IsDlgItemVisible(UINT id) const {
    QWidget* w = GetDlgItem(id);
    // isVisibleTo is true for a control that would show with the dialog, even while the dialog
    // itself is hidden.
    return w && GetWidget() && w->isVisibleTo(GetWidget());
}

// Both are 0 for anything but a single-line edit; with no selection, both give the caret position.
void CDialog::GetEditSel(UINT id, int* start, int* end) const {
    *start = *end = 0;
    if (auto* e = qobject_cast<QLineEdit*>(GetDlgItem(id))) {
        if (e->hasSelectedText()) {
            *start = e->selectionStart();
            *end = e->selectionEnd();
        } else {
            *start = *end = e->cursorPosition();
        }
    }
}

void CDialog::SetEditSel(UINT id, int start, int end) {
    if (auto* e = qobject_cast<QLineEdit*>(GetDlgItem(id))) {
        const int length = static_cast<int>(e->text().size());
        // Out-of-range ends are clamped: on a 4-character text, (-3, 10) becomes (0, 4) and
        // selects everything.
        start = std::clamp(start, 0, length);
        end = std::clamp(end, 0, length);
        e->setSelection(start, end - start);
    }
}

void CDialog::MoveDlgItem(UINT id, int x, int y, int cx, int cy) {
    if (QWidget* w = GetDlgItem(id)) {
        // This changes only the widget; unlike PlaceDlgItem, the layout's record of the control is
        // left as it was.
        const CRect r = DluToPixels(x, y, cx, cy);
        w->setGeometry(r.left, r.top, r.Width(), r.Height());
    }
}

void CDialog::PlaceDlgItem(UINT id, int x, int y, int cx, int cy) {
    QWidget* w = GetDlgItem(id);
    if (!w) return;
    // SetDluRect answers false for a widget the layout does not hold, and the control is then
    // moved directly.
    if (m_layout && m_layout->SetDluRect(w, QRect(x, y, cx, cy))) {
        // Placed at once, so that the dialog's code reads the new place.
        m_layout->setGeometry(m_layout->geometry());
        return;
    }
    MoveDlgItem(id, x, y, cx, cy);
}

void CDialog::ResizeDialog(int cxDlu, int cyDlu) {
    m_cxDlu = cxDlu;
    m_cyDlu = cyDlu;
    QWidget* w = GetWidget();
    if (!w) return;
    // The layout sets the window's size whenever it arranges the controls again (a new text):
    // the size it holds is the new one.
    if (m_layout) m_layout->SetExtent(QSize(cxDlu, cyDlu));
    const CRect size = DluToPixels(0, 0, cxDlu, cyDlu);
    // A top-level window gets a fixed size; a child page is only resized, so its parent may still
    // change it.
    if (w->isWindow())
        w->setFixedSize(size.Width(), size.Height());
    else
        w->resize(size.Width(), size.Height());
}

void CDialog::FocusDlgItem(UINT id) {
    if (QWidget* w = GetDlgItem(id)) w->setFocus(Qt::OtherFocusReason);
}

BOOL CDialog::HasDlgItemFocus(UINT id) const {
    QWidget* w = GetDlgItem(id);
    return w && w->hasFocus();
}

void CDialog::CheckDlgButton(UINT id, UINT check) {
    // Any value but BST_CHECKED unchecks; setChecked sends no clicked signal, so no BN_CLICKED
    // follows.
    if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id))) b->setChecked(check == BST_CHECKED);
}

UINT CDialog::IsDlgButtonChecked(UINT id) const {
    auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    return (b && b->isChecked()) ? BST_CHECKED : BST_UNCHECKED;
}

// The radios from first to last in the order of the layout.
std::vector<std::pair<UINT, QWidget*>> CDialog::RadioRun(UINT first, UINT last) const {
    std::vector<std::pair<UINT, QWidget*>> run;
    bool inside = false;
    for (const auto& radio : m_radios) {
        if (radio.first == first) inside = true;
        if (inside) run.push_back(radio);
        if (inside && radio.first == last) break;
    }
    return run;
}

void CDialog::CheckRadioButton(UINT first, UINT last, UINT id) {
    for (const auto& [rid, w] : RadioRun(first, last)) static_cast<QRadioButton*>(w)->setChecked(rid == id);
}

UINT CDialog::GetCheckedRadioButton(UINT first, UINT last) const {
    for (const auto& [rid, w] : RadioRun(first, last))
        if (static_cast<QRadioButton*>(w)->isChecked()) return rid;
    // 0 means no radio of the run is checked.
    return 0;
}

void CDialog::SetRange(UINT id, int lower, int upper) {
    if (auto* s = qobject_cast<QSpinBox*>(GetDlgItem(id))) s->setRange(lower, upper);
}

void CDialog::SetDlgItemInt(UINT id, int value) {
    // Any other control gets the number as text.
    if (auto* s = qobject_cast<QSpinBox*>(GetDlgItem(id)))
        s->setValue(value);
    else
        SetDlgItemText(id, std::to_string(value));
}

int CDialog::GetDlgItemInt(UINT id) const {
    if (auto* s = qobject_cast<QSpinBox*>(GetDlgItem(id))) return s->value();
    // Text that is not a number gives 0.
    return QString::fromStdString(GetDlgItemText(id)).toInt();
}

void CDialog::ResetContent(UINT id) {
    if (auto* c = qobject_cast<QComboBox*>(GetDlgItem(id))) c->clear();
    if (auto* l = qobject_cast<QListWidget*>(GetDlgItem(id))) {
        // "filling" keeps the clearing from reporting a selection change.
        l->setProperty("filling", true);
        l->clear();
        l->setProperty("filling", false);
    }
}

int CDialog::AddString(UINT id, const std::string& text) {
    if (auto* l = qobject_cast<QListWidget*>(GetDlgItem(id))) {
        // Adding never selects; in a sorted list the new item's place is its index.
        l->setProperty("filling", true);
        auto* item = new QListWidgetItem(Q(text));
        l->addItem(item);
        l->setProperty("filling", false);
        // In a sorted list, the new item's row is where sorting put it, so it may not be the last.
        return l->row(item);
    }
    auto* c = qobject_cast<QComboBox*>(GetDlgItem(id));
    if (!c) return -1;
    // Adding never selects.
    const int selected = c->currentIndex();
    c->addItem(Q(text));
    // Adding to an empty combo box makes the new item current; the earlier index (-1) is restored.
    if (c->currentIndex() != selected) c->setCurrentIndex(selected);
    // The combo box does not sort, so the new item is the last one.
    return c->count() - 1;
}

int CDialog::GetCount(UINT id) const {
    if (auto* l = qobject_cast<QListWidget*>(GetDlgItem(id))) return l->count();
    auto* c = qobject_cast<QComboBox*>(GetDlgItem(id));
    return c ? c->count() : 0;
}

int CDialog::GetCurSel(UINT id) const {
    if (auto* l = qobject_cast<QListWidget*>(GetDlgItem(id)))
        return l->selectedItems().isEmpty() ? -1 : l->row(l->selectedItems().front());
    auto* c = qobject_cast<QComboBox*>(GetDlgItem(id));
    return c ? c->currentIndex() : -1;
}

int CDialog::SetCurSel(UINT id, int index) {
    if (auto* l = qobject_cast<QListWidget*>(GetDlgItem(id))) {
        // A choice made by the program is not the user's: no notification.
        l->setProperty("filling", true);
        l->clearSelection();
        if (index >= 0 && index < l->count()) l->setCurrentRow(index);
        l->setProperty("filling", false);
        // Answers the selection actually made, so -1 for an out-of-range index, which only clears
        // it.
        return GetCurSel(id);
    }
    auto* c = qobject_cast<QComboBox*>(GetDlgItem(id));
    if (!c) return -1;
    // An out-of-range index clears the selection and answers -1.
    if (index < 0 || index >= c->count()) {
        c->setCurrentIndex(-1);
        return -1;
    }
    c->setCurrentIndex(index);
    return index;
}

std::string CDialog::GetLBText(UINT id, int index) const {
    if (auto* l = qobject_cast<QListWidget*>(GetDlgItem(id)))
        return index >= 0 && index < l->count() ? l->item(index)->text().toStdString() : std::string();
    auto* c = qobject_cast<QComboBox*>(GetDlgItem(id));
    return (c && index >= 0 && index < c->count()) ? c->itemText(index).toStdString() : std::string();
}

void CDialog::SetItemImage(UINT id, int index, const CBitmap& picture) {
    auto* c = qobject_cast<QComboBox*>(GetDlgItem(id));
    if (!c || index < 0 || index >= c->count() || picture.IsNull()) return;
    // The icon size is the combo box's, so the last picture set sizes all item icons.
    c->setIconSize(QSize(picture.GetWidth(), picture.GetHeight()));
    c->setItemIcon(index, QIcon(QPixmap::fromImage(picture.Image())));
}

void CDialog::SetPicture(UINT id, const CBitmap& picture) {
    auto* l = qobject_cast<QLabel*>(GetDlgItem(id));
    if (l && !picture.IsNull()) l->setPixmap(QPixmap::fromImage(picture.Image()));
}

void CDialog::SetDateTime(UINT id, double date) {
    auto* d = qobject_cast<QDateTimeEdit*>(GetDlgItem(id));
    if (!d || !std::isfinite(date)) return;
    const double day = std::floor(date);
    // The fraction of a day becomes whole seconds: 2.5 gives day 2 (1900-01-01) and 43200 seconds,
    // 12:00:00; -0.25 gives day -1 (1899-12-29) and 18:00:00.
    const qint64 seconds = std::llround((date - day) * 86400.0);
    const QDateTime value(kEpoch.addDays(static_cast<qint64>(day)), QTime(0, 0));
    // Marks the change as the program's, so dateTimeChanged raises no DTN_DATETIMECHANGE.
    d->setProperty("setting", true);
    d->setDateTime(value.addSecs(seconds));
    d->setProperty("setting", false);
}

double CDialog::GetDateTime(UINT id) const {
    auto* d = qobject_cast<QDateTimeEdit*>(GetDlgItem(id));
    if (!d) return 0.0;
    const QDateTime v = d->dateTime();
    // The inverse of SetDateTime, to the millisecond: 1900-01-01 12:00:00 gives 2.5.
    return static_cast<double>(kEpoch.daysTo(v.date())) + v.time().msecsSinceStartOfDay() / 86400000.0;
}

void CDialog::MoveDlgItem(UINT id, const CRect& rect) {
    // Pixel coordinates within the dialog's client area, bypassing the layout.
    if (QWidget* w = GetDlgItem(id)) w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
}

CRect CDialog::GetDlgItemRect(UINT id) const {
    const QWidget* w = GetDlgItem(id);
    if (!w) return CRect();
    const QRect g = w->geometry();
    return CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

void CDialog::DeleteAllTabs(UINT id) {
    auto* t = qobject_cast<QTabWidget*>(GetDlgItem(id));
    if (!t) return;
    while (t->count() > 0) {
        QWidget* page = t->widget(0);
        // removeTab leaves the page widget alive, so it is deleted here.
        t->removeTab(0);
        delete page;
    }
}

int CDialog::InsertTab(UINT id, int index, const std::string& text) {
    auto* t = qobject_cast<QTabWidget*>(GetDlgItem(id));
    if (!t) return -1;
    // The tab's own page stays empty: the dialog places its page windows over it.
    return t->insertTab(index, new QWidget, Q(text));
}

int CDialog::GetTabCount(UINT id) const {
    auto* t = qobject_cast<QTabWidget*>(GetDlgItem(id));
    return t ? t->count() : 0;
}

int CDialog::GetCurTab(UINT id) const {
    auto* t = qobject_cast<QTabWidget*>(GetDlgItem(id));
    return t ? t->currentIndex() : -1;
}

void CDialog::SetCurTab(UINT id, int index) {
    if (auto* t = qobject_cast<QTabWidget*>(GetDlgItem(id))) t->setCurrentIndex(index);
}

CRect CDialog::GetTabPageRect(UINT id) const {
    auto* t = qobject_cast<QTabWidget*>(GetDlgItem(id));
    if (!t) return CRect();
    const QRect g = t->geometry();
    const int bar = t->tabBar()->sizeHint().height();
    // The tab widget's rectangle less the bar height and a 2-pixel border: geometry (10,20) 200 by
    // 100 with a bar 24 high gives (12, 46, 208, 118).
    return CRect(g.left() + 2, g.top() + bar + 2, g.right() - 1, g.bottom() - 1);
}

void CDialog::ClickDlgItem(UINT id) {
    // click() sends clicked, so the dialog is notified as if the user had clicked.
    if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id))) b->click();
}

void CDialog::ChooseItem(UINT id, int index) {
    if (auto* l = qobject_cast<QListWidget*>(GetDlgItem(id))) {
        // The selection change notifies LBN_SELCHANGE like a user's choice.
        l->setCurrentRow(index);
        return;
    }
    auto* c = qobject_cast<QComboBox*>(GetDlgItem(id));
    if (!c) return;
    c->setCurrentIndex(index);
    // setCurrentIndex does not send activated, so it is sent by hand to reach the CBN_SELCHANGE
    // handler.
    emit c->activated(index);
}

void CDialog::ChooseTab(UINT id, int index) {
    // Goes through the same click handler as the user, so the tab changes and TCN_SELCHANGE
    // follows, but only for a tab that is not current.
    if (auto* t = qobject_cast<QTabWidget*>(GetDlgItem(id))) emit t->tabBar()->tabBarClicked(index);
}

void plat::SetModalDialogHook(ModalDialogHook hook) {
    // An empty hook brings back the local event loop in DoModal.
    ModalHook() = std::move(hook);
}

CBitmap GrabWindowPicture(const CWnd& wnd) {
    CBitmap picture;
    QWidget* w = wnd.GetWidget();
    // A missing window, or one with no width or height, gives an empty bitmap.
    if (!w || w->width() < 1 || w->height() < 1) return picture;
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // When the bitmap cannot be made, the empty one is returned.
    if (!picture.CreateBitmap(image.width(), image.height())) return picture;
    picture.Image() = image;
    return picture;
}
