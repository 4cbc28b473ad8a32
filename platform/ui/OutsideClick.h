// Watches the program's mouse presses for a pop-up that closes when the user clicks anywhere else:
// a press outside the pop-up and outside its owner window sends the message to the owner.
#pragma once

#include <memory>

#include "platform/WinTypes.h"

class CWnd;
class COutsideClickFilter;

class COutsideClickWatch {
public:
    COutsideClickWatch();
    ~COutsideClickWatch();
    COutsideClickWatch(const COutsideClickWatch&) = delete;
    COutsideClickWatch& operator=(const COutsideClickWatch&) = delete;

    // Until Stop or destruction; the message is posted to owner.
    void Start(CWnd& popup, CWnd& owner, UINT message);
    void Stop();

private:
    std::unique_ptr<COutsideClickFilter> m_filter;
};
