// A text box the user places on the chart, moves, resizes and edits in place, optionally tied to a
// curve by a connector line.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "chart/ChartObject.h"
#include "platform/gdi/Font.h"

class CInPlaceEdit;

class CChartLabel : public CChartObject {
public:
    static constexpr UINT kEditId = 65534;
    static constexpr UINT kPropertiesCommand = 60006;

    CChartLabel();
    ~CChartLabel() override;
    CChartLabel(const CChartLabel&) = delete;
    CChartLabel& operator=(const CChartLabel&) = delete;

    void Draw(CDCEx* dc) override;
    void BeginEdit() override;
    void EndEdit() override;
    void Edit() override;

    // The stored record of the label (chart archive).
    void Serialize(class CArchive& ar);

    void SetText(std::string_view text) { m_strText = text; }
    const std::string& GetText() const { return m_strText; }
    void SetFont(const LOGFONT* lf);
    const CFont& GetFont() const { return m_font; }

    // The properties dialog that Edit opens once "Properties" is chosen.
    using PropertiesDialog = std::function<void(CChartLabel&)>;
    static void SetPropertiesDialog(PropertiesDialog dialog);

    // The settings the label properties dialog edits; each setter only stores.
    COLORREF GetBkColor() const { return m_crBackground; }
    void SetBkColor(COLORREF colour) { m_crBackground = colour; }
    COLORREF GetTextColor() const { return m_crText; }
    void SetTextColor(COLORREF colour) { m_crText = colour; }
    bool GetBorder() const { return m_bBorder; }
    void SetBorder(bool border) { m_bBorder = border; }
    bool GetTransparent() const { return m_bTransparent; }
    void SetTransparent(bool transparent) { m_bTransparent = transparent; }
    // The text format: DT_LEFT (0), DT_CENTER (1) or DT_RIGHT (2).
    int GetAlignment() const { return m_iTextFormat; }
    void SetAlignment(int alignment) { m_iTextFormat = alignment; }
    // The curve the connector runs to, -1 for none.
    int GetCurve() const { return m_iAttachedCurve; }
    void SetCurve(int curve) { m_iAttachedCurve = curve; }

    COLORREF m_crBackground;
    COLORREF m_crText = 0;
    bool m_bBorder = true;
    bool m_bTransparent = false;
    int m_iTextFormat = 0;
    int m_iAttachedCurve = -1;

private:
    std::string m_strText = " ";
    CFont m_font;
    std::unique_ptr<CInPlaceEdit> m_edit;
};

// White when the colour is dark, black when it is light.
COLORREF ContrastColour(COLORREF colour);
