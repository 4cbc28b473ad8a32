#pragma once
// The bars that host the display forms and the navigation tree: a view bar holds a frame window of
// its own that fills the bar and hosts the form the bar was created for (a channel display or the
// pass/fail light); the diagram bar does the same for the diagram form and takes the mouse only
// while its interaction flag is set; the navigation bar hosts the tree the frame puts into it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "controls/docking/DockingBarCF.h"

// Makes the form inside the bar's inner frame and runs its first update; nullptr when it fails.
using FormFactory = std::function<std::unique_ptr<CWnd>(CWnd* innerFrame, const CRect& rect)>;

// The factory of a form class with Create(parent, rect) and OnInitialUpdate().
template <class Form>
FormFactory MakeFormFactory() {
    return [](CWnd* parent, const CRect& rect) -> std::unique_ptr<CWnd> {
        auto form = std::make_unique<Form>();
        if (!form->Create(parent, rect)) return nullptr;
        form->OnInitialUpdate();
        return form;
    };
}

class CViewBar;

// The inner frame: fills the bar and keeps its form filling it. It covers the bar's whole client
// area, so the bar is never painted itself: each new size of the frame is handed to the bar for the
// layout its paint would do.
class CViewBarFrame : public CWnd {
public:
    explicit CViewBarFrame(CViewBar& bar) : m_bar(bar) {}
    void SetForm(std::unique_ptr<CWnd> form) { m_pForm = std::move(form); }
    CWnd* GetForm() const { return m_pForm.get(); }
    ~CViewBarFrame() override;

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    CViewBar& m_bar;
    std::unique_ptr<CWnd> m_pForm;
};

class CViewBar : public CDockingBarCF {
public:
    CViewBar();
    ~CViewBar() override;

    using CDockingBar::Create;
    // The bar in the dock site with the form the factory makes.
    virtual BOOL Create(CDockSite* site, FormFactory form, std::string_view title, DWORD style, UINT id);

    // Dock state 0 floating, 1 docked horizontally, 2 docked vertically: sets that size and lays the
    // site out again; other states do nothing.
    void SetBarSize(int state, int width, int height);
    // 0 to 2 the three sizes, 3 to 5 their minima, 6 all three sizes, 7 all three minima, 8 all six.
    void SetSizes(int which, CSize size);

    CWnd* GetForm() const { return m_frame.GetForm(); }
    CViewBarFrame& InnerFrame() { return m_frame; }
    // What the bar's paint does: finds the frame once, then lays out the hosted form's fields.
    void OnClientPaint();

protected:
    void OnSize(UINT type, int cx, int cy) override;
    BOOL CreateInnerFrame(FormFactory& form);

    CViewBarFrame m_frame;
};

class CViewBarDiagram : public CViewBar {
public:
    CViewBarDiagram();

    BOOL Create(CDockSite* site, FormFactory form, std::string_view title, DWORD style, UINT id) override;

    // Mouse clicks on the bar act only while this is set: from the frame's finishing set-up on.
    void SetInteraction(bool on) { m_bInteraction = on; }
    bool GetInteraction() const { return m_bInteraction; }
    CDockSite* GetParentSite() const { return m_pParentSite; }
    // Sets the floating size to the rectangle's size and moves a floating bar to its corner.
    void SetFloatingRect(int left, int top, int right, int bottom);
    CSize GetFloatingSize() const { return m_szFloat; }

    bool OnNonClientPress(CPoint point) override;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;

private:
    bool m_bInteraction = false;
    CDockSite* m_pParentSite = nullptr;
};

class CViewBarNavi : public CDockingBarCF {
public:
    CViewBarNavi();
};
