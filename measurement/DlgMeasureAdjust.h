#pragma once
// The measurement settings pane (mode pane 135): which channels are measured and how their values
// show, the measuring rate, reduction and low-pass filters, the software scaling of a channel, the
// diagram axes, the trigger start and stop with duration and count, the two IO/NIO conditions and
// the two add-on programs. It shows the frame's measurement settings record and keeps it current; every
// change the sensor keeps goes to the sensor through the link's configuration writes.
//
// The pane's code is split by concern: lifecycle, layout and texts here; the channel rows, the
// rate and filter section, the trigger section, the IO/NIO section and the axes in files of their
// own.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/FrameLanguage.h"
#include "app/FrameServices.h"
#include "controls/browse/BrowseCtrl.h"
#include "controls/browse/MeasurementPages.h"
#include "measurement/DlgMeasureAdjustFrame.h"
#include "measurement/MeasureAdjustRecord.h"
#include "platform/ui/DialogWnd.h"
#include "platform/ui/Edit.h"
#include "sensorlink/LinkServices.h"

class ISoftwareScalingDialog;
struct ChannelDisplayRecord;

class CDlgMeasureAdjust : public CDialog,
                          public ILinkMeasureSettings,
                          public IFrameSettingsPane,
                          public IMeasurementPages,
                          public IPaneLanguage {
public:
    // Control IDs.
    static constexpr UINT IDC_FRAME = 1084;
    static constexpr UINT IDC_GROUP_VARIABLE = 1092;
    static constexpr UINT IDC_GROUP_RATE = 1094;
    static constexpr UINT IDC_GROUP_DISPLAY = 1099;
    static constexpr UINT IDC_GROUP_DIAGRAM = 1600;
    static constexpr UINT IDC_GROUP_TYPE = 1290;
    static constexpr std::array<UINT, 4> IDC_CHECK{1291, 1289, 1423, 1424};
    static constexpr std::array<UINT, 4> IDC_ROW_LABEL{1651, 1652, 1653, 1654};
    static constexpr UINT IDC_DIGITAL_INPUT = 1656;
    static constexpr std::array<UINT, 5> IDC_HEADER{1100, 1105, 1110, 1115, 1293};
    static constexpr std::array<UINT, 4> IDC_DECIMALS{1101, 1102, 1103, 1104};
    static constexpr std::array<UINT, 4> IDC_UNIT{1116, 1117, 1118, 1119};
    static constexpr std::array<UINT, 4> IDC_AVERAGING{1111, 1112, 1113, 1114};
    static constexpr std::array<UINT, 4> IDC_SIGN{1216, 1217, 1218, 1219};
    static constexpr std::array<UINT, 4> IDC_SCALING{1666, 1667, 1668, 1669};
    static constexpr std::array<UINT, 4> IDC_LOWPASS{1451, 1452, 1453, 1454};
    static constexpr UINT IDC_GROUP_FILTER = 1455;
    static constexpr UINT IDC_FILTER_LABEL = 1456;
    static constexpr UINT IDC_RATE = 1095;
    static constexpr UINT IDC_REDUCTION = 1265;
    static constexpr UINT IDC_REDUCTION_LABEL = 1266;
    static constexpr UINT IDC_REDUCTION_UNIT = 1267;
    static constexpr std::array<UINT, 5> IDC_AXIS_LABEL{1610, 1611, 1612, 1613, 1614};
    static constexpr std::array<UINT, 5> IDC_AXIS{1620, 1621, 1622, 1623, 1624};
    static constexpr UINT IDC_GROUP_TRIGGER = 1127;
    static constexpr UINT IDC_GROUP_START = 1128;
    static constexpr UINT IDC_GROUP_STOP = 1129;
    static constexpr UINT IDC_START_SOURCE_LABEL = 1130;
    static constexpr UINT IDC_STOP_SOURCE_LABEL = 1131;
    static constexpr UINT IDC_START_SOURCE = 1132;
    static constexpr UINT IDC_STOP_SOURCE = 1133;
    static constexpr UINT IDC_START_DIRECTION_LABEL = 1134;
    static constexpr UINT IDC_STOP_DIRECTION_LABEL = 1135;
    static constexpr UINT IDC_START_DIRECTION = 1136;
    static constexpr UINT IDC_STOP_DIRECTION = 1137;
    static constexpr UINT IDC_STOP_VALUE_LABEL = 1138;
    static constexpr UINT IDC_START_VALUE_LABEL = 1139;
    static constexpr UINT IDC_START_UNIT = 1141;
    static constexpr UINT IDC_STOP_UNIT = 1142;
    static constexpr UINT IDC_START_VALUE = 1033;
    static constexpr UINT IDC_STOP_VALUE = 1140;
    static constexpr UINT IDC_START_TIME = 1144;
    static constexpr UINT IDC_START_TIME_HINT = 1145;
    static constexpr UINT IDC_DURATION = 1146;
    static constexpr UINT IDC_DURATION_LABEL = 1147;
    static constexpr UINT IDC_COUNT = 1148;
    static constexpr UINT IDC_COUNT_LABEL = 1149;
    static constexpr UINT IDC_TEST = 1143;
    static constexpr UINT IDC_GROUP_IONIO = 1500;
    static constexpr std::array<UINT, 2> IDC_GROUP_CONDITION{1503, 1504};
    static constexpr std::array<UINT, 2> IDC_MEASURAND_LABEL{1513, 1514};
    static constexpr std::array<UINT, 2> IDC_MEASURAND{1515, 1516};
    static constexpr std::array<UINT, 4> IDC_LIMIT_LABEL{1505, 1506, 1507, 1508};
    static constexpr std::array<UINT, 4> IDC_LIMIT_UNIT{1509, 1510, 1511, 1512};
    static constexpr std::array<UINT, 4> IDC_LIMIT{1517, 1518, 1519, 1520};
    static constexpr std::array<UINT, 2> IDC_CONDITION_ON{1523, 1524};
    static constexpr std::array<UINT, 2> IDC_ADDPROG_LABEL{1521, 1522};
    static constexpr std::array<UINT, 2> IDC_ADDPROG{1527, 1528};

    static constexpr std::uint32_t LOWPASS_NOT_READ = 66666666;

    explicit CDlgMeasureAdjust(IMeasureAdjustFrame& frame);
    ~CDlgMeasureAdjust() override;

    // The pane as a hidden child of the view.
    BOOL CreatePane(CWnd* view);

    CMeasureAdjustRecord& Record() { return m_record; }
    MeasureAdjustStruct& Settings() { return m_record.m_s; }
    int SetDefaults();

    // --- Lifecycle, layout and texts
    bool UpdateLanguageTexts(int languageOffset);
    void UpdateLanguage() override;
    void RefreshAfterSensorChange(int languageOffset) override;
    bool RefreshAll(int languageOffset);
    void LayoutForSensorCount();
    // Fits the pane to the view: the frame group takes the view less its margins, at least 530 x 340.
    static CRect FrameGroupRect(int viewWidth, int viewHeight);
    void FitToView();
    // The least view the pane shows whole in: its layout's size for its texts as they read now.
    CSize ViewNeed() const;
    // The places of the diagram's axis lists (0 X, 1 to 4 Y1 to Y4) and of the reduction label, in
    // dialog units: narrow lists for several sensors with German texts, the label on two lines with
    // French texts; height 0 takes the lists' own height.
    static CRect AxisListPlace(int axis, bool narrow, int height);
    // An axis list's label, which ends just before the list.
    static CRect AxisLabelPlace(int axis, bool narrow);
    static CRect ReductionLabelPlace(bool french);
    // The lists, their labels and the reduction label at their places for the sensor count and the
    // language.
    void LayoutChannelColumns();
    void OnShowPane(bool shown);
    void OnTimer(UINT_PTR id) override;
    void MarkTextsDirty() { m_bTextsDirty = true; }
    // The record's texts beside the block (limits, add-on programs) into their fields, after the
    // record was loaded.
    void ShowStoredTexts();

    // --- Channels, quantities and units
    bool RefreshChannelChecks(int languageOffset);
    void OnChannelCheck(int channel);
    void ApplyChannelActive(int channel, bool write);
    void FillChannelRow(int row);
    // The four lists of a row, filled from its channel's display record.
    void FillDecimalsList(int row);
    void FillUnitList(int row);
    void FillAveragingList(int row);
    void FillSignList(int row);
    // A choice in one of them: kind 0 decimals, 1 unit, 2 averaging, 3 sign.
    void OnSelDecimals(int row);
    void OnSelUnit(int row);
    void OnSelAveraging(int row);
    void OnSelSign(int row);
    void ApplyChannelSetting(int kind, int row, int newValue);
    void RefreshChannelTexts(int channel) override;
    int CountActiveChannels();
    void SetFrameChannelMode();

    // --- Rate, reduction, low-pass filters and scaling
    bool FillRateList(int languageOffset);
    void RefillRateListAt230400();
    void OnSelRate();
    void ApplyRate(int index);
    void SetPeriodFromRate();
    void ShowReduction();
    void OnChangeReduction();
    bool FillLowPassList(int channel);
    void FillLowPassLists();
    void ApplyLowPass(int channel);
    void RefreshScalingButton(int channel);
    void OnBtnScaling(int row);
    void EditSoftwareScaling(int index);

    // --- Trigger, start time, duration and count
    bool RefreshTrigger();
    void OnSelStartSource();
    void OnSelStopSource();
    void OnSelStartDirection();
    void OnSelStopDirection();
    // kind 0 start source, 1 stop source, 2 start direction, 3 stop direction; the section shows it.
    void ApplyTriggerSetting(int kind, int value);
    void ApplyStartSource(int source);
    void ApplyStopSource(int source);
    void ApplyStartDirection(int direction);
    void ApplyStopDirection(int direction);
    void OnChangeStartValue();
    void OnChangeStopValue();
    void OnStartTimeChange();
    void OnChangeDuration();
    void OnChangeCount();
    void LimitDuration();
    void ShowDuration();
    void ShowDurationInfo();
    void ShowCountInfo();
    // The duration field's number and the count label in the language given, whatever language
    // the pane itself shows: the measuring pane writes them as a trigger's stop limit.
    std::string DurationFieldText(int languageOffset) const;
    std::string CountInfoLabel(int languageOffset);

    // --- IO/NIO conditions and add-on programs
    void FillLimitedMeasurandLists();
    void RefreshConditions(int mode);
    void ClearCondition(int condition, bool hideAll);
    // Without a sensor no measurand can be chosen: the lists are emptied and the fields disabled, but
    // the record keeps both conditions with their limits, which come back with the sensor.
    void HideConditionsWithoutSensor();
    void ShowSecondCondition();
    void OnSelLimitedMeasurand(int condition);
    bool CheckLimitedMeasurandActive(int condition, bool showMessage);
    // A condition's check box only switches the condition off.
    void ApplyConditionCheck(int condition);
    void OnChangeLimit(int field);
    // Which conditions have a limit text: 0 none, 1 the first only, 2 the second only, 3 both.
    void UpdateLimitsFilled();
    // The limit fields in the language's notation ("-5.5" in English, "-5,5" in German and French).
    void ShowLimitsInLanguage();
    bool IsConditionWithoutLimits(int k) const;
    int LimitsFilled() const { return m_iLimitsFilled; }
    void SetUpAddProgBrowse();
    void ShowAddProgPaths();
    void OnChangeStartAddProg(CEdit* edit) override;
    void OnChangeStopAddProg(CEdit* edit) override;
    void OnChangeMwTargetDirectory(CEdit*) override {}
    void OnChangeDmTargetDirectory(CEdit*) override {}
    void OnChangeIoNioTargetDirectory(CEdit*) override {}
    // The add-on program field of start (0) or stop (1): only an executable file is taken.
    static bool IsRunnableProgram(const std::string& path);

    // --- Diagram axes
    void ApplyXAxisSource(int mode);
    bool RefreshAxes(int languageOffset);
    void OnSelAxisCommon(int axis);

    // --- ILinkMeasureSettings
    CMsgWnd& Window() override { return *this; }
    bool IsChannelActive(int channel) const override;
    double GetMeasuringPeriod() const override { return m_record.m_s.dMeasurePeriod; }
    ILinkSoftwareConfigDialog* SoftwareConfigDialog() override;
    std::uint32_t GetLowPassHz(int sensor, int channel) const override;
    bool IsSwScalingChanged(int channel) const override;
    // A refused write: the pane shows again what the sensor holds.
    void OnConfigWriteRefused(int state) override;

    // --- IFrameSettingsPane
    void CancelSoftwareConfigDialog() override;

    // The numeric edit fields, for the pane's own handlers and for tests that type into them.
    CEdit& Field(UINT id);
    CBrowseCtrl& AddProgField(int which) { return m_addProg[static_cast<std::size_t>(which)]; }
    // The data of the list items, as the pane filled them.
    int ItemData(UINT listId, int index) const;
    int SelectedData(UINT listId) const;
    // Shown as far as the pane goes, for the layout's controls and the pane's own fields alike.
    bool IsItemShown(UINT id) const;

protected:
    std::vector<DlgControl> Layout() const override;
    void CreateCustom(UINT id, const CRect& rect) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;

private:
    BOOL HandleCommand(WPARAM wParam, LPARAM lParam);
    bool RefreshAllTicks(int languageOffset);
    // One pass of the refresh after a sensor change, from the ticks the channels have when it starts.
    bool RefreshFromTicks(int languageOffset);
    std::array<bool, 4> ActiveTicks() const;
    // Lists with item data.
    void ResetList(UINT id);
    void AddItem(UINT id, const std::string& text, int data);
    void SelectData(UINT id, int data);
    void ShowItem(UINT id, bool show);
    void EnableItem(UINT id, bool enable);
    void ShowEnable(UINT id, bool show, bool enable);
    static bool IsFieldShown(const CEdit& field);
    std::string Text(int germanId) const;
    bool SetTextFromTable(UINT id, int germanId, const std::string& suffix = {});
    void SetFieldText(UINT id, const std::string& text);
    // The check of a numeric field as it is typed; the field's text after it.
    std::string FilterField(UINT id, const char* allowed);
    double ParseField(UINT id, const char* allowed);

    bool SeveralSensors() const;
    int SensorOfRow(int row) const;
    // The channel display record of a row: the row's own with one sensor, its sensor's with several.
    ChannelDisplayRecord& RowDisplay(int row);
    bool IsRowConnected(int row) const;
    void ShowChannelControl(UINT id, int row);
    // What the sensor holds now, to show again should it refuse the write that follows.
    void HoldSensorSettings(int sensor);
    void WriteSoftwareConfig(int sensor);
    // Writes the next sensor's block of a change every connected sensor keeps, once the link has
    // the answer to the one before.
    void WriteNextQueued();
    void ClearMultiSensorReady();
    IMeasureAdjustRun* Run() const { return m_frame.MeasuringPane(); }

    // Trigger helpers.
    void FillSourceList(UINT id, int kind);
    void FillStartSourceList();
    void FillStopSourceList();
    void FillDirectionList(UINT id, bool shown, const std::array<std::uint8_t, 2>& offered, int selected);
    void FillStartDirectionList();
    void FillStopDirectionList();
    void ShowStartValue();
    void ShowStopValue();
    void ShowCount();
    std::string UnitTextOfChannel(int channel) const;
    void SetTriggerUnitLabel(UINT id, int source, bool valueShown);
    void SetTriggerUnitLabels();
    void FocusTriggerField(bool start);
    void ShowStartTime(std::int64_t seconds);
    int ChannelCount() const { return SeveralSensors() ? 4 : 2; }

    // Axes helpers.
    void LayoutTimeAxes(int mode);
    void LayoutXYAxes(int channel, int mode);
    void ApplyAxisSource(int axis, int source);
    void ApplyAxisSourceSeveralSensors(int axis, int source);
    void WithdrawAxisSource(int axis, int source);
    void EnsureY1Axis();
    bool SetAxisLabel(int axis);
    void FillAxisList(int axis);
    std::string AxisSourceText(int source) const;

    IMeasureAdjustFrame& m_frame;
    CMeasureAdjustRecord& m_record;  // the frame's
    int m_iLanguageOffset = 1000;
    bool m_bTextsDirty = false;
    bool m_bFirstLoad = true;
    int m_iLimitsFilled = 0;
    int m_iXAxisSource = 1;
    bool m_bHideUnavailable = true;
    bool m_bHideAbsentSensors = false;
    std::array<std::array<std::uint32_t, 2>, 4> m_iLowPassHz{};
    std::array<bool, 4> m_bUnitFromScaling{};
    std::map<UINT, bool> m_bSettingText;
    std::map<UINT, std::vector<int>> m_itemData;
    std::map<UINT, std::unique_ptr<CEdit>> m_fields;
    std::array<CBrowseCtrl, 2> m_addProg;
    std::array<std::string, 2> m_strShownAddProg;
    ISoftwareScalingDialog* m_pSoftwareConfigDlg = nullptr;
    // What the sensor held before the pane's last software-configuration write.
    struct HeldSettings {
        int sensor = 0;
        StatorSoftwareConfigContent config;
        int rateIndex = 0;
        int reduction = 1;
    };
    std::optional<HeldSettings> m_held;
    std::vector<int> m_queuedWrites;
    // The places of the four Y-axis lists as the pane was built, in dialog units.
    std::array<CRect, 4> m_rcAxisList{};
    void StoreAxisListRects();
};
