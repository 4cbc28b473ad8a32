# Sources that a unity build (TRQK_UNITY) keeps out of their target's batches: each defines a name
# that another source of its library or test program defines too (most in an anonymous namespace,
# where separate sources may), which one combined source cannot hold. A source that brings such a
# name with it belongs here, or its name wants to be told apart.
#
# Such a source is compiled on its own, unless TRQK_UNITY_SEPARATE_GROUPS puts it in a group of
# sources of the same target that do not clash with each other (one entry a group, its sources
# joined by "|"): a group is compiled as one source, which reads the headers once for all of them.
# A group whose sources come to clash fails to build as a batch would: take the source out of it.
set(TRQK_UNITY_SEPARATE_GROUPS
  "app/DlgAdvice.cpp|app/DlgInfo.cpp|app/Environment.cpp|app/MainFrameSettings.cpp"
  "displays/AFormDiagram.cpp|displays/DisplayHelper.cpp"
  "measurement/DlgMeasureAdjust.cpp|measurement/DlgMeasureAdjustRate.cpp|measurement/DlgMeasureDiagramSensor.cpp|measurement/DlgSaveMwMessage.cpp|measurement/DocumentationTexts.cpp|measurement/MeasureRunRecord.cpp|measurement/TriggerThresholds.cpp"
  "measurement/DlgMeasureAdjustRules.cpp|measurement/DocumentationRecord.cpp"
  "ports/PortHidPos.cpp|ports/PortMan.cpp"
  "sensorlink/ComPortActivation.cpp|sensorlink/ComPortMulti.cpp|sensorlink/ComPortRowState.cpp|sensorlink/Talvik_SendRotor.cpp"
  "setup/DlgCalibInaccuracyDefine.cpp|setup/DlgSensorConnection.cpp"
  "setup/DlgCalibInaccuracyRangeFailure.cpp|setup/DlgSensorConnectionActions.cpp|setup/DlgSensorInformationAmx.cpp"
  "setup/DlgCalibInaccuracyWarning.cpp|setup/SensorInfoTexts.cpp"
  "tests/measurement/RunOutputsTest.cpp|tests/measurement/ThreadedConvertFileTest.cpp"
)
set(TRQK_UNITY_SEPARATE
  app/DlgAdvice.cpp
  app/DlgInfo.cpp
  app/DlgTvBk.cpp
  app/Environment.cpp
  app/MainFrameSettings.cpp
  displays/AFormDiagram.cpp
  displays/DisplayHelper.cpp
  measurement/DlgMeasureAdjust.cpp
  measurement/DlgMeasureAdjustRate.cpp
  measurement/DlgMeasureAdjustRules.cpp
  measurement/DlgMeasureAdjustTrigger.cpp
  measurement/DlgMeasureDiagramSensor.cpp
  measurement/DlgSaveMwMessage.cpp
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
  sensorlink/ComPortRowState.cpp
  sensorlink/ComPortSearch.cpp
  sensorlink/ComPortStream.cpp
  sensorlink/Talvik_SendRotor.cpp
  setup/DlgCalibInaccuracyDefine.cpp
  setup/DlgCalibInaccuracyRangeFailure.cpp
  setup/DlgCalibInaccuracyWarning.cpp
  setup/DlgCalibMsgDeleteCalib.cpp
  setup/DlgCalibMsgGetValueEnd.cpp
  setup/DlgCalibMsgGetValueZero.cpp
  setup/DlgCalibMsgWrongScaleValue.cpp
  setup/DlgSensorConnection.cpp
  setup/DlgSensorConnectionActions.cpp
  setup/DlgSensorInformationAmx.cpp
  setup/SensorInfoTexts.cpp
  tests/app/SettingsStoreTest.cpp
  tests/chart/SliderTest.cpp
  tests/controls/BrowseCtrlTest.cpp
  tests/controls/EditListTest.cpp
  tests/controls/PrintElementsTest.cpp
  tests/measurement/ExportE2ETest.cpp
  tests/measurement/RunOutputsTest.cpp
  tests/measurement/ThreadedConvertFileTest.cpp
  tests/platform/devices/EthernetPortTest.cpp
  tests/program/FinishedRunE2ETest.cpp
  tests/program/MultiSensorRunE2ETest.cpp
  tests/sensorlink/ConfigWritesE2ETest.cpp
  tests/sensorlink/MultiSensorLinkE2ETest.cpp
  tests/sensorlink/MultiSensorLinkTest.cpp
  tests/sensorlink/ReadChainTest.cpp
  tests/sensorlink/ReceiveDispatchTest.cpp
  tests/sensorlink/StreamE2ETest.cpp
  tests/setup/SensorInformationTest.cpp
)
