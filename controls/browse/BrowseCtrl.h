// A path field: an edit with a small self-drawn button beside it that opens the folder or file
// chooser and puts the chosen path into the edit. Changes of the edit's text go to the measurement
// page that the owner ID names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Edit.h"
#include "platform/wnd/Wnd.h"

// Browse styles.
constexpr DWORD BC_BTN_LEFT = 0x0001;         // button left of the edit
constexpr DWORD BC_BTN_ICON = 0x0002;         // a glyph instead of the caption
constexpr DWORD BC_BTN_FLAT = 0x0004;         // flat look with hover frame
constexpr DWORD BC_ICO_ARROWFOLDER = 0x0008;  // open folder with a curved arrow
constexpr DWORD BC_ICO_FOLDER = 0x0010;       // folder
constexpr DWORD BC_ICO_EXPLORER = 0x0020;     // folder with a magnifying glass
constexpr DWORD BC_CTL_ALLOWEDIT = 0x0040;    // the edit is editable
constexpr DWORD BC_CTL_FOLDERSONLY = 0x0080;  // folder chooser instead of file chooser

// File chooser flags the control reads.
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD BIF_RETURNONLYFSDIRS = 0x0001;

class CBrowseCtrl : public CWnd {
public:
    static constexpr UINT kEditId = 12345;
    static constexpr UINT kToolId = 12346;

    CBrowseCtrl();
    ~CBrowseCtrl() override;

    BOOL Create(const CRect& rect, CWnd* parent, UINT id, DWORD style, UINT ownerId);

    void SetBrowseStyle(DWORD style);
    DWORD GetBrowseStyle() const { return m_style; }
    void SetTooltipText(std::string_view text) { m_tooltip = std::string(text); }
    void SetOwnerId(UINT id) { m_ownerId = id; }
    UINT GetOwnerId() const { return m_ownerId; }
    void SetFilter(std::string_view filter) { m_filter = std::string(filter); }
    void SetDialogCaption(std::string_view caption) { m_dialogCaption = std::string(caption); }
    void SetFolderPrompt(std::string_view prompt) { m_folderPrompt = std::string(prompt); }
    void SetFolderFlags(UINT flags) { m_folderFlags = flags; }
    UINT GetFolderFlags() const { return m_folderFlags; }
    void SetOpenDialog(BOOL open) { m_openDialog = open; }
    void SetFileFlags(DWORD flags) { m_fileFlags = flags; }

    void SetPathName(const char* path);
    std::string GetPathName() const;
    // Every path of the last choice (one for a folder), or the path last set.
    const std::vector<std::string>& GetPathNames() const { return m_paths; }
    bool IsTextChanged() const;
    // IDOK chosen, IDCANCEL cancelled or a chooser already open.
    int DoBrowse();
    void BrowseAndNotify();
    BOOL EnableWindow(BOOL enable);

    CEdit& GetEdit() { return m_edit; }
    CRect GetButtonRect() const { return m_buttonRect; }
    CRect GetContentRect() const { return m_contentRect; }
    CRect GetEditRect() const { return m_editRect; }
    bool IsPressed() const { return m_pressed; }
    bool IsHovering() const { return m_hover; }

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeatCount, UINT flags) override;
    void OnSetFocus(CWnd* oldWnd) override;
    std::string OnToolTipText(CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    class PathEdit : public CEdit {
    public:
        explicit PathEdit(CBrowseCtrl* owner) : m_owner(owner) {}
        bool m_selected = false;

    protected:
        void OnSetFocus() override;
        void OnKillFocus() override;
        void OnReturnKey() override { m_owner->BrowseAndNotify(); }

    private:
        CBrowseCtrl* m_owner;
    };

    BOOL CreateChildren();
    BOOL CreateEdit();
    void LayoutParts(BOOL moveEdit);
    void DrawButtonFrame(CDC& dc);
    void DrawContent(CDC& dc, const CRect& rect);
    int BrowseForFolder();
    int BrowseForFiles();
    void TakeChosen(std::vector<std::string> paths);
    void ForwardEditChange();
    void SetHover(bool hover, bool pressed);

    UINT m_ownerId = 0;
    CRect m_buttonRect;
    CRect m_contentRect;
    CRect m_editRect;
    PathEdit m_edit{this};
    DWORD m_style = BC_BTN_ICON | BC_ICO_ARROWFOLDER;
    bool m_pressed = false;
    bool m_hover = false;
    std::string m_tooltip = "Browse";
    std::string m_caption;
    bool m_busy = false;
    std::string m_dialogCaption;
    std::string m_folderPrompt = "Please select a folder from the list:";
    BOOL m_openDialog = TRUE;
    DWORD m_fileFlags = 0x882202;
    UINT m_folderFlags = BIF_RETURNONLYFSDIRS;
    std::string m_defaultExtension;
    std::string m_filter = "All Files (*.*)|*.*||";
    std::vector<std::string> m_paths;
    bool m_editChanged = false;
    std::string m_editText;
};
