#pragma once
// Drives the status bar's clock panes of the main window: a refresh pass every second and one
// shortly after a language change. The time source can be replaced (tests run in virtual time).

#include <cstdint>
#include <functional>

#include "app/StatusClock.h"
#include "platform/MsgWnd.h"

class CStatusBar;

class CFrameClock : public CMsgWnd {
public:
    using TimeSource = std::function<std::int64_t()>;
    static constexpr UINT_PTR TIMER_REFRESH = 1;
    static constexpr UINT_PTR TIMER_LANGUAGE = 2;
    static constexpr UINT REFRESH_MS = 1000;
    static constexpr UINT LANGUAGE_MS = 100;

    // languageOffset is asked on every pass.
    CFrameClock(CStatusBar& bar, std::function<int()> languageOffset, TimeSource now = {});
    ~CFrameClock() override;

    // Shows the initial texts and starts the passes.
    void Start();
    void Refresh();
    void OnLanguageChange();
    CStatusClock& Clock() { return m_clock; }

    void OnTimer(UINT_PTR nIDEvent) override;

private:
    CStatusBar& m_bar;
    std::function<int()> m_languageOffset;
    TimeSource m_now;
    CStatusClock m_clock;
};
