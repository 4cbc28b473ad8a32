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
