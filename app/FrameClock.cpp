/*
 * Feeds the status bar's weekday, date and time panes from a CStatusClock. Each pass reads the
 * time source and the language offset, and only the panes for which the pass yields a text are
 * rewritten. A language change tells the clock, then runs a delayed double pass from a one-shot
 * timer.
 */
#include "app/FrameClock.h"

#include <chrono>

#include "app/FrameIds.h"
#include "platform/ui/StatusBar.h"

namespace {

std::int64_t SystemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

CFrameClock::CFrameClock(CStatusBar& bar, std::function<int()> languageOffset, TimeSource now)
    : m_bar(bar),
      m_languageOffset(std::move(languageOffset)),
      m_now(now ? std::move(now) : TimeSource(&SystemNow)),
      m_clock(m_now()) {}

CFrameClock::~CFrameClock() {
    ReleaseHandle();
}

void CFrameClock::Start() {
    m_bar.SetPaneText(m_bar.CommandToIndex(frameid::TIMER_STATUS_WEEKDAY), CStatusClock::kInitialWeekday);
    m_bar.SetPaneText(m_bar.CommandToIndex(frameid::TIMER_STATUS_DATE), CStatusClock::kInitialDate);
    m_bar.SetPaneText(m_bar.CommandToIndex(frameid::TIMER_STATUS_TIME), CStatusClock::kInitialTime);
    SetTimer(TIMER_REFRESH, REFRESH_MS);
}

void CFrameClock::Refresh() {
    const CStatusClock::Pass pass = m_clock.Refresh(m_now(), m_languageOffset());
    if (pass.weekday) m_bar.SetPaneText(m_bar.CommandToIndex(frameid::TIMER_STATUS_WEEKDAY), *pass.weekday);
    if (pass.date) m_bar.SetPaneText(m_bar.CommandToIndex(frameid::TIMER_STATUS_DATE), *pass.date);
    if (pass.time) m_bar.SetPaneText(m_bar.CommandToIndex(frameid::TIMER_STATUS_TIME), *pass.time);
}

void CFrameClock::OnLanguageChange() {
    m_clock.OnLanguageChange();
    SetTimer(TIMER_LANGUAGE, LANGUAGE_MS);
}

void CFrameClock::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == TIMER_LANGUAGE) {
        // Killed first so the language timer fires once per change; timer ids other than the two
        // here are ignored.
        KillTimer(TIMER_LANGUAGE);
        // The date in the new language, then the weekday one pass later.
        Refresh();
        Refresh();
        return;
    }
    if (nIDEvent == TIMER_REFRESH) Refresh();
}
