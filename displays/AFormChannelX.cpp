/*
 * Shows one measuring channel as a window with four read-only fields and three push buttons for
 * tare, minimum reset and maximum reset. Field texts are throttled: WriteField shows a text and
 * starts that field's timer, OfferFieldText only stores texts while the timer runs, and OnTimer
 * writes the last stored text when the timer fires. OneTimeInit, run from OnInitialUpdate, looks
 * up the frames and registers the form with the main window. Button clicks arrive through
 * OnCommand and change the frame's tare or hold state. LayoutDefault positions the controls until
 * PlaceValueControl is first called.
 */
#include "displays/AFormChannelX.h"

#include <optional>
#include <utility>

#include "displays/DisplayFormFrame.h"
#include "displays/DisplayFrame.h"
#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "platform/wnd/WndDefs.h"

namespace {
constexpr DWORD kFieldStyle = WS_CHILD | WS_VISIBLE | ES_READONLY | ES_RIGHT;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
}  // namespace

CAFormChannelX::CAFormChannelX() = default;

CAFormChannelX::CAFormChannelX(int channel) : PhysVal_ID(channel) {}

CAFormChannelX::~CAFormChannelX() {
    ReleaseHandle();
}

BOOL CAFormChannelX::Create(CWnd* parent, const CRect& rect) {
    if (!CWnd::Create(parent, rect, WS_CHILD | WS_VISIBLE, 0)) return FALSE;
    return CreateControls();
}

BOOL CAFormChannelX::CreateInWidget(QWidget* host, const CRect& rect) {
    if (!CWnd::CreateInWidget(host, rect, WS_CHILD | WS_VISIBLE, 0)) return FALSE;
    return CreateControls();
}

BOOL CAFormChannelX::CreateControls() {
    const UINT ids[4] = {IDC_VALUE, IDC_TARA, IDC_MIN, IDC_MAX};
    // The 10 x 10 rectangles are only placeholders until LayoutDefault runs. The first control
    // that fails to create returns FALSE, and the controls created before it stay in place.
    for (std::size_t i = 0; i < m_edit.size(); ++i)
        if (!m_edit[i].Create(kFieldStyle, CRect(0, 0, 10, 10), this, ids[i])) return FALSE;
    if (!m_btnTara.Create("TARA", kButtonStyle, CRect(0, 0, 10, 10), this, IDC_BTN_TARA) ||
        !m_btnMinReset.Create("min Reset", kButtonStyle, CRect(0, 0, 10, 10), this, IDC_BTN_MIN_RESET) ||
        !m_btnMaxReset.Create("max Reset", kButtonStyle, CRect(0, 0, 10, 10), this, IDC_BTN_MAX_RESET))
        return FALSE;
    const CRect client = GetClientRect();
    LayoutDefault(client.Width(), client.Height());
    return TRUE;
}

void CAFormChannelX::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // Once a bar has placed the fields, resizing no longer moves them.
    if (!m_bPlacedByBar) LayoutDefault(cx, cy);
}

// Without a bar that places the fields: the value field across the top, tare, minimum and maximum
// in a row below it, the buttons under those.
void CAFormChannelX::LayoutDefault(int cx, int cy) {
    // The last control to be created stands for all of them, so a resize that arrives during
    // creation is ignored.
    if (!m_btnMaxReset.IsCreated()) return;
    const int gap = 3;
    // With cx = 300 and cy = 150, rows are (150 - 12) / 3 = 46 high and columns are 96 wide, at x
    // = 3, 102 and 201. Very small windows still get at least 8.
    const int rowH = std::max(8, (cy - 4 * gap) / 3);
    const int colW = std::max(8, (cx - 4 * gap) / 3);
    m_edit[kValue].MoveWindow(CRect(gap, gap, cx - gap, gap + rowH));
    for (int k = 0; k < 3; ++k) {
        const int x = gap + k * (colW + gap);
        m_edit[static_cast<std::size_t>(k + 1)].MoveWindow(
            CRect(x, 2 * gap + rowH, x + colW, 2 * gap + 2 * rowH));
    }
    CButton* buttons[3] = {&m_btnTara, &m_btnMinReset, &m_btnMaxReset};
    for (int k = 0; k < 3; ++k) {
        const int x = gap + k * (colW + gap);
        buttons[k]->MoveWindow(CRect(x, 3 * gap + 2 * rowH, x + colW, 3 * gap + 3 * rowH));
    }
}

