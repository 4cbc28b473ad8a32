/*
 * Assembles per-sensor text entries and appends them to disk: WriteSensorLog picks the file by
 * serial number, then joins Prefix, HeaderLine, and either the caller's body or BlockDump's
 * rendering of each block's last read and write trace. The pending flags and the last serial
 * number persist between calls, and Prefix clears each flag after emitting its text. Header times
 * come from m_clock.
 */
#include "sensorlink/SensorLog.h"

#include <cstdio>
#include <system_error>

#include "platform/Folders.h"
#include "platform/Profile.h"
#include "platform/RegularFile.h"
#include "sensorlink/Talvik_Send.h"

namespace {

constexpr const char* kStartBanner =
    "#############################################################################\n\n"
    "\t*****************************\n"
    "\t* Anwendung wurde gestartet *\n"
    "\t*****************************\n\n";
constexpr const char* kEndBanner =
    "\n\t*****************************\n"
    "\t* Anwendung wurde beendet   *\n"
    "\t*****************************\n\n";

// Never shortens: a longer text comes back whole and shifts every later column right.
std::string PadWithBlanks(std::string text, std::size_t length) {
    if (text.size() < length) text.resize(length, ' ');
    return text;
}

// One cell "%2x|" per byte, so that byte n stands under cell n of the ruler.
std::string DumpBytes(std::string_view bytes) {
    std::string out;
    char cell[8];
    // %2x pads with a space, so 0x0A gives " a|"; each byte takes three characters.
    for (unsigned char b : bytes) {
        std::snprintf(cell, sizeof cell, "%2x|", b);
        out += cell;
    }
    return out;
}

std::string ByteRuler() {
    std::string ruler;
    char cell[8];
    for (int i = 0; i < 40; ++i) {
        std::snprintf(cell, sizeof cell, "%2d|", i % 10);
        ruler += cell;
    }
    return ruler;
}

std::string BlockLine(const char* kind, int result, const std::string& name, const std::string& trace,
                      std::string_view emptyTrace) {
    // 20 plus 30 columns match the 50-column "Byte-Index" label in BlockDump, so byte cells sit
    // under the ruler unless a part overflows its width.
    std::string line = PadWithBlanks(std::string(kind) + std::to_string(result), 20);
    line += PadWithBlanks(name, 30);
    // A trace equal to the caller's placeholder is written as "leer" rather than dumped as bytes.
    line += trace == emptyTrace ? std::string("leer") : DumpBytes(trace);
    line += '\n';
    return line;
}

const char* Mark(bool on) {
    return on ? "X" : " ";
}

std::optional<std::tm> LocalTime(std::time_t t) {
    // std::localtime may return null and otherwise points at shared static storage, so the result
    // is copied at once.
    const std::tm* tm = std::localtime(&t);
    if (tm == nullptr) return std::nullopt;
    return *tm;
}

}  // namespace

CSensorLog::CSensorLog() : m_clock([] { return std::time(nullptr); }) {}

void CSensorLog::LoadSwitch(const CProfile& profile) {
    m_nSwitch = profile.GetInt("Language", "WriteLogFile", LOG_OFF);
}

std::string CSensorLog::ToggleSwitch() {
    // Any value but LOG_ON, such as 7, turns the log on.
    m_nSwitch = m_nSwitch == LOG_ON ? LOG_OFF : LOG_ON;
    return IsOn() ? "Log active" : "Log inactive";
}

std::filesystem::path CSensorLog::Folder() {
    return plat::AppDataDir() / "Sensors";
}

std::filesystem::path CSensorLog::FilePath(std::uint32_t serialNumber) {
    return Folder() / (std::to_string(serialNumber) + ".txt");
}

std::string CSensorLog::GermanDateText(std::time_t t) {
    const auto tm = LocalTime(t);
    const int year = tm ? tm->tm_year + 1900 : 0;
    // A failed conversion or a year outside 1970 to 3000 yields the error text; tm_year 124 gives
    // 2024 and passes.
    if (!tm || year < 1970 || year > 3000) return "F:DATE234";
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", tm->tm_mday, tm->tm_mon + 1, year);
    return text;
}

std::string CSensorLog::GermanTimeText(std::time_t t) {
    const auto tm = LocalTime(t);
    if (!tm) return "F:TIME654";
    char text[32];
    std::snprintf(text, sizeof text, " %02d:%02d:%02d  Uhr", tm->tm_hour, tm->tm_min, tm->tm_sec);
    return text;
}

