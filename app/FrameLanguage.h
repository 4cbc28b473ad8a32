#pragma once
// What the frame's switch of the UI language asks of the windows it re-texts. The windows that
// own those texts implement the interfaces and register with the frame; until then the frame leaves
// them out. UI thread only.

// The texts of the windows of the displays: the channel forms' buttons and the live chart's texts
// (its context menu, dialogs, axis titles and curve names).
class IFrameRetexting {
public:
    virtual ~IFrameRetexting() = default;
    // False when a text is missing from the string table or a form is not there yet.
    virtual bool SetChannelFormButtonTexts() = 0;
    virtual void SetChartContextMenuTexts() = 0;
};

// A mode pane that re-reads its texts in the current language.
class IPaneLanguage {
public:
    virtual ~IPaneLanguage() = default;
    virtual void UpdateLanguage() = 0;
};