void CAFormChannelX::PlaceValueControl(int field, const CRect& rect) {
    // The flag is set even for a field number outside 0 to 6, which moves nothing.
    m_bPlacedByBar = true;
    if (field >= 0 && field < 4)
        m_edit[static_cast<std::size_t>(field)].MoveWindow(rect);
    else if (field == 4)
        m_btnTara.MoveWindow(rect);
    else if (field == 5)
        m_btnMinReset.MoveWindow(rect);
    else if (field == 6)
        m_btnMaxReset.MoveWindow(rect);
}

void CAFormChannelX::SetValueFont(int field, const CFont& font) {
    LOGFONT lf;
    // A font with no LOGFONT changes nothing.
    if (!font.GetLogFont(&lf)) return;
    if (field >= 0 && field < 4)
        m_edit[static_cast<std::size_t>(field)].SetFont(lf);
    else if (field == 4)
        m_btnTara.SetFont(lf);
    else if (field == 5)
        m_btnMinReset.SetFont(lf);
    else if (field == 6)
        m_btnMaxReset.SetFont(lf);
}

void CAFormChannelX::OnInitialUpdate() {
    OneTimeInit();
}

void CAFormChannelX::OneTimeInit() {
    // A nonzero m_nOneTime means the set-up has not run yet. It is cleared only at the end, so an
    // invalid channel shows its message every time this is called.
    if (m_nOneTime == 0) return;
    m_pFrame = GetDisplayFormFrame();
    m_pMainFrame = m_pFrame ? &m_pFrame->Displays() : nullptr;
    if (PhysVal_ID < 0 || PhysVal_ID > 3) {
        AfxMessageBox(std::string(kUnknownChannel), MB_OK);
        return;
    }
    // Each channel has its own message number, so channel 2 posts WM_REGISTER_CHANNEL_FORM_A + 2,
    // with the form's address in wParam.
    if (m_pFrame)
        ::PostMessage(m_pFrame->GetMainWindow(), WM_REGISTER_CHANNEL_FORM_A + static_cast<UINT>(PhysVal_ID),
                      reinterpret_cast<WPARAM>(this), kFormRegistered);
    HandAltKeyFromFloatingBar(*this);
    m_nOneTime = 0;
}

std::string CAFormChannelX::FormatDisplayValue(std::string number, const char* pQuantityLetter, int nMode,
                                               std::string* pNumberText, std::string* pUnitText,
                                               int* pUnitStringId, int* pUnitIndex, int* pDecimals,
                                               double* pUnitFactor) {
    // When a frame is known, the channel is mapped to its sensor record; otherwise the channel
    // number is the record.
    const int record = m_pFrame ? m_pFrame->GetSensorIndex(PhysVal_ID) : PhysVal_ID;
    return FormatValue(record, std::move(number), pQuantityLetter, nMode, pNumberText, pUnitText,
                       pUnitStringId, pUnitIndex, pDecimals, pUnitFactor);
}

