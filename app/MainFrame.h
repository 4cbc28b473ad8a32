#pragma once
// The program's main window and the host of the sensor link: it owns the link (a member, whose
// front door the windows above get through Link()), the status bar, the seven docked bars, the view
// with the eight panes, the per-sensor log and the registry of the windows that announce themselves
// (the registration hub). The ports' messages to the frame go on to the link. Every timer of the
// frame window is killed first and then dispatched: the frame's own ids here, the link's sequences
// to the link.
//
// The frame is created hidden. The windows of the layers above register with it; once the view,
// the four channel forms, the diagram form and the eight panes are known, the frame finishes its
// set-up: the port manager, then the start-up search.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Environment.h"
#include "app/FrameLanguage.h"
#include "app/FrameServices.h"
#include "app/FrameValueDistribution.h"
#include "app/SettingsStore.h"
#include "app/StopWatch.h"
#include "app/TrqView.h"
#include "app/ViewBar.h"
#include "app/ViewBarLayout.h"
#include "controls/docking/FrameServices.h"
#include "platform/MsgWnd.h"
#include "platform/ui/FrameInput.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/StatusBar.h"
#include "platform/wnd/OwnerDraw.h"
#include "sensorlink/LinkServices.h"
#include "sensorlink/MovingAverage.h"
#include "sensorlink/SensorLink.h"
#include "sensorlink/SensorLog.h"

class CWinApp;
class CFrameNavigation;
class CFrameClock;
class CFrameMenu;
class IFrameMenuServices;
class IFrameStorageServices;
namespace menucmd {
struct MenuState;
}

// What kept the program from starting itself again: the restart lock it could not take (empty when
// it was not the lock) and why, as the system says it.
struct RestartRefusal {
    std::filesystem::path lock;
    std::string reason;
};

// The windows that announced themselves; each slot keeps the first pointer it was given.
struct FramePointers {
    CWinApp* pApp = nullptr;
    CMsgWnd* pView = nullptr;
    std::array<CMsgWnd*, 4> pFormChannel{};
    CMsgWnd* pDiagram = nullptr;
    // The panes 131, 133, 202, 135, 136, 137, 138 and 139, in this order.
    std::array<CMsgWnd*, CTrqView::PANE_COUNT> pPane{};
    // The step dialogs of the sensor adjustment, by the handle each registered with: a dialog that
    // is gone no longer answers to its handle, so its slot reads as empty.
    std::array<HWND, 5> hCalibDialog{};
    CMsgWnd* pDlgStartUp = nullptr;
    CMsgWnd* pLight = nullptr;
};

