#pragma once
// The automatic-storage notice: when the user switches the automatic storage of measured values or
// of IO/NIO results on, it says that the files are written at the end of each measurement, which
// may take time, and that after a protocol error the values recorded so far are still written. Its
// check box "Do not show this message again" decides the measured-values notice flag whichever
// output raised the notice: "Continue" with the box ticked turns it off, without the tick on.

#include <cstdint>
#include <functional>

#include "platform/MsgWnd.h"
#include "platform/ui/DialogWnd.h"

class CDlgSaveMwMessage : public CDialog {
public:
    enum : UINT {
        IDC_TITLE = 1262,
        IDC_DELAY = 1263,
        IDC_PROTOCOL_ERROR = 1264,
        IDC_DO_NOT_SHOW = 1261,
    };
    // Posted to the main frame at the notice's first initialisation, with the notice in wParam and
    // the dialogs' registration tag in lParam. The frame keeps no pointer from it: the notice is
    // gone after its one modal run.
    static constexpr UINT WM_AUTOSTORE_NOTICE = WM_USER + 205;
    static constexpr LPARAM NOTICE_TAG = 999;

    // Writes the measured-values notice flag (0 or 1); true when it changed.
    using NoticeFlagSetter = std::function<bool(std::uint8_t)>;
    // Takes the notice's place on the screen when the user goes on.
    using PlaceKeeper = std::function<void(const CRect&)>;

    // setValuesNoticeFlag: the documentation's measured-values notice flag. frame: the main frame,
    // told of the notice (none in tests that need no frame). keepPlace: where the place of the
    // notice is kept (the next step dialog of an adjustment opens there).
    CDlgSaveMwMessage(int languageOffset, NoticeFlagSetter setValuesNoticeFlag, CMsgWnd* frame = nullptr,
                      PlaceKeeper keepPlace = {});

    // Sets the texts in the language; false when one is missing from the string table.
    bool UpdateLanguage();

protected:
    std::vector<DlgControl> Layout() const override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    int m_iLanguageOffset;
    NoticeFlagSetter m_fnSetValuesNoticeFlag;
    CMsgWnd* m_pFrameToTell;
    CMsgWnd* m_pMainFrame = nullptr;  // taken at the first initialisation
    bool m_bFirstInit = true;
    PlaceKeeper m_fnKeepPlace;
};
