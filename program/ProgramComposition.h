#pragma once
// Puts the running program together: once the application object has made its main frame, the
// displays, the set-up pages and the measuring run are created over it and registered with the frame and its
// link.

#include <memory>

class CMainFrame;
class CMeasurementRun;
class CProgramCalibration;
class CProgramDocumentationPane;
class CProgramDisplays;
class CProgramMenuServices;
class CProgramRun;
class CProgramSensorInfo;
class CProgramSetup;
class CProgramSettingsPane;
class CTrqApp;

class CProgramComposition {
public:
    CProgramComposition();
    ~CProgramComposition();

    // Makes the application object compose every frame it creates.
    void Attach();
    // The parts over the frame last composed (null before).
    CProgramDisplays* Displays() const { return m_pDisplays.get(); }
    CProgramSetup* Setup() const { return m_pSetup.get(); }
    CProgramCalibration* Calibration() const { return m_pCalibration.get(); }
    CProgramMenuServices* MenuServices() const { return m_pMenuServices.get(); }
    CProgramRun* Run() const { return m_pRun.get(); }
    CProgramSettingsPane* SettingsPane() const { return m_pSettingsPane.get(); }
    CProgramSensorInfo* SensorInfo() const { return m_pSensorInfo.get(); }
    CProgramDocumentationPane* DocumentationPane() const { return m_pDocumentationPane.get(); }

private:
    void Compose(CMainFrame& frame);

    // The run's data (its record, which the chart draws from): made before the displays and the
    // run, which both use it, and gone after them.
    std::unique_ptr<CMeasurementRun> m_pMeasurement;
    std::unique_ptr<CProgramDisplays> m_pDisplays;
    std::unique_ptr<CProgramSetup> m_pSetup;
    std::unique_ptr<CProgramCalibration> m_pCalibration;
    std::unique_ptr<CProgramMenuServices> m_pMenuServices;
    // The run reads the settings pane's record and the documentation pane's: both go after it.
    std::unique_ptr<CProgramSettingsPane> m_pSettingsPane;
    std::unique_ptr<CProgramDocumentationPane> m_pDocumentationPane;
    std::unique_ptr<CProgramRun> m_pRun;
    // The information page asks the run to stop and the set-up for its range texts.
    std::unique_ptr<CProgramSensorInfo> m_pSensorInfo;
};
