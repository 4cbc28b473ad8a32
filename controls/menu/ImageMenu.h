// A menu whose items below the menu bar are owner-drawn: each carries a record with its text and
// its 16 x 16 image from a table shared by all image menus, which also keeps a lightened, a shadow
// and a disabled variant of every image. The frame owns one, loaded from its menu template, attaches
// images to commands, and answers the menu messages with the static operations.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/menu/ImageMenuData.h"
#include "controls/menu/MenuTemplate.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/ImageList.h"
#include "platform/wnd/Menu.h"

// Environment code of the desktop the menus adapt to; here always 1 (a current desktop).
int DetectShellType();

class CImageMenu : public CMenu {
public:
    static constexpr int kImageSize = 16;
    static constexpr int kMargin = 7;                       // flat style, with image effects
    static constexpr int kImageBar = kImageSize + kMargin;  // 23
    static constexpr int kAccelGap = 16;                    // accelerator right edge from the item's right

    CImageMenu();
    ~CImageMenu() override;

    // Builds the owner-drawn tree from a template; FALSE (nothing changed) for an unknown ID.
    virtual BOOL LoadMenu(UINT resourceId);
    virtual BOOL LoadMenu(const MenuTemplate& menu);
    BOOL DestroyMenu() override;

    BOOL AppendOwnerDrawItem(std::string_view text, UINT flags, UINT_PTR idOrPopup, int image);
    // Text (nullptr: keep) and image (images nullptr: keep) of every item with the command ID.
    BOOL ModifyOwnerDrawItemA(const char* text, UINT id, const CImageList* images, int index);
    BOOL ModifyOwnerDrawItemW(const char* text, UINT id, const CImageList* images, int index);

    CImageMenu* FindItemById(UINT_PTR id, int& position);
    struct Visited {
        std::vector<const CImageMenu*> menus;
        std::vector<int> positions;
    };
    CImageMenu* FindNextItemById(UINT_PTR id, int& position, const Visited& visited);
    BOOL GetItemTextA(UINT item, std::string& text, UINT flags);
    CMenu* GetSubMenuAt(int position) const;

    void ResyncRecords();
    CImageMenuData* MakeOwnerDrawAt(int position, UINT flags, UINT_PTR id, std::string_view text);
    CImageMenuData* TakeUnusedRecord(UINT_PTR id);
    void MarkAllRecords(int mark);
    void DeleteUnmarkedRecords();
    void AlignAccelerators();
    int GetMenuBarOffset();
    void RestoreMenuBarItems();

    static BOOL IsOwnerDrawMenu(const CMenu* menu);
    static BOOL IsOwnerDrawMenu(HMENU menu);
    static void UpdatePopupMenu(CMenu* menu);
    static LRESULT FindMnemonic(UINT character, UINT flags, CMenu* menu);

    // Measuring and drawing of the items.
    void MeasureItem(MEASUREITEMSTRUCT* mis) override;
    void DrawItem(DRAWITEMSTRUCT* dis) override;
    void DrawItemFlat(DRAWITEMSTRUCT* dis);
    void DrawItemClassic(DRAWITEMSTRUCT* dis);
    static BOOL DrawFlatCheck(CDC* dc, const CRect& rect, BOOL radio, COLORREF frame, BOOL selected);
    static BOOL DrawClassicCheck(CDC* dc, const CRect& rect, BOOL selected, BOOL radio);
    static void DrawTick(CDC* dc, int x, int y, COLORREF colour, BOOL narrow);
    static void DrawDot(CDC* dc, int x, int y, COLORREF colour);

    // The desktop the menus adapt to.
    static BOOL IsShell95();
    static BOOL IsClassicThemeSelected();
    static BOOL IsXpVisualStyle();
    static BOOL IsFlatStyle();
    static COLORREF TintColor(COLORREF colour, double factor);
    static COLORREF ShadeColor(COLORREF colour, double factor);

    // The shared image table.
    static int FindSharedImage(UINT_PTR id);
    static BOOL HasImageVariants(int index);
    static int RegisterSharedImage(const CImageList& images, int index, UINT_PTR id);
    static const CImageList& SharedImages();
    static UINT_PTR SharedImageId(int index);
    static BOOL ImageToBitmap(const CImageList& images, int index, CBitmap& bitmap);
    static void MakeLightenedImage(CBitmap& bitmap);
    static void MakeShadowImage(CBitmap& bitmap);
    static void MakeDisabledImage(CBitmap& bitmap, COLORREF background);
    static void DrawEmbossedImage(CDC* dc, int x, int y, int width, int height, CBitmap& bitmap, int sx,
                                  int sy, COLORREF background);

    // Record of an item, for the owner of the menu and for tests.
    const std::vector<std::unique_ptr<CImageMenuData>>& Records() const { return m_records; }
    bool IsLoaded() const { return m_loaded; }

private:
    static CImageMenuData* Record(ULONG_PTR itemData) { return reinterpret_cast<CImageMenuData*>(itemData); }
    static ULONG_PTR Data(CImageMenuData* record) { return reinterpret_cast<ULONG_PTR>(record); }
    CImageMenu* Search(UINT_PTR id, int& position, const Visited* visited);

    std::vector<std::unique_ptr<CImageMenuData>> m_records;
    std::vector<HMENU> m_subMenus;
    std::vector<std::unique_ptr<CImageMenu>> m_subObjects;
    bool m_loaded = false;
};
