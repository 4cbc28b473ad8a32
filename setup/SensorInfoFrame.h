#pragma once
// What the sensor information page needs of the main frame: the language, the link, the channel
// displays' records and formatting, the measuring pane's stop and the frame's timer that writes the
// rotor serial numbers. The program implements it.

#include <string>

#include "platform/gdi/Rect.h"

class ISensorInfoLink;

class ISensorInfoFrame {
public:
    virtual ~ISensorInfoFrame() = default;

    // 0 German, 1000 English, 2000 French.
    virtual int GetLanguageOffset() const = 0;
    // Set until the frame has finished its set-up after the start.
    virtual bool IsStartUpPending() const = 0;
    virtual ISensorInfoLink& Link() = 0;
    // Whether a language switch came while the page was hidden; asking clears it.
    virtual bool TakeTextsPending() = 0;
    // A running measurement is stopped (the measuring pane's Stop).
    virtual void StopMeasurement() = 0;
    // The channel of display record 0 to 3 exists for the connected sensor.
    virtual bool IsChannelPresent(int record) const = 0;
    // An upper range value (a number text in the base unit of its quantity) formatted by channel
    // form 0 to 3: the value with its unit.
    virtual std::string FormatUpperRangeValue(int form, const std::string& valueText, char quantity) = 0;
    // Controls of channels the sensor does not have are hidden rather than shown disabled.
    virtual bool HideUnavailable() const = 0;
    // Arms the frame's serial-number write (timer 38, 1000 ms; each call starts it again).
    virtual void ArmSerialNumberWrite() = 0;
    // The least size of the view the page shows whole in (nothing while it is hidden): a smaller
    // view scrolls.
    virtual void SetViewNeed(CSize /*need*/) {}
};