class CMainFrame : public CFrameWnd,
                   public CMsgWnd,
                   public ILinkFrame,
                   public CEnvironment,
                   public IPlacedWindow,
                   public IMainFrameServices {
public:
    // The bars: channel A to D and the pass/fail light, the diagram, the navigation.
    static constexpr int VIEW_BARS = 5;
    static constexpr int BAR_DIAGRAM = 5;
    static constexpr int BAR_NAVIGATION = 6;
    static constexpr int BAR_COUNT = 7;

    // Creates the form a view bar or the diagram bar hosts (a channel form, the light form, the
    // diagram form) inside the bar's inner frame; a bar without one hosts an empty window that
    // registers like its form.
    using FormFactory = ::FormFactory;
    static void SetBarFormFactory(int bar, FormFactory factory);

    CMainFrame();
    ~CMainFrame() override;

    // The sensor link's front door, for the windows the frame hosts.
    ISensorLink& Link() { return *m_pLink; }
    const ISensorLink& Link() const { return *m_pLink; }

    // Creates the window (hidden) with status bar, bars and view; false when any part fails.
    bool LoadFrame(CWinApp* app);
    // Saves the settings, then destroys the windows; the program's loop ends afterwards.
    void DestroyWindow();

    // --- Registration hub
    // The direct registration of the start-up dialog (tag 456, code WM_USER+236).
    void RegisterChildWindow(CMsgWnd* window, int tag, UINT code);
    // The step dialog registered last under a message of WM_USER+205 to WM_USER+209 while it still
    // exists; null otherwise.
    CMsgWnd* CalibDialog(UINT message) const;
    const FramePointers& Pointers() const { return m_sPointer; }
    bool IsSetUpPending() const { return m_bSetUpPending; }
    int FinishingSetUpRuns() const { return m_nSetUpRuns; }

    // --- The layers above register what the frame asks of them.
    void SetRecording(IFrameRecording* recording) { m_pRecording = recording; }
    void SetRunControl(IFrameRunControl* run) { m_pRunControl = run; }
    void SetSettingsPane(IFrameSettingsPane* pane) { m_pSettingsPane = pane; }
    IFrameRunControl* RunControl() const { return m_pRunControl; }
    // The close requests the end of a run answers by posting WM_CLOSE to the frame again.
    struct CloseRequests {
        bool duringStreamedRun = false;
        bool duringPolledRun = false;
        bool whileTriggerWaits = false;
    };
    CloseRequests& GetCloseRequests() { return m_sCloseRequests; }
    void SetSetupPages(IFrameSetupPages* pages) { m_pSetupPages = pages; }
    void SetNavigationTree(IFrameNavigationTree* tree) { m_pNavTree = tree; }
    // The panes with a stored record, checked in this order at the finishing set-up.
    void AddPaneSettings(IFramePaneSettings* pane) { m_apPaneSettings.push_back(pane); }
    // Starts the program again for "Reset Views" (the application object's restart hand-over);
    // false, with what kept it from starting, when it did not.
    using RestartLauncher = std::function<bool(RestartRefusal&)>;
    void SetRestartLauncher(RestartLauncher launcher) { m_fnRestart = std::move(launcher); }

    // --- Settings
    BOOL ReadEnvironment();
    bool LoadDeferredSettings();
    // Deletes a settings section with everything below it; the new registry-reset flag.
    int ResetRegistrySection(const std::string& section);
    // "Reset Views": asks, starts the program again and ends this one with the settings reset.
    void OnViewResetViews();
    int GetPaneId() const { return m_nPaneId; }
    TreeStates& GetTreeStates() { return m_sTreeStates; }
    // What was read once the panes were there (the measurement settings pane's two view flags).
    const DeferredSettings& GetDeferredSettings() const { return m_sDeferred; }
    // The stored settings could not be read whole; the message about it was shown.
    bool IsSettingsDamaged() const { return m_bSettingsDamaged; }
    bool IsSettingsMessageShown() const { return m_bSettingsMessageShown; }
    // Tells the user once that the stored settings could not be read whole (which lines were left
    // out, where the file as it was went): when the main window shows after the search, when the
    // search found no sensor, or at the close, whichever comes first.
    void ShowSettingsMessageOnce();

    // --- The main window's placement
    CRect GetPlacedWindowRect() const override;
    bool IsPlacedWindowMaximized() const override;
    void SetPlacedWindowRect(const CRect& rect) override;

    // --- Windows
    CTrqView& View() { return m_wndView; }
    CStatusBar& StatusBar() { return m_wndStatusBar; }
    // The bars by index: 0 to 4 the view bars (channels A to D, the light), then the diagram bar
    // and the navigation bar.
    CDockingBarCF& Bar(int index);
    CViewBar& ViewBar(int index) { return m_aViewBar[static_cast<std::size_t>(index)]; }
    CViewBarDiagram& DiagramBar() { return m_wndDiagramBar; }
    CViewBarNavi& NavigationBar() { return m_wndNaviBar; }
    // Equal sizes for the view bars that share a dock column or row: the index of the first bar of
    // an equalised column group, else 0.
    int ArrangeViewBars();
    // The bars brought into line with their check states and the digital-views flag.
    void ApplyStoredBarVisibility(bool digitalViewsAvailable);
    // Shows or hides a bar at once.
    void ShowControlBar(CDockingBar& bar, bool show);
    void SetStatusText(int messageNumber);
    // --- Status line (MainFrameStatus.cpp)
    // A numbered state message (0: the last one again; 5291: the storage progress); shown only while
    // the status bar is switched on, but the number is kept in any case.
    void SetStatusMessage(int number);
    // A box that reports a lost connection is being read: the line shows this message until the box
    // is closed, and then the last numbered message set meanwhile (the state the program reached).
    void HoldStatusMessage(int number);
    void ReleaseStatusMessage();
    // Shows a text as it stands and keeps it as the text the idle status line returns to.
    void SetStatusText(const std::string& text);
    const std::string& GetStatusText() const { return m_strStatusText; }
    int GetLastStatusId() const { return m_nLastStatusId; }
    // The set-message-string message (wParam a prompt id, lParam a text or 0): a text is kept and
    // shown; the idle prompt brings back the kept text; another id shows its prompt. Returns the
    // previous prompt id.
    LRESULT OnSetMessageString(WPARAM promptId, LPARAM text);
    // The prompt of the pane on show, as its menu item shows it; without a pane of a command, the
    // kept status text.
    void ShowPanePrompt();
    // What the measured-values writer reports before it asks for message 5291.
    void SetStoreProgress(double percent, double speedKBs, bool stopWatchRunning);
    // Times the measured-values writer's work between two progress reports.
    CStopWatch& StopWatch() { return m_stopWatch; }
    // The navigation tree in the navigation bar and the status bar's clock panes.
    CFrameNavigation& Navigation() { return *m_pNavigation; }
    CFrameClock& StatusClock() { return *m_pClock; }

    // --- Status prompts: the string number of the prompt of a command, menu item or tree item.
    UINT GetMessageString(UINT id) const;
    UINT MenuSelectPromptId(UINT itemId) const;
    // WM_MENUSELECT: the item's prompt in the status line while the menu is open.
    void OnMenuSelect(UINT itemId, UINT flags, HMENU menu);

    // --- Frame flags read by the panes
    bool IsModeSwitchAllowed() const { return m_bModeSwitchAllowed; }
    bool IsMouseMoved() const { return m_bMouseMoved; }
    bool IsSensorRemoved() const { return m_bSensorRemoved; }
    // A new run starts: a removal or an arrival during an earlier one is past (that run's end
    // searched for the sensors anew).
    void ClearSensorRemoved() {
        m_bSensorRemoved = false;
        m_bPortArrivedDuringRun = false;
    }
    // The run has ended: a port that came while it was on is taken up now, as its arrival would
    // have been without the run.
    void TakeUpPortArrivedDuringRun();
    bool IsBusy() const { return m_waitCursor.IsBusy(); }

    // --- Services of the frame to the link
    int GetLanguageOffset() const override { return m_nLanguageOffset; }
    void BeginWaitCursorOnce() override;
    void EndWaitCursorOnce() override;
    int GetMeasureRateIndex() const override { return m_nMeasureRateIndex; }
    // Set by the measurement settings.
    void SetMeasureRateIndex(int index) { m_nMeasureRateIndex = index; }
    void SetTriggerMode(bool on) override { m_bTriggerMode = on; }
    // The run's trigger mark and its end, which the run owns (MeasureRunState): the frame reaches
    // them through the measuring pane; before the pane exists there is no run.
    void SetTriggerStarted(bool on) override;
    void SetProtocolError(bool on) override { m_bProtocolError = on; }
    void SetSensorInitialised(bool on) override { m_bSensorReady = on; }
    bool IsSensorInitialised() const override { return m_bSensorReady; }
    void InitAveraging(int mode) override;
    void ResetCalibrationFifos() override;
    CMovingAverage* CalibrationRing(int ring) override;
    void SetViewBarTitles() override;
    void KillFrameTimer(UINT_PTR id) override { KillTimer(id); }
    bool IsSensorLogOn() const override { return m_SensorLog.IsOn(); }
    void WriteSensorLog(int sensor, const std::string& title, const std::string& body) override;
    void PostAppExit() override;
    bool IsRunEnded() const override;
    void SetIgnoreDeviceChange(bool on) override;
    bool IsIgnoringDeviceChange() const override { return m_bIgnoreDeviceChange; }
    void RestoreWindowAndBarState() override;

    void PrepareSoftwareConfigBlock(int sensor) override;

    CSensorLog& SensorLog() { return m_SensorLog; }

    // --- What the bars ask of the frame
    CDockingBar* GetViewBar(int index) const override;
    CDockingBar* GetDiagramBar() const override;
    CDockingBar* GetNavigationBar() const override;
    int GetShownFlag(int index) const override;
    bool IsStartupPending() const override { return m_bSetUpPending; }
    IChannelDisplayForm* GetChannelForm(int channel) const override;
    IDiagramForm* GetDiagramForm() const override;
    BOOL ToggleViewOfBar(const CDockingBar* bar) override;
    UINT DIGITALVIEWS_GetIDOfHeaderDisplay(int index) const override;

    // --- UI language (MainFrameLanguage.cpp)
    // Stores the offset (English for anything but 0, 1000 and 2000); FALSE only when the request
    // equals the offset held. The process-wide copy follows in every case.
    BOOL SetLanguage(int requested);
    // Switches the language at run time and re-texts the window; nothing happens when the request
    // leaves the language as it is.
    BOOL ChangeLanguage(int requested);
    // Marks the mode panes (not the start page) to re-read their texts when next shown, and
    // re-texts the visible one at once.
    BOOL MarkPanesLanguageDirty();
    void SetRetexting(IFrameRetexting* retexting) { m_pRetexting = retexting; }
    // Pane index 0 to 7 in the view's order.
    void SetPaneLanguage(int pane, IPaneLanguage* language);
    bool IsPaneTextsPending(int pane) const;
    void ClearPaneTextsPending(int pane);
    // The end of the start-up: the view lays its panes out for its client area, every mode pane (not
    // the start page) reads its texts in the current language, and the connection pane lays out its
    // port list. FALSE when one of them is not there to be asked.
    BOOL RefreshPaneTexts();

    // --- Main menu and its commands (MainFrameCommands.cpp); the navigation tree and the shortcuts
    // run the same handlers.
    // Puts the image menu on the menu bar in the current language.
    bool InstallMenu();
    CFrameMenu* MainMenu() { return m_pMenu.get(); }
    void SetMenuServices(IFrameMenuServices* services) { m_pMenuServices = services; }
    void SetStorageServices(IFrameStorageServices* services) { m_pStorageServices = services; }
    menucmd::MenuState GetMenuState() const;
    bool IsValuesRecorded() const;
    void OnFileSaveMeasuredValues();
    void OnFileSaveDiagram();
    // The print command: the diagram bar is sized for the print, the diagram form saves the chart on
    // its next timer tick and the page is printed (PrintDiagramPage).
    void OnFilePrint();
    void OnFileExit();
    void OnViewNavigationBar() override;
    void OnViewStatusBar();
    void OnViewDiagram() override;
    // Command 10026 to 10030: the digital view of channel A to D or the IO/NIO light. A channel's
    // choice goes into its display record and, once the frame is set up, into the sensor.
    void OnViewDigitalDisplay(UINT commandId) override;
    void OnHelpInfo();
    // A bar closed by its own close button: its view command runs, so the check state, the menu
    // tick and the tree follow. 1 for a bar of the frame (0 to 6), else 0.
    int ToggleViewOfBar(int bar);
    void OnHelpNote();

    // --- Operating mode and pane switching (MainFramePanes.cpp)
    // Every pane switch ends here: the mode commands, the tree, Ctrl+Tab and the start. paneId is one
    // of the eight pane ids, or 0 to show the current pane again. 1 when a shown pane was left or a
    // hidden one shown again; 0 when refused or nothing was shown.
    int ShowPane(UINT paneId);
    int GetCurrentPaneId() const { return m_nPaneId; }
    // 0 leaving the measuring pane, 1 entering it, 2 re-showing another pane, 3 re-showing it.
    void UpdateViewsForMode(int mode);
    bool IsDigitalViewsAvailable() const { return m_bDigitalViewsAvailable; }
    // Ctrl+Tab (forward) and Ctrl+Shift+Tab walk the panes 133, 202, 135, 136, 137, 138.
    void SwitchPaneByTab(bool forward);
    static int GetNextPaneId(int paneId);
    static int GetPrevPaneId(int paneId);
    // False while the documentation pane is shown and refuses its target settings.
    bool CanLeaveCurrentPane();
    void SetDocumentationPane(IFrameDocumentationPane* pane) { m_pDocumentationPane = pane; }
    static constexpr int kPaneStart = 131;
    static constexpr int kPaneSensorConnection = 133;
    static constexpr int kPaneMeasureSettings = 135;
    static constexpr int kPaneDocumentation = 136;
    static constexpr int kPaneMeasureDiagram = 138;

    // --- Shut-down, shortcuts and window rules (MainFrameClose.cpp)
    // The keys and mouse moves of every window of the frame pass here before any control sees
    // them; true when the input was consumed.
    bool HandleShortcut(const plat::InputMessage& message);
    // Copies the selected text of the input's window (an edit) to the clipboard.
    void CopyToClipboard(const plat::InputMessage& message);
    // The smallest size the user can give the window for a pane on a work area.
    static CSize MinTrackSize(int paneId, const CRect& workArea);
    // The window rectangle after a move, kept on the monitors (slot 0 the primary, slot 1 another).
    static CRect ClampMovedWindow(const CRect& window, const CRect& monitor0, const CRect& monitor1);
    // A move of the window that has come to rest: kept on the monitors, unless the diagram bar takes
    // the mouse meanwhile.
    CRect OnWindowMoved(const CRect& window) override;

    // --- Diagram capture and the printed page (MainFramePrint.cpp)
    // Brings the diagram bar, shown, into the size and place of a capture mode (null: the
    // documentation's diagram size) and returns that screen rectangle; empty for the mode that
    // leaves the bar as it is. The chart's picture is taken at that size.
    CRect PrepareDiagramCapture(const int* mode);
    // The same size worked out for a picture painted off the screen: the bar is neither shown nor
    // moved, so that no window comes up over the user's at a run's end; the restore after it moves
    // nothing.
    CRect PrepareDiagramCaptureOffScreen();
    // Puts the diagram bar back where, and as, it was before the capture.
    void RestoreDiagramBar();
    // Asks for a printer and prints the framed page: logo, headline, comment, date and time, the
    // captured chart turned upright, the address. Cancelled, it prints nothing.
    void PrintDiagramPage();
    const CRect& GetCaptureRect() const { return m_rectCapture; }
    bool IsCaptureAsIs() const { return m_bCaptureAsIs; }
    const std::string& GetTempDiagramPath() const { return m_strTempDiagramPath; }
    const std::string& GetLogoPath() const { return m_strLogoPath; }
    // The resolution of the last print, in dots per inch (0 before the first).
    int GetPrintResolution() const { return m_nPrintDpi; }
    void SetDocumentation(IFrameDocumentation* documentation) { m_pDocumentation = documentation; }

    // --- Measured values (the displays' value distribution, registered by the program)
    void SetValueDistribution(IFrameValueDistribution* distribution) { m_pValueDistribution = distribution; }
    void SetDisplayRecords(IFrameDisplayRecords* records) { m_pDisplayRecords = records; }
    void UpdateDisplays(int event);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR nIDEvent) override;

    // WM_DEVICECHANGE, also entered from the follow-up timers with DEVICE_CHANGE_FOLLOW_UP.
    BOOL OnDeviceChange(WPARAM event, LPARAM data);

