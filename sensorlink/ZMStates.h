#pragma once
// The workflow states of the sensor link (m_iZMCOMConfgFlow): what the link is waiting for, and so
// what received bytes mean. The numbers are fixed: other parts of the program store and compare them.

#include <string>

enum ZMState : int {
    ZM_DEL_BUF = 0,
    ZM_START_INIT = 1,
    ZM_RESTART_SENSOR = 2,
    ZM_START_MEASURE_SOSM = 3,
    ZM_START_MEASURE_NO_SOSM = 4,
    ZM_STOP_MEASURE = 5,
    ZM_SINGLE_SHOT = 6,
    ZM_SET_CTRL_ON = 7,
    ZM_SET_CTRL_OFF = 8,
    ZM_TRIGGER_ACTIV = 12,
    ZM_GET_STATUS_LONG = 14,
    ZM_SET_CTRL_ON_SOSM = 16,
    ZM_SET_CTRL_OFF_SOSM = 17,
    ZM_USERCALIB_DEACTIVATE = 18,
    ZM_USERCALIB_ACTIVATE = 19,
    ZM_SET_NEW_USERCALIB = 20,
    ZM_SET_NEW_FACCALIB = 21,
    ZM_READ_RAW_CALIB_INIT = 22,
    ZM_SET_INACCURACY_USERCALIB = 23,
    ZM_SET_INACCURACY_FACTORYCALIB = 24,
    ZM_CHECK_IF_AMX_USB_QRT_IS_CONNECTED = 25,
    ZM_CHECK_IF_AMX_USB_QRT_CHECK_ADDRESSES = 26,
    ZM_LIST_CTRL_CHANGE_READ_RAW = 27,
    ZM_CONFIGURE_SENSOR = 28,
    ZM_CNFG_ST_HEADER_BLOCK = 29,
    ZM_CNFG_RT_HEADER_BLOCK = 30,
    ZM_CNFG_ST_HARDWARE_BLOCK = 31,
    ZM_CNFG_RT_OPERATION_BLOCK = 32,
    ZM_CNFG_ST_OPERATION_BLOCK = 33,
    ZM_CNFG_RT_FACTORY_CALIB_NEW = 34,
    ZM_CNFG_SW_CONFIG_SET_SCALING_A = 35,
    ZM_CNFG_SW_CONFIG_SET_SCALING_B = 36,
    ZM_CNFG_SW_CONFIG_EXPSTN_CONFIGS = 37,
    ZM_CNFG_SW_CONFIG_DELETE_BLOCK = 38,
    ZM_CNFG_SET_NEW_BAUDRATE = 39,
    ZM_CNFG_NEW_BAUDRATE_IS_SETTED = 40,
    ZM_SET_OTHER_ADDRESS_OF_INTERFACE = 41,
    ZM_SET_SERIAL_NUMBER_ROTOR_OPERATION = 42,
    ZM_FACTORYCALIB_ACTIVATE = 43,
    ZM_FACTORYCALIB_DEACTIVATE = 44,
    ZM_RESTART_SENSOR_AFTER_INIT = 45,
    ZM_CNFG_SET_NEW_LOW_PASS_FILTER = 46,
    ZM_CNFG_NEW_LOW_PASS_IS_SETTED = 47,
    ZM_4xS_SET_234_TO_SLAVE = 1000,
    ZM_4xS_START_SSOSM = 1001,
    ZM_4xS_SINGLE_SHOT = 1003,
};

// States without a name of their own.
constexpr int ZMX_STREAMING_SENSOR_FOUND = -2;  // a probed sensor streams: the program ends
constexpr int ZMX_RUN_END_REACHED = 9;          // the recording reached the run's end condition
constexpr int ZMX_NEW_BAUDRATE_ALL = 48;
constexpr int ZMX_REACTIVATE_SENSORS = 49;
constexpr int ZMX_RESTART_ALL_SENSORS = 50;
constexpr int ZMX_4xS_CTRL_OFF = 1004;
constexpr int ZMX_4xS_CTRL_ON = 1005;
constexpr int ZMX_4xS_SERIAL_NUMBER = 1006;

// How the receive entry treats the bytes gathered in a state.
enum class ZMReception {
    Frames,       // frames are cut out and dispatched, and the current handler runs
    FramesNoRun,  // frames are cut out and dispatched, but no handler runs
    Stream,       // a stream decoder reads the raw bytes
    RawHandler,   // the current handler (the stream decoder) reads the raw bytes
    Discard,      // the bytes are thrown away
};

ZMReception ZMReceptionOf(int state);
// States that wait for an acknowledgement or a restart and note short receptions in the sensor log.
bool ZMNotesShortReception(int state);

// The state's name, or "default-Zweig here unkown ZM_.... == <state>" for a state without one.
std::string ZMCodeToText(int state);
