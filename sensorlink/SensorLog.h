#pragma once
// The per-sensor log for service work: one plain-text file per sensor serial number in the
// "Sensors" folder of the program's data folder. An entry is written when a sensor is connected or
// detached, when the program closes, and when the link sees a stalled answer. It carries a header
// line and either a given text or a hex dump of the last configuration-block frames read from and
// written to the sensor.
//
// Files are only ever appended to; a file that has grown past 1 MiB is started anew. The log is off
// unless the user switched it on ("WriteLogFile" = 0, toggled with Ctrl+Shift+L). Writing it never
// disturbs the caller: a failure only shows in the result. Only a regular file is written: a FIFO, a
// folder or a symbolic link in a log file's place is left alone and named once on standard error.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "sensorlink/SensorRecord.h"

class CProfile;
class CTalvik_Send;

// What the frame's panes show, for the end of a block dump.
struct SensorLogPanes {
    bool bCheckChannelA = false;  // channel check boxes of the measurement settings
    bool bCheckChannelB = false;
    bool bDisplayAVisible = false;  // channel display forms A and B
    bool bDisplayBVisible = false;
};

class CSensorLog {
public:
    static constexpr int LOG_ON = 0;
    static constexpr int LOG_OFF = 1;
    static constexpr std::uintmax_t MAX_FILE_SIZE = 1024 * 1024;

    CSensorLog();

    // The switch as stored: "WriteLogFile" in section "Language", 0 = log written, default 1.
    void LoadSwitch(const CProfile& profile);
    int GetSwitch() const { return m_nSwitch; }
    void SetSwitch(int value) { m_nSwitch = value; }
    bool IsOn() const { return m_nSwitch == LOG_ON; }
    // The shortcut's toggle: 0 becomes 1, any other value 0. Returns the text to show the user.
    std::string ToggleSwitch();

    // Set by the frame's close handling just before the closing entries.
    void SetEndBannerPending() { m_bEndBannerPending = true; }
    // The stored application version equals this one.
    void SetVersionUnchanged(bool unchanged) { m_bVersionUnchanged = unchanged; }
    // The report of the machine's set-up that opens every new file.
    void SetSystemInformation(std::string text) { m_strSystemInformation = std::move(text); }
    // Tests fix the time of the header line.
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

    // Writes one entry into the sensor's file (a sensor without a serial number into the file of the
    // last one seen, or of serial number 1 before any). Without a title the header reads "Sensor Verbunden";
    // without a body the block dump of protocol follows. False when the log is off or the entry
    // could not be written.
    bool WriteSensorLog(const SENSORRECORD& sensor, const CTalvik_Send& protocol,
                        const std::optional<std::string>& title, const std::optional<std::string>& body,
                        const SensorLogPanes& panes);

    static std::filesystem::path Folder();
    // The file of a serial number.
    static std::filesystem::path FilePath(std::uint32_t serialNumber);

    // The parts of an entry.
    static std::string HeaderLine(std::uint32_t serialNumber, std::string_view title, std::time_t now);
    static std::string BlockDump(const CTalvik_Send& protocol, const SensorLogPanes& panes);
    static std::string GermanDateText(std::time_t t);
    static std::string GermanTimeText(std::time_t t);

private:
    // Separator and banners for a file that is empty or not; clears the flags it uses.
    std::string Prefix(bool fileEmpty);

    int m_nSwitch = LOG_OFF;
    std::set<std::string> m_failedFiles;  // named once
    bool m_bStartBannerPending = true;
    bool m_bEndBannerPending = false;
    bool m_bVersionUnchanged = true;
    bool m_bSystemTextPending = true;
    // A record without a serial number (already cleared when a sensor is detached) writes into the
    // file of the last sensor that had one, so its detach entry stands beside its connect entry.
    std::uint32_t m_nLastSerialNumber = 1;
    std::string m_strSystemInformation;
    std::function<std::time_t()> m_clock;
};
