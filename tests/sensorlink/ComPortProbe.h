/*
 * Gives the tests direct access to one CComPort's members. A CComPortProbe is bound to a single
 * link, either given directly or reached through a host's m_pLink, and exposes each listed member
 * under its own name as a reference into that link. Every read and write through the probe acts on
 * the link itself. A test can therefore prepare a state before calling the link and check
 * afterwards what the link changed. The In helpers choose the right constructor and return the
 * probe by value, and a copied probe still names the same link.
 */
#pragma once
// The one way the tests reach inside the sensor link: a probe that names the link's private fields
// as they stand, so a test can set up a state or read what the link did. The windows above the link
// never use it; they have the link's front door (ISensorLink).
//
//     In(link).m_iZMCOMConfgFlow = ZM_STOP_MEASURE;
//     EXPECT_EQ(In(frame).m_nCountActivePorts, 1);
//
// A probe holds references into the link it was made for and lives no longer than the statement or
// the scope that made it.

#include <type_traits>

#include "sensorlink/ComPort.h"

// Every data member is a reference, so the implicit copy assignment is deleted. Copy construction
// only copies the references.
class CComPortProbe {
public:
    // Binds to the given link; the probe never owns it.
    explicit CComPortProbe(CComPort& link) : m_link(link) {}
    // The link that a host made and keeps as its member m_pLink (the main frame).
    template <class Host>
    requires requires(Host& host) { host.m_pLink; }
    // The requires-clause only checks that host.m_pLink is a valid expression. The body
    // dereferences it and converts the result to CComPort&, so the host must have set its pointer
    // before a probe is made.
    explicit CComPortProbe(Host& host) : m_link(static_cast<CComPort&>(*host.m_pLink)) {}

