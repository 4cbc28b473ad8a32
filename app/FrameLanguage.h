#pragma once
// What the frame's switch of the UI language asks of the windows it re-texts. The windows that
// own those texts implement the interfaces and register with the frame; until then the frame leaves
// them out. UI thread only.

// The texts of the channel forms' buttons, the main menu, the navigation tree and the live chart's
// context menu.
class IFrameRetexting {
public:
    virtual ~IFrameRetexting() = default;
    // Each returns false when one of its texts is missing from the string table.
    virtual bool SetChannelFormButtonTexts() = 0;
    virtual bool SetMenuTexts(bool initial) = 0;
    virtual bool RebuildNavTree() = 0;
    virtual void SetChartContextMenuTexts() = 0;
};

// A mode pane that re-reads its texts in the current language.
class IPaneLanguage {
public:
    virtual ~IPaneLanguage() = default;
    virtual void UpdateLanguage() = 0;
};
