// The process-wide list of detected ports. The port manager resolves every port name through it:
// a user-visible name becomes the canonical name and the open path, the list says which port class
// to create, fills port combo boxes, and marks ports present or absent as devices come and go.
//
// A record is entered under every form callers name it by (canonical name, open name, short port
// name with and without ":", friendly name, interface path, and their lower-cased forms); a name
// found only through its lower-cased first token becomes a key of its own. Records are kept in COM
// number order and never removed while the process runs.
//
// Every access holds the list's one lock: the UI thread and the device-change handling use the list
// at the same time, and a look-up may add a key.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ports/PortDetailsEx.h"

// The records of a detail list, in list order.
using CPortDetailArray = std::vector<std::unique_ptr<CPortDetailsEx>>;

class CPortDetailList {
public:
    // Takes the record. A record whose name is known already only marks the known one present,
    // unless it comes with another open name: then the known one is retired as below.
    // A device node or port name belongs to one record at a time: a record that had the new
    // record's open name or port name (the node or the name now belongs to another device) is
    // retired: its keys and open name are dropped and it is marked absent.
    void Add(std::unique_ptr<CPortDetailsEx> record);

    bool Contains(const std::string& name);
    // A copy of the record that name resolves to.
    std::optional<CPortDetailsEx> FindRecord(const std::string& name);
    // The record's name (or open name, creator), or the name itself (or the plain port's creator)
    // when no record has it.
    std::string GetCanonicalName(const std::string& name);
    std::string GetOpenName(const std::string& name);
    PortCreator GetCreator(const std::string& name);
    bool SetPresent(const std::string& name, bool present);
    // Both names resolve to the same record; two names that no record has count as the same port.
    bool IsSamePort(const std::string& a, const std::string& b);
    // The name of the record at index when it exists, is present and is not hidden; else "".
    std::string GetNameAt(int index);
    // Copies of all records, in list order.
    std::vector<CPortDetailsEx> Snapshot() const;
    // The text a combo box fill selects first (empty: the first entry).
    std::string GetSelectionText() const;
    void RemoveAll();

private:
    CPortDetailsEx* FindLocked(const std::string& name);
    void RetireLocked(CPortDetailsEx* record);

    mutable std::mutex m_mutex;
    CPortDetailArray m_records;
    std::unordered_map<std::string, CPortDetailsEx*> m_index;
    std::string m_strSelection;
};

// The detected-port list, filled by enumeration.
CPortDetailList& DetectedPortList();
// A second list that nothing fills.
CPortDetailList& UnfilledPortList();
