// The receive thread of a port manager. It lives as long as the manager, sleeps until the current
// port asks it to run that port's receive loop, runs the loop until it ends, and sleeps again.
// Everything a port delivers (received bytes, events) is called on this thread.
#pragma once

#include <mutex>
#include <thread>

#include "platform/Sync.h"
#include "ports/EventPair.h"

class CPort;

class CThreadMan {
public:
    CThreadMan();
    ~CThreadMan();
    CThreadMan(const CThreadMan&) = delete;
    CThreadMan& operator=(const CThreadMan&) = delete;

    // The port whose receive loop the worker runs; null before that port is deleted.
    void SetPort(CPort* port);

    // Asks the worker to run the port's loop and waits until it took the request. False without a
    // port, without a worker, or when the worker did not answer within a few seconds.
    bool TriggerReceive();

    bool StartWorker();
    // Ends the worker; a running loop must have been stopped first (closing the port does that).
    void StopWorker();

private:
    void ThreadProc();
    DWORD WaitLoop();

    CEvent m_stopEvent{true, false};
    CEventPair m_run;
    std::mutex m_portMutex;
    CPort* m_pPort = nullptr;
    std::thread m_worker;
};
