#pragma once
// The sensor information page (mode pane 202): what the link read from the connected sensor or
// sensors. With one sensor: labelled values of the sensor, of its channel A and, when it has one,
// channel B, and of the factory and user adjustments. With the sensors of a multi-sensor interface:
// four report lists with a row per sensor (identification, factory and user adjustment,
// properties) and a serial-number field per sensor.
//
// The rotor serial numbers can be edited in their fields. A change is confirmed once per visit of
// a field and handed to the link, which writes it to the sensor a second after the last keystroke;
// the field shows the sensor's value again when the sensor refuses the write or does not answer it.

#include <array>
#include <string>
#include <vector>

#include "app/FrameLanguage.h"
#include "controls/MyEdit.h"
#include "controls/list/EditListCtrl.h"
#include "platform/ui/DialogWnd.h"
#include "sensorlink/LinkServices.h"
#include "setup/SensorInfoTexts.h"

class ISensorInfoFrame;

class CDlgSensorInformationAmx : public CDialog, public ILinkInfoPane, public IPaneLanguage {
public:
    static constexpr int PANE_ID = 202;

    // Control IDs.
    static constexpr UINT IDC_FRAME = 1058;
    static constexpr UINT IDC_GROUP_COMMON = 1075;
    static constexpr UINT IDC_TYPE_LABEL = 1044;
    static constexpr UINT IDC_TYPE = 1045;
    static constexpr UINT IDC_STATOR_SERIAL_LABEL = 1046;
    static constexpr UINT IDC_STATOR_SERIAL = 1047;
    static constexpr UINT IDC_GROUP_SENSOR = 1057;
    static constexpr UINT IDC_ID_LABEL = 1052;
    static constexpr UINT IDC_ID = 1054;
    static constexpr UINT IDC_REVISION_LABEL = 1053;
    static constexpr UINT IDC_REVISION = 1055;
    static constexpr UINT IDC_GROUP_CHANNEL_A = 1059;
    static constexpr UINT IDC_GROUP_SERIAL_A = 1471;
    static constexpr UINT IDC_SERIAL_A = 1472;
    static constexpr UINT IDC_GROUP_RANGE_A = 1061;
    static constexpr UINT IDC_RANGE_A = 1062;
    static constexpr UINT IDC_GROUP_ACCURACY_A = 1063;
    static constexpr UINT IDC_ACCURACY_A = 1064;
    static constexpr UINT IDC_GROUP_UNCERTAINTY_A = 1247;
    static constexpr UINT IDC_UNCERTAINTY_A = 1248;
    static constexpr UINT IDC_GROUP_CHANNEL_B = 1077;
    static constexpr UINT IDC_GROUP_SERIAL_B = 1473;
    static constexpr UINT IDC_SERIAL_B = 1474;
    static constexpr UINT IDC_GROUP_RANGE_B = 1079;
    static constexpr UINT IDC_RANGE_B = 1073;
    static constexpr UINT IDC_GROUP_ACCURACY_B = 1081;
    static constexpr UINT IDC_ACCURACY_B = 1074;
    static constexpr UINT IDC_GROUP_UNCERTAINTY_B = 1205;
    static constexpr UINT IDC_UNCERTAINTY_B = 1206;
    static constexpr UINT IDC_GROUP_FACTORY = 1065;
    static constexpr UINT IDC_FACTORY_LABEL = 1066;
    static constexpr UINT IDC_FACTORY_DATE = 1067;
    static constexpr UINT IDC_FACTORY_STATE = 1068;
    static constexpr UINT IDC_GROUP_USER = 1069;
    static constexpr UINT IDC_USER_LABEL = 1070;
    static constexpr UINT IDC_USER_DATE = 1071;
    static constexpr UINT IDC_USER_STATE = 1072;
    static constexpr UINT IDC_GROUP_IDENTIFICATION = 1376;
    static constexpr UINT IDC_IDENTIFICATION = 1356;
    static constexpr UINT IDC_GROUP_FACTORY_LIST = 1377;
    static constexpr UINT IDC_FACTORY_LIST = 1357;
    static constexpr UINT IDC_GROUP_USER_LIST = 1368;
    static constexpr UINT IDC_USER_LIST = 1358;
    static constexpr UINT IDC_GROUP_PROPERTIES = 1369;
    static constexpr UINT IDC_PROPERTIES = 1360;
    static constexpr UINT IDC_GROUP_SERIALS = 1414;
    static constexpr std::array<UINT, 4> IDC_SERIAL{1395, 1396, 1397, 1398};

    // The page's timers: a full refresh, the serial field once the link is idle, the layout check.
    static constexpr UINT_PTR TIMER_UPDATE_ALL = 53;
    static constexpr UINT_PTR TIMER_SHOW_SERIAL = 54;
    static constexpr UINT_PTR TIMER_CHECK_LAYOUT = 55;

