#pragma once
// The automatic-storage notice: when the user switches the automatic storage of measured values or
// of IO/NIO results on, it says that the files are written at the end of each measurement, which
// may take time, and that after a protocol error the values recorded so far are still written. Its
// check box "Do not show this message again" turns the notice off for the output that raised it.

#include <cstdint>
#include <functional>

#include "platform/ui/DialogWnd.h"

class CDlgSaveMwMessage : public CDialog {
public:
    enum : UINT {
        IDC_TITLE = 1262,
        IDC_DELAY = 1263,
        IDC_PROTOCOL_ERROR = 1264,
        IDC_DO_NOT_SHOW = 1261,
    };

    // Takes the notice's place on the screen when the user goes on.
    using PlaceKeeper = std::function<void(const CRect&)>;

    // showNotice: the notice flag of the output whose storage was switched on. keepPlace: where the
    // place of the notice is kept (the next step dialog of an adjustment opens there).
    CDlgSaveMwMessage(int languageOffset, std::uint8_t& showNotice, PlaceKeeper keepPlace = {});

    // Sets the texts in the language; false when one is missing from the string table.
    bool UpdateLanguage();

protected:
    std::vector<DlgControl> Layout() const override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    int m_iLanguageOffset;
    std::uint8_t& m_bShowNotice;
    PlaceKeeper m_fnKeepPlace;
};