std::string CSensorLog::HeaderLine(std::uint32_t serialNumber, std::string_view title, std::time_t now) {
    std::string line = "TRQ-K Version: 1.06  " + GermanDateText(now) + " " + GermanTimeText(now);
    line += "   Stator Serien Nr.: " + std::to_string(serialNumber);
    line += "   \"" + std::string(title) + "\"\n";
    line += std::string(69, '-') + "\n";
    return line;
}

std::string CSensorLog::BlockDump(const CTalvik_Send& protocol, const SensorLogPanes& panes) {
    std::string dump = PadWithBlanks("Byte-Index", 50) + ByteRuler() + "\n";
    // A READ line and then a WRITE line for each block, in block order.
    for (int i = 0; i < CTalvik_Send::BLOCK_COUNT; ++i) {
        const TalSendBlockEntry& e = protocol.GetBlockEntry(static_cast<CTalvik_Send::BlockEntry>(i));
        dump += BlockLine("READ  CHECK ", e.nReadResult, e.strName, e.strReadTrace, "leer READ");
        dump += BlockLine("WRITE CHECK ", e.nWriteResult, e.strName, e.strWriteTrace, "leer WRITE");
    }
    dump += std::string("   Checkbox:\n---------\n\t\tKanal A: ") + Mark(panes.bCheckChannelA) +
            "\n\t\tKanal B: " + Mark(panes.bCheckChannelB) + "\n";
    dump += std::string("Messanzeige:\n---------\n\t\tKanal A: ") + Mark(panes.bDisplayAVisible) +
            "\n\t\tKanal B: " + Mark(panes.bDisplayBVisible) + "\n";
    return dump;
}

std::string CSensorLog::Prefix(bool fileEmpty) {
    std::string prefix;
    // An empty file gets the system report but leaves m_bSystemTextPending set, so an existing
    // file of a changed version still gets the report once later.
    if (fileEmpty) {
        prefix = m_strSystemInformation;
    } else if (m_bVersionUnchanged) {
        prefix = "\n\n";
    } else if (m_bSystemTextPending) {
        prefix = "\n\n" + m_strSystemInformation;
        m_bSystemTextPending = false;
    }
    // Banners are added whatever the file state, each only once per pending flag.
    if (m_bStartBannerPending) {
        prefix += kStartBanner;
        m_bStartBannerPending = false;
    }
    if (m_bEndBannerPending) {
        prefix += kEndBanner;
        m_bEndBannerPending = false;
    }
    return prefix;
}

bool CSensorLog::WriteSensorLog(const SENSORRECORD& sensor, const CTalvik_Send& protocol,
                                const std::optional<std::string>& title,
                                const std::optional<std::string>& body, const SensorLogPanes& panes) {
    if (!IsOn()) return false;
    // Serial 0 means none, so the entry goes to the last file used, or to serial 1 before any.
    if (sensor.sStatorHeader.nSerialNumber != 0) m_nLastSerialNumber = sensor.sStatorHeader.nSerialNumber;
    const std::uint32_t serial = m_nLastSerialNumber;
    std::error_code ec;
    // The error_code overload reports failure instead of throwing.
    std::filesystem::create_directories(Folder(), ec);
    if (ec) return false;
    const std::filesystem::path path = FilePath(serial);

    // Appended only to a regular file, reached through no symbolic link: a FIFO would hold the
    // program until some other program read it.
    plat::RegularFile file = plat::OpenRegularFile(path, plat::FileOpenMode::Append);
    // A file past MAX_FILE_SIZE is removed and reopened empty, so this entry starts it with the
    // system report.
    if (file && file.size > MAX_FILE_SIZE) {
        file.fd.Reset();
        if (!std::filesystem::remove(path, ec)) return false;
        file = plat::OpenRegularFile(path, plat::FileOpenMode::Append);
    }
    if (!file) {
        // insert returns false for a path already stored, so each path is warned about only once.
        if (!m_failedFiles.insert(path.string()).second) return false;
        plat::Warn("the sensor log " + path.string() + " cannot be written (" + file.Failure() + ")");
        return false;
    }

    std::string entry = Prefix(file.size == 0);
    entry += HeaderLine(serial, title.value_or("Sensor Verbunden"), m_clock());
    entry += body ? *body : BlockDump(protocol, panes);
    // Close runs even after a failed write; the result is true only when both succeed.
    const bool written = plat::WriteAll(file.fd, entry);
    return file.fd.Close() && written;
}
