// The port manager the application creates, with two services for dialogs: filling a combo box
// with the detected ports, and the text of the configured baud rate.
#pragma once

#include <string>

#include "ports/PortMan.h"

class CComboBox;

class CPortManGui : public CPortMan {
public:
    using CPortMan::CPortMan;

    // Enumerates the ports, lists the present ones, and selects the one that nameToSelect resolves
    // to (no selection when it is not listed).
    static void FillPortCombo(CComboBox* combo, const std::string& nameToSelect, bool reset);
    // "115.2k" for 115200, "230.4k" for 230400, ...; the decimal rate for a rate without a name.
    std::string GetBaudrateText() const;

private:
    static void FillComboFromList(CComboBox* combo, bool reset);
};