    // What a rotor serial number may hold: the characters of the sensor's 6-bit text code.
    static constexpr const char* kSerialCharacters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ?";
    static constexpr UINT kSerialLength = 6;
    static bool IsSerialNumberText(const std::string& text);

    explicit CDlgSensorInformationAmx(ISensorInfoFrame& frame);
    ~CDlgSensorInformationAmx() override;

    // The page as a hidden child of the view.
    BOOL CreatePane(CWnd* view);

    // Sets every caption; unless force is false and the page is hidden, fills every value and
    // shows the layout for the connected sensors. False when a caption text is missing.
    BOOL UpdateAll(bool force);
    std::string SensorTypeText(int sensor, bool withMeasurand, std::uint32_t typeNumber, char quantityLetter,
                               std::string* measurandName, std::string* statorTypeName) const;
    std::string ChannelMeasurandLabel(bool withMeasurand, int channel, std::string* measurandName,
                                      std::string* statorTypeName) const;
    // Fills serial-number field k from the link; false for a field the layout does not have.
    BOOL FillSerialNumberEdit(int k);
    // A change of field k, typed by the user or put in by the page.
    void OnSerialNumberChanged(int k);
    // A refresh when the sensors' layout no longer matches the one on show.
    void CheckLayout();
    // Fits the page to the view: the frame group takes the view less its margins.
    void FitToView();
    // The least view the page shows whole in: its layout's size for its texts as they read now.
    CSize ViewNeed() const;
    void OnShowPane(bool shown);

    // Whether the multi-sensor layout is on show.
    bool IsMultiLayout() const { return m_bMultiLayout; }
    // Field k of the layout for the connected sensors (1472/1474, or 1395 to 1398), or null.
    CMyEdit* SerialField(int k);
    // The serial-number field of the sensor at position 0 to 3 of the multi-sensor layout.
    CMyEdit& PositionSerialField(int position) {
        return m_aSerialMulti.at(static_cast<std::size_t>(position));
    }
    CEditListCtrl& List(UINT id);
    // The first sensor's field of channel A (0) or B (1), which the layout of several sensors shows
    // too for channel B.
    CMyEdit& ChannelSerialField(int channel) { return channel == 0 ? m_serialA : m_serialB; }

    // --- ILinkInfoPane
    CMsgWnd& Window() override { return *this; }
    void SetRefreshOnShow() override { m_bRefreshPending = true; }
    void OnSerialNumberWriteEnded(int sensor, bool written) override;

    // --- IPaneLanguage: a language switch while the page is shown.
    void UpdateLanguage() override;

    void OnTimer(UINT_PTR id) override;

protected:
    std::vector<DlgControl> Layout() const override;
    void CreateCustom(UINT id, const CRect& rect) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;

private:
    void InitControls();
    CSensorInfoTexts Texts() const;
    bool SetCaptions();
    bool SeveralSensors() const;
    // The sensor and channel (0 A, 1 B) whose serial number field k shows.
    std::pair<int, int> SerialSource(int k) const;
    std::string SerialText(int k) const;
    void FillSingle();
    // The values of the first sensor's channel B, for either layout.
    void FillChannelB(const CSensorInfoTexts& texts);
    void FillChannelBOfSeveral(const CSensorInfoTexts& texts);
    void FillNotAvailable();
    void ShowLayout(bool multi);
    bool ChannelBShown() const;
    void FillLists();
    // A report list's column: its heading, alignment and least width in pixels.
    struct ListColumn {
        std::string heading;
        UINT format;
        int width;
    };
    void SetListColumns(CEditListCtrl& list, const std::vector<ListColumn>& columns,
                        std::vector<CSensorInfoTexts::Row> rows);
    void SetValue(UINT id, const std::string& text) { SetDlgItemText(id, text); }
    void ShowControl(UINT id, bool show);
    // Field k by the control that notified: -1 for none.
    int FieldOfControl(UINT id) const;

    ISensorInfoFrame& m_frame;
    bool m_bFirstInit = true;
    bool m_bRefreshPending = false;
    bool m_bMultiLayout = false;
    int m_iLanguageOffset = 0;
    std::array<CMyEdit, 4> m_aSerialMulti;
    CMyEdit m_serialA;
    CMyEdit m_serialB;
    std::array<int, 4> m_anSelStart{};
    std::array<int, 4> m_anSelEnd{};
    std::array<bool, 4> m_abArmed{};
    CEditListCtrl m_identification;
    CEditListCtrl m_factory;
    CEditListCtrl m_user;
    CEditListCtrl m_properties;
};
