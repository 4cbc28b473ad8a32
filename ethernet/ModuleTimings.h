#pragma once
// The times and the port the Ethernet interface module code works with, in one place. The program
// uses the values below; tests shorten them (and point the set-up port at a simulated module) so
// that whole dialogues run in a fraction of a second.

#include <cstdint>

struct ModuleTimings {
    std::uint16_t setupPort = 9999;  // the module's set-up menu
    // Connects: the search's (one answer per host), and every other.
    int scanConnectMs = 1000;
    int connectMs = 3000;
    // One receive of the set-up dialogue; a module silent for this long has failed.
    int receiveMs = 5000;
    // Overall limits, however the peer paces its bytes: the banner check of one connection, one
    // operation of the set-up dialogue (the time the user takes to answer a question not counted),
    // and the wait for a module's reboot.
    int bannerMs = 10000;
    int operationMs = 60000;
    int rebootWaitMs = 40000;
    int echoMs = 50;               // one echo request
    int echoGapMs = 777;           // between the echoes of an echo test
    int failedConnectMs = 978;     // after a failed connect of a set-up operation
    int menuKeyMs = 100;           // after a menu key, before its prompts are read
    int bracketPromptMs = 3;       // before each answer of the expert section
    int answerMs = 1;              // after each answer
    int rebootAttempts = 100;      // connects of the reboot wait
    int rebootRetryMs = 333;       // between them
    int baudConnectAttempts = 10;  // connects of a baud-rate write
    int baudRetryMs = 333;
    int baudSettleMs = 100;        // after a baud-rate write without the reboot wait
    int storeCloseMs = 3000;       // after a store's confirmation, for the module to end the connection
    int warningRetryMs = 1554;     // before a baud-rate read tries again after the warning
    int setDefaultsLeadMs = 2000;  // before a default set-up starts
    int commandMs = 10000;         // the address command's run
    int endOfSearchMs = 1250;      // the dialog's status line after a step has ended
};

// The values in use, program-wide. Changed only while no module operation runs.
ModuleTimings& EthernetModuleTimings();