private:
    // The link's tests reach the link inside its host.
    friend class CComPortProbe;

    bool CreateBars();
    FormFactory BarFormFactory(int bar) const;
    void DestroyBarForms();
    void CreateNavigationTree();
    bool FitNavigationBarToTree();
    void OnRegisterWindow(UINT message, CMsgWnd* window);
    bool IsRegistrationComplete() const;
    void RunFinishingSetUp();
    bool VerifyBarState();
    void LoadSettings();
    void CheckPaneRecords();
    // False, with *error saying why, when the settings file could not be written.
    bool SaveSettings(std::string* error = nullptr);
    void ReportSettingsNotSaved(const std::string& error);
    void OnExportTickerEvent(WPARAM event);
    void OnCloseApp();
    void CloseNow();
    bool IsRunInProgress() const;
    // Shows the current pane (the start page for an id the view does not have) with the bars of
    // its mode; 1 when its window had been hidden.
    int ReshowCurrentPane();
    void ApplyMinTrackSize();
    void OnToggleSensorLog();
    void OnConnectAfterSearch();
    bool IsMeasuring() const;
    void OnNodesChanged(bool followUp);
    void OnRemoval(bool followUp, bool portRemoved);
    void PrepareTempBitmapPaths();

    // The link the frame made, as what it is (app/FrameLink.h); the windows above know it only
    // through Link().
    auto& OwnLink();
    // The run's state as the measuring pane hands it to the link; null before the pane exists.
    MeasureRunState* RunStateOfPane() const;
    const auto& OwnLink() const;

    // The link goes last: its ports may still report while the windows go.
    std::unique_ptr<ISensorLink> m_pLink;
    CSensorLog m_SensorLog;
    CStatusBar m_wndStatusBar;
    // The site goes after the bars: it outlives their panes.
    std::unique_ptr<CDockSite> m_pDockSite;
    std::array<CViewBar, VIEW_BARS> m_aViewBar;
    CViewBarDiagram m_wndDiagramBar;
    CViewBarNavi m_wndNaviBar;
    std::unique_ptr<CWnd> m_pNavTreeWnd;
    std::array<CViewBarLayout::Counters, VIEW_BARS> m_aBarCounters{};
    CTrqView m_wndView;
    FramePointers m_sPointer;

    IFrameRecording* m_pRecording = nullptr;
    IFrameRunControl* m_pRunControl = nullptr;
    IFrameSettingsPane* m_pSettingsPane = nullptr;
    IFrameDocumentationPane* m_pDocumentationPane = nullptr;
    CloseRequests m_sCloseRequests;
    // A close the link's state refused once: the next close request closes all the same.
    bool m_bCloseRefused = false;
    std::unique_ptr<plat::CInputWatch> m_pInputWatch;
    bool m_bDigitalViewsAvailable = false;
    bool m_bMeasureSettingsReplaced = false;
    IFrameSetupPages* m_pSetupPages = nullptr;
    IFrameNavigationTree* m_pNavTree = nullptr;
    std::vector<IFramePaneSettings*> m_apPaneSettings;
    RestartLauncher m_fnRestart;

    TreeStates m_sTreeStates;
    DeferredSettings m_sDeferred;
    int m_nPaneId = 0;
    bool m_bSettingsDamaged = false;
    std::vector<std::string> m_asDamagedRecords;  // the stored records that could not be taken
    bool m_bSettingsMessageShown = false;
    // The window and its bars were shown as stored; until then the shut-down keeps what is stored.
    bool m_bWindowStateRestored = false;
    std::unique_ptr<CFrameNavigation> m_pNavigation;
    std::unique_ptr<CFrameClock> m_pClock;

    std::array<CMovingAverage, 4> m_aCalibRings{};

    std::string m_strStatusText;
    int m_nLastStatusId = 0;
    int m_nStatusHolds = 0;
    double m_dStoreProgress = 100.0;
    double m_dStoreSpeed = 0.0;
    CStopWatch m_stopWatch;
    bool m_bStopWatchRunning = false;
    UINT m_nLastPromptId = 0;
    std::unique_ptr<CFrameMenu> m_pMenu;
    IFrameMenuServices* m_pMenuServices = nullptr;
    IFrameStorageServices* m_pStorageServices = nullptr;
    void ToggleBar(int item, bool statusBar);

    IFrameRetexting* m_pRetexting = nullptr;
    std::array<IPaneLanguage*, CTrqView::PANE_COUNT> m_apPaneLanguage{};
    std::array<bool, CTrqView::PANE_COUNT> m_abTextsPending{};
    IFrameValueDistribution* m_pValueDistribution = nullptr;
    IFrameDocumentation* m_pDocumentation = nullptr;
    // The capture's rectangle of a mode (null: the documentation's), and whether it is "as is".
    CRect CaptureRectOfMode(const int* mode);
    // The capture: its rectangle, where the diagram bar was (dock bar ID, floating rectangle), whether
    // it was on show, and whether the bar was left as it was.
    CRect m_rectCapture;
    UINT m_nDiagramDockBarId = AFX_IDW_DOCKBAR_BOTTOM;
    CRect m_rectDiagramFloat;
    bool m_bDiagramWasVisible = true;
    bool m_bCaptureAsIs = false;
    bool m_bCaptureOffScreen = false;  // the last capture left the bar where it was
    std::string m_strTempDiagramPath;
    std::string m_strLogoPath;
    int m_nPrintDpi = 0;
    IFrameDisplayRecords* m_pDisplayRecords = nullptr;

    bool m_bSetUpPending = true;
    int m_nSetUpRuns = 0;
    int m_nLanguageOffset = 1000;
    int m_nMeasureRateIndex = 6;
    bool m_bVersionMatch = false;
    CWaitCursorOnce m_waitCursor;
    bool m_bModeSwitchAllowed = true;
    bool m_bMouseMoved = true;
    bool m_bSensorReady = false;
    bool m_bTriggerMode = false;
    bool m_bProtocolError = false;
    bool m_bIgnoreDeviceChange = false;
    bool m_bSensorRemoved = false;
    // A port arrived while a run was on; the search for it waits for the run's end.
    bool m_bPortArrivedDuringRun = false;
    bool m_bDestroyed = false;
    // Device changes seen since the last follow-up.
    int m_nNodeChanges = 0;
    int m_nRemovals = 0;
};