void CAFormChannelX::WriteField(Field field, const std::string& text) {
    const auto f = static_cast<std::size_t>(field);
    // Writing closes the field until its timer fires and clears anything held back. The written
    // text becomes the comparison base for OfferFieldText.
    m_bMayUpdate[f] = false;
    m_bPending[f] = false;
    m_strPending[f] = text;
    SetTimer(FieldTimerId(field, PhysVal_ID), kThrottleMs);
    m_edit[f].SetWindowText(
        FormatDisplayValue(text, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    // The holds are never behind the value on show: a hold held back by its own 100 ms comes with
    // the value (what is held back is the newest hold, which every value offered lies within).
    if (field == kValue)
        for (const Field hold : {kMin, kMax})
            if (m_bPending[static_cast<std::size_t>(hold)])
                WriteField(hold, m_strPending[static_cast<std::size_t>(hold)]);
}

void CAFormChannelX::SetFieldText(Field field, std::string text) {
    WriteField(field, text);
}

void CAFormChannelX::OfferFieldText(Field field, std::string text) {
    const auto f = static_cast<std::size_t>(field);
    // If the timer has already fired, the text is written at once and a new timer starts.
    if (m_bMayUpdate[f]) {
        WriteField(field, text);
        return;
    }
    // A text is held back only when it differs from the last one. Once held, a field stays pending
    // even if a later offer matches again: after "5" is written, offers of "6" and then "5" still
    // rewrite "5" when the timer fires.
    m_bPending[f] = text != m_strPending[f] || m_bPending[f];
    m_strPending[f] = std::move(text);
}

std::string CAFormChannelX::GetFieldText(Field field) const {
    return m_edit[static_cast<std::size_t>(field)].GetWindowText();
}

void CAFormChannelX::OnTimer(UINT_PTR id) {
    // Timer ids 13 to 28 fall into four groups of four, one group per field; id 22, for example,
    // gives (22 - 13) / 4 = 2.
    if (id >= 13 && id <= 28) {
        // The timer is killed so that it fires once per write; a pending write then starts it
        // again.
        KillTimer(id);
        const auto group = static_cast<Field>((id - 13) / 4);
        const auto f = static_cast<std::size_t>(group);
        m_bMayUpdate[f] = true;
        // The last value offered while the field was held back reaches the field.
        if (m_bPending[f]) WriteField(group, m_strPending[f]);
    }
    CWnd::OnTimer(id);
}

BOOL CAFormChannelX::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
            case IDC_BTN_TARA:
                OnTara();
                return TRUE;
            case IDC_BTN_MIN_RESET:
                OnMinReset();
                return TRUE;
            case IDC_BTN_MAX_RESET:
                OnMaxReset();
                return TRUE;
            default:
                break;
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}

// The tare state belongs to the record the channel's values are computed with (on a multi-sensor
// interface the sensor index map orders the sensors), the one the frame reads when it applies it.
int CAFormChannelX::TareRecord() const {
    return m_pFrame ? m_pFrame->GetSensorIndex(PhysVal_ID) : PhysVal_ID;
}

void CAFormChannelX::OnTara() {
    if (!m_pMainFrame || PhysVal_ID < 0 || PhysVal_ID > 3) return;
    ChannelDisplayRecord& record = m_pMainFrame->ChannelDisplay(TareRecord());
    const int offset = m_pMainFrame->GetLanguageOffset();
    // The tare state toggles between 0 and 1, and the button caption shows the string for the new
    // state, offset by the language.
    if (record.byTareState == 0) {
        record.byTareState = 1;
        m_btnTara.SetWindowText(plat::LoadStringOrEmpty(static_cast<UINT>(kStrTara + offset)));
    } else {
        record.byTareState = 0;
        m_btnTara.SetWindowText(plat::LoadStringOrEmpty(static_cast<UINT>(kStrTaraZero + offset)));
    }
    // The frame is given the channel, not the record, because it looks up the record itself.
    if (m_pFrame) m_pFrame->ApplyTare(PhysVal_ID);
}

bool CAFormChannelX::SetButtonTexts() {
    if (!m_pMainFrame || PhysVal_ID < 0 || PhysVal_ID > 3) return false;
    const int offset = m_pMainFrame->GetLanguageOffset();
    // This chooses the same caption OnTara sets for the current state.
    const int tara = m_pMainFrame->ChannelDisplay(TareRecord()).byTareState == 0 ? kStrTaraZero : kStrTara;
    bool all = true;
    const std::pair<CButton*, int> captions[] = {
        {&m_btnTara, tara}, {&m_btnMinReset, kStrMinReset}, {&m_btnMaxReset, kStrMaxReset}};
    for (const auto& [button, number] : captions) {
        const std::optional<std::string> text = plat::LoadStringOpt(static_cast<UINT>(number + offset));
        // A missing string leaves that button's caption unchanged and makes the result false, but
        // the other buttons are still set.
        if (!text) {
            all = false;
            continue;
        }
        button->SetWindowText(*text);
    }
    return all;
}

void CAFormChannelX::ResetTara() {
    if (!m_pMainFrame || PhysVal_ID < 0 || PhysVal_ID > 3) return;
    // OnTara is called only when the state is 0, which turns it to 1; a state of 1 is left as it
    // is.
    if (m_pMainFrame->ChannelDisplay(TareRecord()).byTareState == 0) OnTara();
}

void CAFormChannelX::OnMinReset() {
    // Without a frame the click does nothing; the frame receives the channel number.
    if (m_pFrame) m_pFrame->ResetMinHold(PhysVal_ID);
}

void CAFormChannelX::OnMaxReset() {
    if (m_pFrame) m_pFrame->ResetMaxHold(PhysVal_ID);
}
