// A simulated Ethernet interface module on the loopback network: test equipment for the program's
// module code, and a stand-in for users without the hardware.
//
// It listens on two TCP ports of one address. The set-up port speaks the module's set-up menu: a
// banner on connection, the main menu after a carriage return, the prompts of a section one after
// another, "Parameters stored" after "9" (then it reboots: both ports are closed for a while and the
// stored settings take effect) and "exiting without save !" after "8". The data port carries the
// serial channel: what a client sends goes to a simulated sensor over a pseudo-terminal set to the
// module's channel baud rate, and what the sensor sends goes back to the client. A sensor that runs
// at another rate than the channel stays silent, as behind a real module.
//
// Faults on request: a module that never sends its banner, banners the program must refuse, a
// reboot after which the module never returns, and a set-up port that refuses connections; and
// modules that do not follow their menu: one that stalls in a section and then shows its menu as if
// nothing happened, one that says "Parameters stored" unasked, one that answers everything with it,
// one that stores and never restarts, one that comes back from its restart with a firmware the
// program refuses, one that leaves without storing when told to store, one that answers with stray
// bytes, and one whose menu stops half-way.
//
// Everything runs on one thread of its own; the public calls are thread-safe.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sensorsim {
class CSensorSim;
}

namespace modulesim {

enum class Fault {
    None,
    SilentAfterConnect,  // accepts the set-up connection and never sends anything
    ShortBanner,         // a first block of 99 bytes
    WrongVersion,        // a software version the program does not accept
    NoModuleName,        // a banner without the module's name
    RebootNeverReturns,  // after a store both ports stay closed
    Refuse,              // the set-up port refuses every connection
    DropInSection,       // the set-up session ends when a section is asked for
    StallInSection,      // silent after the second prompt of section 0, then the main menu (stallMs)
    UnaskedStore,        // "Parameters stored" unasked after every menu (unaskedMs); "9" shows the menu
    StoredToEverything,  // every input answered with "Parameters stored ? ", never a prompt or menu
    NeverRestarts,       // confirms the store and keeps the session: it never goes away
    NewFirmware,         // stores, restarts, and comes back with a version the program refuses
    ExitsWithoutSave,    // "9" answered with "exiting without save !", nothing stored
    Garbage,             // after the banner, every input answered with stray bytes
    PartialMenu,         // the main menu stops half-way, before its question
    HeldStore,           // "9" is answered only once the fault is taken away (then stored as usual)
};

struct ModuleOptions {
    std::string address = "127.0.0.1";
    int setupPort = 9999;  // 0: a free port
    int dataPort = 10001;  // 0: a free port
    int channelBaud = 115200;
    bool sensor = true;       // a simulated sensor on the serial channel
    int sensorBaud = 115200;  // its own rate
    int rebootMs = 3000;      // how long a reboot keeps the ports closed
    int idleMs = 30000;       // a set-up session without input for this long is closed
    int stallMs = 6000;       // StallInSection: how long the section stays silent
    int unaskedMs = 150;      // UnaskedStore: after each menu
    Fault fault = Fault::None;
};

class CModuleSim {
public:
    explicit CModuleSim(ModuleOptions options = {});
    ~CModuleSim();
    CModuleSim(const CModuleSim&) = delete;
    CModuleSim& operator=(const CModuleSim&) = delete;

    bool Start(std::string* error = nullptr);
    void Stop();

    std::string Address() const { return m_options.address; }
    int SetupPort() const;
    int DataPort() const;
    // "ADDRESS:PORT" of the data port: what declares the module's channel as a port of the program.
    std::string DataTarget() const;

    void SetFault(Fault fault);
    void SetRebootMs(int ms);
    // Sends text on the set-up connection now, unasked (false without one).
    bool SendUnasked(const std::string& text);

    // --- what the module saw and holds
    // The bytes each set-up connection sent, one entry per connection in order.
    std::vector<std::string> SetupTranscripts() const;
    int SetupConnections() const;
    int Reboots() const;
    bool Rebooting() const;
    // The stored settings, by name ("channel.baud", "security.community", ...).
    std::map<std::string, std::string> Settings() const;
    std::string Setting(const std::string& name) const;
    // Bytes the data port's clients have sent and how many connections it took.
    std::string DataReceived() const;
    int DataConnections() const;
    // The simulated sensor behind the channel (null without one).
    sensorsim::CSensorSim* Sensor() { return m_sensor.get(); }

private:
    struct Session;
    void Run();
    void Wake();
    // The ports listen while the module is there (the set-up port unless it refuses).
    void UpdateListeningLocked();
    void CloseListenersLocked();
    void OpenUartLocked();
    void AcceptSetupLocked();
    void AcceptDataLocked();
    void ServeSetupLocked(long long now);
    void HandleSetupInputLocked(const std::string& bytes, long long now);
    void SendMenuLocked();
    void SendPromptLocked();
    // Sends text once delayMs have passed, unless the session has ended by then.
    void SendLaterLocked(const std::string& text, int delayMs);
    // The delayed texts that are due; the time until the next one (or fallback).
    int SendDueLocked(long long now, int fallback);
    // Answers input the way a module that does not follow its menu does; true when it did.
    bool HandleFaultInputLocked();
    void EndSessionLocked();
    void BeginRebootLocked(long long now);
    // Stores the session's settings, confirms it and restarts (or, never restarting, stays).
    void StoreLocked(long long now);
    void PumpDataLocked();
    bool SendToSetupLocked(const std::string& text);

    ModuleOptions m_options;
    mutable std::mutex m_mutex;
    std::thread m_thread;
    bool m_stop = false;
    int m_wakeFd = -1;
    int m_setupListen = -1;
    int m_dataListen = -1;
    int m_setupHold = -1;  // holds the set-up port while it does not listen
    int m_dataHold = -1;
    int m_setupClient = -1;
    int m_dataClient = -1;
    int m_uart = -1;
    int m_setupPort = 0;
    int m_dataPort = 0;
    std::unique_ptr<Session> m_session;
    long long m_rebootEnds = -1;
    bool m_rebooting = false;
    int m_reboots = 0;
    int m_setupConnections = 0;
    int m_dataConnections = 0;
    std::vector<std::string> m_transcripts;
    std::map<std::string, std::string> m_settings;
    std::string m_dataReceived;
    std::unique_ptr<sensorsim::CSensorSim> m_sensor;
    std::string m_uartPath;
    int m_uartBaud = 0;
};

const char* FaultName(Fault fault);
// "silent", "short-banner", "wrong-version", "no-name", "no-return", "refuse", "drop", "stall",
// "unasked-store", "stored-echo", "no-restart", "new-firmware", "no-save", "garbage", "partial",
// "held-store"; false when unknown.
bool ParseFault(const std::string& name, Fault* fault);

}  // namespace modulesim
