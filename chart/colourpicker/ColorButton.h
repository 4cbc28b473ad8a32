// A push button that shows a colour swatch and a drop-down arrow; a click opens the colour popup
// under it. It forwards the popup's messages to its parent window with its control ID as lParam
// (CHANGED, OPENED, CLOSED, ACCEPTED, CANCELLED), sent at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "chart/colourpicker/ColourPopup.h"
#include "platform/wnd/Wnd.h"

class CColorButton : public CWnd {
public:
    CColorButton();
    ~CColorButton() override;

    COLORREF GetColor() const { return m_colour; }
    // Stores the colour and redraws the button at once.
    void SetColor(COLORREF colour);
    // The colour an automatic choice stands for: drawn while the colour is CLR_DEFAULT.
    COLORREF GetDefaultColor() const { return m_defaultColour; }
    void SetDefaultColor(COLORREF colour) { m_defaultColour = colour; }
    // The colour to store in a chart: the default colour for an automatic choice.
    COLORREF GetResolvedColor() const { return m_colour == CLR_DEFAULT ? m_defaultColour : m_colour; }
    // Texts of the popup's two boxes; an empty text removes the box.
    void SetDefaultText(std::string_view text) { m_defaultText = text; }
    void SetCustomText(std::string_view text) { m_customText = text; }
    BOOL GetTrackSelection() const { return m_trackSelection; }
    void SetTrackSelection(BOOL track) { m_trackSelection = track; }
    bool IsPopupOpen() const { return m_popupOpen; }
    // The open popup, or nullptr.
    CColourPopup* GetPopup() const { return m_popup.get(); }

    // What a click does: opens the popup.
    void OnClicked();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint(CDC& dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;

private:
    void ToParent(UINT message, COLORREF colour) const;

    COLORREF m_colour = CLR_DEFAULT;
    COLORREF m_defaultColour;
    std::string m_defaultText = "Automatic";
    std::string m_customText = "More Colors...";
    BOOL m_popupOpen = FALSE;
    BOOL m_trackSelection = FALSE;
    bool m_pressed = false;
    bool m_focused = false;
    // The popup is deleted after it has ended, outside its own handlers.
    std::unique_ptr<CColourPopup> m_popup;
};
