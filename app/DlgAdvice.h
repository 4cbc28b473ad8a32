#pragma once
// The notice (Help > Advice): the licence terms in a read-only text, and the links to the maker's
// web page and e-mail address. German has its own terms and web page; every other language the
// English ones.

#include <string>

#include "controls/RichEditCtrlExtended.h"
#include "platform/ui/DialogWnd.h"

class CDlgAdvice : public CDialog {
public:
    static constexpr UINT IDC_TERMS = 1365;
    static constexpr UINT IDC_WEB = 1242;
    static constexpr UINT IDC_MAIL = 1243;

    CDlgAdvice(int languageOffset, std::string title);

    CRichEditCtrlExtended& Terms() { return m_terms; }
    // What a click on a link label opens: nothing for "n.a."; a mail address gets "mailto:".
    static std::string LinkTarget(const std::string& text, bool mail);
    static std::string WebAddress(int languageOffset);
    static std::string MailAddress();

protected:
    std::vector<DlgControl> Layout() const override;
    void CreateCustom(UINT id, const CRect& rect) override;
    BOOL OnInitDialog() override;

private:
    void AppendTerms();

    CRichEditCtrlExtended m_terms;
    int m_iLanguageOffset;
    std::string m_strTitle;
};
