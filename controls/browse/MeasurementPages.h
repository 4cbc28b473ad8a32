// What the browse control needs of the measurement pages: the page functions that take the changes
// of its path field, chosen by the control's owner ID. The measurement subsystem registers its pages.
#pragma once

#include "platform/WinTypes.h"

class CEdit;

enum BrowseOwnerId : UINT {
    kBrowseNone = 0,
    kMwTargetDirectory = 180,     // documentation page: target directory of measured values
    kDmTargetDirectory = 181,     // documentation page: target directory of diagrams
    kIoNioTargetDirectory = 220,  // documentation page: target directory of IO/NIO results
    kStartAddProg = 311,          // measurement settings: program started with a measurement
    kStopAddProg = 312,           // measurement settings: program started when it stops
};

class IMeasurementPages {
public:
    virtual ~IMeasurementPages() = default;
    virtual void OnChangeMwTargetDirectory(CEdit* edit) = 0;
    virtual void OnChangeDmTargetDirectory(CEdit* edit) = 0;
    virtual void OnChangeIoNioTargetDirectory(CEdit* edit) = 0;
    virtual void OnChangeStartAddProg(CEdit* edit) = 0;
    virtual void OnChangeStopAddProg(CEdit* edit) = 0;
};

// The pages in use (nullptr: none yet). The caller keeps ownership.
void SetMeasurementPages(IMeasurementPages* pages);
IMeasurementPages* GetMeasurementPages();
// The page of the three target folders, when a page of its own takes them (else the pages above).
void SetDocumentationPages(IMeasurementPages* pages);
IMeasurementPages* GetDocumentationPages();
