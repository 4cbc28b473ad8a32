# Sources that a unity build (TRQK_UNITY) compiles on their own: each defines a name that another
# source of its library or test program defines too (most in an anonymous namespace, where separate
# sources may), which one combined source cannot hold. A source that brings such a name with it
# belongs here, or its name wants to be told apart.
set(TRQK_UNITY_SEPARATE
  app/DlgAdvice.cpp
  app/DlgInfo.cpp
  app/DlgTvBk.cpp
  app/Environment.cpp
  app/Helpers.cpp
  app/MainFrameSettings.cpp
  displays/AFormDiagram.cpp
  displays/DisplayHelper.cpp
  ethernet/SetDefaults.cpp
  measurement/DlgMeasureAdjustRate.cpp
  measurement/DlgMeasureAdjustRules.cpp
  measurement/DlgMeasureAdjustTrigger.cpp
  measurement/DlgMeasureDiagramSensor.cpp
  measurement/DocumentationRecord.cpp
  measurement/DocumentationTexts.cpp
  measurement/MeasureAdjustRecord.cpp
  measurement/MeasureRunRecord.cpp
  measurement/TriggerThresholds.cpp
  platform/devices/UsbApi.cpp
  ports/PortHidPos.cpp
  ports/PortHidSurePosSio.cpp
  ports/PortMan.cpp
  sensorlink/ComPortActivation.cpp
  sensorlink/ComPortMulti.cpp
  sensorlink/ComPortSearch.cpp
  sensorlink/ComPortStream.cpp
  sensorlink/Talvik_SendRotor.cpp
  setup/DlgSensorConnection.cpp
  setup/DlgSensorInformationAmx.cpp
  setup/SensorInfoTexts.cpp
  tests/app/SettingsStoreTest.cpp
  tests/chart/SliderTest.cpp
  tests/controls/BrowseCtrlTest.cpp
  tests/controls/PrintElementsTest.cpp
  tests/measurement/RunOutputsTest.cpp
  tests/platform/devices/EthernetPortTest.cpp
  tests/sensorlink/MultiSensorLinkTest.cpp
  tests/sensorlink/ReadChainTest.cpp
)