    // Returns the link that every reference below points into.
    CComPort& Link() const { return m_link; }

private:
    // Must stay declared ahead of all the public references. Members are initialised in
    // declaration order, and each reference's default initialiser reads m_link. If this were moved
    // below them, they would be bound through a reference that is not yet initialised.
    CComPort& m_link;

public:
    // decltype(CComPort::member) names the member's declared type. Each field is therefore a
    // reference of exactly that type (a reference to the array for array members), and assigning
    // through it changes the link.
    decltype(CComPort::m_strLastUsedComPort)& m_strLastUsedComPort = m_link.m_strLastUsedComPort;
    decltype(CComPort::m_strBlockRtUserCalib)& m_strBlockRtUserCalib = m_link.m_strBlockRtUserCalib;
    decltype(CComPort::m_strBlockRtFactCalib)& m_strBlockRtFactCalib = m_link.m_strBlockRtFactCalib;
    decltype(CComPort::m_strBlockStHeader)& m_strBlockStHeader = m_link.m_strBlockStHeader;
    decltype(CComPort::m_strBlockRtHeader)& m_strBlockRtHeader = m_link.m_strBlockRtHeader;
    decltype(CComPort::m_strBlockStHardware)& m_strBlockStHardware = m_link.m_strBlockStHardware;
    decltype(CComPort::m_strBlockStOperation)& m_strBlockStOperation = m_link.m_strBlockStOperation;
    decltype(CComPort::m_strBlockStSoftwareConfig)& m_strBlockStSoftwareConfig =
        m_link.m_strBlockStSoftwareConfig;
    decltype(CComPort::m_strBlockStSoftwareConfigNew)& m_strBlockStSoftwareConfigNew =
        m_link.m_strBlockStSoftwareConfigNew;
    decltype(CComPort::m_strBlockRtOperation)& m_strBlockRtOperation = m_link.m_strBlockRtOperation;
    // The end-to-end tests open the port through this and pass m_pPort.get() where a raw port
    // pointer is needed.
    decltype(CComPort::m_pPort)& m_pPort = m_link.m_pPort;
    decltype(CComPort::m_apPortOfSensorOwned)& m_apPortOfSensorOwned = m_link.m_apPortOfSensorOwned;
    // One port pointer per sensor slot. The multi-sensor test fills slots 0 and 2 and resets them
    // all with fill(nullptr) before closing its extra port, so the link keeps no pointer to a
    // closed port.
    decltype(CComPort::m_pPortOfSensor)& m_pPortOfSensor = m_link.m_pPortOfSensor;
    decltype(CComPort::m_strPortStatus)& m_strPortStatus = m_link.m_strPortStatus;
    // The receive buffer. The read-in tests put a whole answer frame here before running the
    // link's analysis, and the reconnecting host clears it before reopening.
    decltype(CComPort::m_strReceiveCOM)& m_strReceiveCOM = m_link.m_strReceiveCOM;
    decltype(CComPort::m_aReceiveMulti)& m_aReceiveMulti = m_link.m_aReceiveMulti;
    decltype(CComPort::m_strActivePort)& m_strActivePort = m_link.m_strActivePort;
    decltype(CComPort::m_strLastActivatedPort)& m_strLastActivatedPort = m_link.m_strLastActivatedPort;
    decltype(CComPort::m_nLastActivatedSerial)& m_nLastActivatedSerial = m_link.m_nLastActivatedSerial;
    decltype(CComPort::m_strPortBeforeSearch)& m_strPortBeforeSearch = m_link.m_strPortBeforeSearch;
    // The sensor records by slot. Tests compare whole records with == to prove that a refused
    // write changed nothing.
    decltype(CComPort::m_aSensor)& m_aSensor = m_link.m_aSensor;
    decltype(CComPort::m_aPortEntry)& m_aPortEntry = m_link.m_aPortEntry;
    decltype(CComPort::m_PortEntrySpare)& m_PortEntrySpare = m_link.m_PortEntrySpare;
    decltype(CComPort::m_aPortEntryPrev)& m_aPortEntryPrev = m_link.m_aPortEntryPrev;
    // The rate the port is created with. The end-to-end fixture sets it to the sensor's own rate
    // before the port manager is made.
    decltype(CComPort::m_nBaudrate)& m_nBaudrate = m_link.m_nBaudrate;
    // The rate chosen for a change. The reconnecting host copies it into m_nBaudrate before
    // reopening.
    decltype(CComPort::m_nNewBaudrate)& m_nNewBaudrate = m_link.m_nNewBaudrate;
    decltype(CComPort::m_nBaudrateMulti)& m_nBaudrateMulti = m_link.m_nBaudrateMulti;
    decltype(CComPort::m_nNewBaudrateEntry)& m_nNewBaudrateEntry = m_link.m_nNewBaudrateEntry;
    // The connected sensor's row. A baud change is accepted only for this row.
    decltype(CComPort::m_nActiveEntry)& m_nActiveEntry = m_link.m_nActiveEntry;
    decltype(CComPort::m_nSearchIndex)& m_nSearchIndex = m_link.m_nSearchIndex;
    decltype(CComPort::m_bProbeOpenRetry)& m_bProbeOpenRetry = m_link.m_bProbeOpenRetry;
    decltype(CComPort::m_anGroupOfSensor)& m_anGroupOfSensor = m_link.m_anGroupOfSensor;
    decltype(CComPort::m_nPortCount)& m_nPortCount = m_link.m_nPortCount;
    decltype(CComPort::m_nCountActivePorts)& m_nCountActivePorts = m_link.m_nCountActivePorts;
    decltype(CComPort::m_iSeparateSensors)& m_iSeparateSensors = m_link.m_iSeparateSensors;
    decltype(CComPort::m_nSensorsInUse)& m_nSensorsInUse = m_link.m_nSensorsInUse;
    decltype(CComPort::m_nCurrentSensor)& m_nCurrentSensor = m_link.m_nCurrentSensor;
    decltype(CComPort::m_nSensorsFound)& m_nSensorsFound = m_link.m_nSensorsFound;
    decltype(CComPort::m_bFirstSearch)& m_bFirstSearch = m_link.m_bFirstSearch;
    decltype(CComPort::m_nReselectEntry)& m_nReselectEntry = m_link.m_nReselectEntry;
    decltype(CComPort::m_nLastFoundEntry)& m_nLastFoundEntry = m_link.m_nLastFoundEntry;
    decltype(CComPort::m_nLastReactivatedEntry)& m_nLastReactivatedEntry = m_link.m_nLastReactivatedEntry;
    decltype(CComPort::m_bSearchedAgainForUnreadRow)& m_bSearchedAgainForUnreadRow =
        m_link.m_bSearchedAgainForUnreadRow;
    decltype(CComPort::m_bOpenGroupedRows)& m_bOpenGroupedRows = m_link.m_bOpenGroupedRows;
    decltype(CComPort::m_nEntryBeforeSearch)& m_nEntryBeforeSearch = m_link.m_nEntryBeforeSearch;
    decltype(CComPort::m_bUpdateRequested)& m_bUpdateRequested = m_link.m_bUpdateRequested;
    decltype(CComPort::m_bPortManRecreated)& m_bPortManRecreated = m_link.m_bPortManRecreated;
    decltype(CComPort::m_bPortDeviceArrived)& m_bPortDeviceArrived = m_link.m_bPortDeviceArrived;
    decltype(CComPort::m_bArrivalListedBySearch)& m_bArrivalListedBySearch = m_link.m_bArrivalListedBySearch;
    decltype(CComPort::m_bConfigDone)& m_bConfigDone = m_link.m_bConfigDone;
    decltype(CComPort::m_anComBaudrate)& m_anComBaudrate = m_link.m_anComBaudrate;
    decltype(CComPort::m_strMakerUsbPortLower)& m_strMakerUsbPortLower = m_link.m_strMakerUsbPortLower;
    decltype(CComPort::m_pfnSearchStep)& m_pfnSearchStep = m_link.m_pfnSearchStep;
    decltype(CComPort::m_bSearchDelayed)& m_bSearchDelayed = m_link.m_bSearchDelayed;
    decltype(CComPort::m_strMakerUsbPort)& m_strMakerUsbPort = m_link.m_strMakerUsbPort;
    decltype(CComPort::m_nPortAnswerCount)& m_nPortAnswerCount = m_link.m_nPortAnswerCount;
    decltype(CComPort::m_bForceNextPort)& m_bForceNextPort = m_link.m_bForceNextPort;
    decltype(CComPort::m_nMultiportDetectionOff)& m_nMultiportDetectionOff = m_link.m_nMultiportDetectionOff;
    decltype(CComPort::m_anSearchBaudList)& m_anSearchBaudList = m_link.m_anSearchBaudList;
    decltype(CComPort::m_nSearchAttempt)& m_nSearchAttempt = m_link.m_nSearchAttempt;
    // The configuration flow state. The tests expect ZM_STOP_MEASURE once a flow has ended or been
    // refused.
    decltype(CComPort::m_iZMCOMConfgFlow)& m_iZMCOMConfgFlow = m_link.m_iZMCOMConfgFlow;
    decltype(CComPort::MAIN_FKTPTR)& MAIN_FKTPTR = m_link.MAIN_FKTPTR;
    decltype(CComPort::ZMCOMC_PREV)& ZMCOMC_PREV = m_link.ZMCOMC_PREV;
    // Set while a write or read-in runs, and cleared again when the flow ends, whether it
    // succeeded or not.
    decltype(CComPort::m_bConfigBusy)& m_bConfigBusy = m_link.m_bConfigBusy;
    decltype(CComPort::m_bShowReadingInSwConfig)& m_bShowReadingInSwConfig = m_link.m_bShowReadingInSwConfig;
    decltype(CComPort::m_bRawAnswered)& m_bRawAnswered = m_link.m_bRawAnswered;
    decltype(CComPort::m_abAckMulti)& m_abAckMulti = m_link.m_abAckMulti;
    decltype(CComPort::m_anSetUpAcksOwed)& m_anSetUpAcksOwed = m_link.m_anSetUpAcksOwed;
    decltype(CComPort::m_anChannelSensor)& m_anChannelSensor = m_link.m_anChannelSensor;
    // The last raw words per channel. The end-to-end read-in samples them on each
    // AdvanceProgress(0).
    decltype(CComPort::m_anRawWord)& m_anRawWord = m_link.m_anRawWord;
    decltype(CComPort::m_bControlReported)& m_bControlReported = m_link.m_bControlReported;
    decltype(CComPort::m_iZMCOMConfgFlowOnAck)& m_iZMCOMConfgFlowOnAck = m_link.m_iZMCOMConfgFlowOnAck;
    decltype(CComPort::m_bStreamMode)& m_bStreamMode = m_link.m_bStreamMode;
    decltype(CComPort::m_bStreaming)& m_bStreaming = m_link.m_bStreaming;
    decltype(CComPort::m_bMeasureRunning)& m_bMeasureRunning = m_link.m_bMeasureRunning;
    decltype(CComPort::m_byExpectedCounter)& m_byExpectedCounter = m_link.m_byExpectedCounter;
    decltype(CComPort::m_bSequenceRecovery)& m_bSequenceRecovery = m_link.m_bSequenceRecovery;
    decltype(CComPort::m_bGapPending)& m_bGapPending = m_link.m_bGapPending;
    decltype(CComPort::m_nWatchdogMs)& m_nWatchdogMs = m_link.m_nWatchdogMs;
    decltype(CComPort::m_bStreamEndedBySensor)& m_bStreamEndedBySensor = m_link.m_bStreamEndedBySensor;
    decltype(CComPort::m_nDisplayDivider)& m_nDisplayDivider = m_link.m_nDisplayDivider;
    decltype(CComPort::m_nDisplayCountdown)& m_nDisplayCountdown = m_link.m_nDisplayCountdown;
    decltype(CComPort::m_nPollPeriodMs)& m_nPollPeriodMs = m_link.m_nPollPeriodMs;
    // Holds the last readings. The read-in test samples anRaw from here alongside the raw words.
    decltype(CComPort::m_sValues)& m_sValues = m_link.m_sValues;
    // Calibration records by channel, with 0 for A and 1 for B. They hold the means, their rounded
    // whole values, the done flags of each step and the adjustment results.
    decltype(CComPort::m_sCalib)& m_sCalib = m_link.m_sCalib;
    decltype(CComPort::m_nCalibStep)& m_nCalibStep = m_link.m_nCalibStep;
    // Counts the answers of the current step. It keeps counting past 300 even though only the
    // 300th completes the step.
    decltype(CComPort::m_nCalibSamples)& m_nCalibSamples = m_link.m_nCalibSamples;
    // Set by the tests before a read-in. It is cleared when the read-in fails or the adjustment
    // cannot be computed.
    decltype(CComPort::m_bAdjustRunning)& m_bAdjustRunning = m_link.m_bAdjustRunning;
    decltype(CComPort::m_nRestartIndex)& m_nRestartIndex = m_link.m_nRestartIndex;
    decltype(CComPort::m_anSensorChannel)& m_anSensorChannel = m_link.m_anSensorChannel;
    decltype(CComPort::m_bTestRamp)& m_bTestRamp = m_link.m_bTestRamp;
    decltype(CComPort::m_nSlaveAckCount)& m_nSlaveAckCount = m_link.m_nSlaveAckCount;
    decltype(CComPort::m_strFrameMulti)& m_strFrameMulti = m_link.m_strFrameMulti;
    decltype(CComPort::m_anRawWordMulti)& m_anRawWordMulti = m_link.m_anRawWordMulti;
    decltype(CComPort::m_abControlReportedMulti)& m_abControlReportedMulti = m_link.m_abControlReportedMulti;
    decltype(CComPort::m_bMultiRunEnded)& m_bMultiRunEnded = m_link.m_bMultiRunEnded;
    decltype(CComPort::m_bMultiOverflowReported)& m_bMultiOverflowReported = m_link.m_bMultiOverflowReported;
    decltype(CComPort::m_nMultiOverflowSlot)& m_nMultiOverflowSlot = m_link.m_nMultiOverflowSlot;
    decltype(CComPort::m_ValueSimulation)& m_ValueSimulation = m_link.m_ValueSimulation;
};

// Used for a CComPort or any type derived from it; the probe binds to the object itself.
inline CComPortProbe In(CComPort& link) {
    return CComPortProbe(link);
}

// Excluding types derived from CComPort keeps those types on the overload above. Without this
// constraint the template would be an exact match for a derived type. It would then win over the
// derived-to-base conversion and require an m_pLink member.
template <class Host>
requires(!std::is_base_of_v<CComPort, Host>) CComPortProbe In(Host& host) {
    return CComPortProbe(host);
}
