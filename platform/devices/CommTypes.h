// The serial settings record, the time-outs record and the bit values that the port library speaks
// in. The serial device turns them into terminal settings; callers never see termios.
#pragma once

#include "platform/WinTypes.h"

constexpr DWORD MAXDWORD = 0xFFFFFFFFu;

// Parity
constexpr BYTE NOPARITY = 0;
constexpr BYTE ODDPARITY = 1;
constexpr BYTE EVENPARITY = 2;
constexpr BYTE MARKPARITY = 3;
constexpr BYTE SPACEPARITY = 4;

// Stop bits
constexpr BYTE ONESTOPBIT = 0;
constexpr BYTE ONE5STOPBITS = 1;
constexpr BYTE TWOSTOPBITS = 2;

// DTR and RTS line control
constexpr unsigned DTR_CONTROL_DISABLE = 0;
constexpr unsigned DTR_CONTROL_ENABLE = 1;
constexpr unsigned DTR_CONTROL_HANDSHAKE = 2;
constexpr unsigned RTS_CONTROL_DISABLE = 0;
constexpr unsigned RTS_CONTROL_ENABLE = 1;
constexpr unsigned RTS_CONTROL_HANDSHAKE = 2;
constexpr unsigned RTS_CONTROL_TOGGLE = 3;

// Comm events
constexpr DWORD EV_RXCHAR = 0x0001;
constexpr DWORD EV_RXFLAG = 0x0002;
constexpr DWORD EV_TXEMPTY = 0x0004;
constexpr DWORD EV_CTS = 0x0008;
constexpr DWORD EV_DSR = 0x0010;
constexpr DWORD EV_RLSD = 0x0020;
constexpr DWORD EV_BREAK = 0x0040;
constexpr DWORD EV_ERR = 0x0080;
constexpr DWORD EV_RING = 0x0100;

// Line error flags
constexpr DWORD CE_RXOVER = 0x0001;
constexpr DWORD CE_OVERRUN = 0x0002;
constexpr DWORD CE_RXPARITY = 0x0004;
constexpr DWORD CE_FRAME = 0x0008;
constexpr DWORD CE_BREAK = 0x0010;
constexpr DWORD CE_TXFULL = 0x0100;
constexpr DWORD CE_PTO = 0x0200;
constexpr DWORD CE_IOE = 0x0400;
constexpr DWORD CE_MODE = 0x8000;

// Modem status bits
constexpr DWORD MS_CTS_ON = 0x0010;
constexpr DWORD MS_DSR_ON = 0x0020;
constexpr DWORD MS_RING_ON = 0x0040;
constexpr DWORD MS_RLSD_ON = 0x0080;

// Device control block: the settings of one serial port.
struct DCB {
    DWORD DCBlength = 28;
    DWORD BaudRate = 0;
    unsigned fBinary : 1 = 0;
    unsigned fParity : 1 = 0;
    unsigned fOutxCtsFlow : 1 = 0;
    unsigned fOutxDsrFlow : 1 = 0;
    unsigned fDtrControl : 2 = 0;
    unsigned fDsrSensitivity : 1 = 0;
    unsigned fTXContinueOnXoff : 1 = 0;
    unsigned fOutX : 1 = 0;
    unsigned fInX : 1 = 0;
    unsigned fErrorChar : 1 = 0;
    unsigned fNull : 1 = 0;
    unsigned fRtsControl : 2 = 0;
    unsigned fAbortOnError : 1 = 0;
    WORD XonLim = 0;
    WORD XoffLim = 0;
    BYTE ByteSize = 0;
    BYTE Parity = 0;
    BYTE StopBits = 0;
    char XonChar = 0;
    char XoffChar = 0;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
};

// Time-outs of reads and writes, in milliseconds. A write may take at most
// WriteTotalTimeoutMultiplier * count + WriteTotalTimeoutConstant; both 0 means no limit.
// ReadIntervalTimeout MAXDWORD with both read totals 0 makes a read return at once with what is
// queued, which is the only read mode this program uses.
struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout = 0;
    DWORD ReadTotalTimeoutMultiplier = 0;
    DWORD ReadTotalTimeoutConstant = 0;
    DWORD WriteTotalTimeoutMultiplier = 0;
    DWORD WriteTotalTimeoutConstant = 0;
};
