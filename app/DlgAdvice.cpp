/*
 * Shows the licence terms and two link labels in a dialog. OnInitDialog sets the title and fills
 * the read-only rich edit through AppendTerms from the language's static terms. It then hands each
 * address, with its LinkTarget, to a link label. The language offset picks both the terms and the
 * web address: 0 gives the German ones, any other value the English ones.
 */
#include "app/DlgAdvice.h"

#include <array>
#include <vector>

#include "platform/ui/LinkLabel.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kLinkBlue = RGB(0, 0, 200);
// The placeholder text for which LinkTarget returns no target.
constexpr const char* kNotAvailable = "n.a.";

// One block of the terms: a bold heading and its lines of plain text.
struct Chapter {
    const char* heading;
    std::vector<const char*> lines;
};

// Holds the whole text of one language: the title, the licensee line and the three licenser lines
// that AppendTerms inserts under the first chapter's heading, then the chapters.
struct LicenceTerms {
    const char* title;
    const char* licensee;
    std::array<const char*, 3> licenser;
    std::vector<Chapter> chapters;
};

const LicenceTerms& TermsFor(int languageOffset) {
    // Built once on the first call and kept until the program ends, so the returned reference
    // stays valid.
    static const LicenceTerms german{
        "Lizenzbedingungen für die Nutzung von TRQ-K",
        "Lizenznehmer: jeder Anwender eines mit TRQ-K betriebenen Drehmomentsensors",
        {"TRQ-K Entwicklergruppe", "Musterstraße 1", "12345 Musterstadt"},
        {{"1. Vertragsparteien", {}},
         {"2. Nutzungsrecht",
          {"Die Software darf zusammen mit den unterstützten Sensoren beliebig oft installiert und genutzt werden.",
           "Eine Weitergabe ist nur vollständig und unverändert erlaubt."}},
         {"3. Gewährleistung",
          {"Die Software wird ohne Gewähr für die Eignung zu einem bestimmten Zweck überlassen.",
           "Messergebnisse sind vor sicherheitsrelevanter Verwendung zu prüfen."}},
         {"4. Haftung",
          {"Für Schäden durch die Nutzung der Software wird nur bei Vorsatz und grober Fahrlässigkeit gehaftet."}}}};
    static const LicenceTerms english{
        "Licence terms for the use of TRQ-K",
        "Licensee: every user of a torque sensor operated with TRQ-K",
        {"The TRQ-K developers", "1 Sample Street", "12345 Sample Town"},
        {{"1. Parties", {}},
         {"2. Right of use",
          {"The software may be installed and used any number of times together with the supported sensors.",
           "It may be passed on only complete and unchanged."}},
         {"3. Warranty",
          {"The software is provided without any warranty of fitness for a particular purpose.",
           "Check measured results before any use that concerns safety."}},
         {"4. Liability",
          {"Liability for damage caused by the use of the software is limited to intent and gross negligence."}}}};
    // Only 0 selects German; 1000 and every other offset get English.
    return languageOffset == 0 ? german : english;
}

}  // namespace

CDlgAdvice::CDlgAdvice(int languageOffset, std::string title)
    : CDialog("", 300, 210), m_iLanguageOffset(languageOffset), m_strTitle(std::move(title)) {}

std::string CDlgAdvice::WebAddress(int languageOffset) {
    return languageOffset == 0 ? "https://www.example.com/de/trq-k" : "https://www.example.com/en/trq-k";
}

std::string CDlgAdvice::MailAddress() {
    return "support@example.com";
}

std::string CDlgAdvice::LinkTarget(const std::string& text, bool mail) {
    // Example: an empty text or n.a. gives an empty target, and a@b with mail set gives
    // mailto:a@b. A web address, or mail text without @, comes back as it is.
    if (text.empty() || text == kNotAvailable) return {};
    if (mail && text.find('@') != std::string::npos) return "mailto:" + text;
    return text;
}

std::vector<DlgControl> CDlgAdvice::Layout() const {
    using C = DlgControl;
    return {
        {C::Custom, IDC_TERMS, "", 7, 7, 286, 150},
        {C::Static, 0xFFFF, "Internet:", 7, 164, 40, 10},
        {C::Static, IDC_WEB, "", 50, 164, 243, 10},
        {C::Static, 0xFFFF, "E-Mail:", 7, 177, 40, 10},
        {C::Static, IDC_MAIL, "", 50, 177, 243, 10},
        {C::DefPushButton, IDOK, "OK", 125, 191, 50, 14},
    };
}

void CDlgAdvice::CreateCustom(UINT id, const CRect& rect) {
    if (id == IDC_TERMS) m_terms.Create(this, rect, id);
}

BOOL CDlgAdvice::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_strTitle);
    // Set to read-only so the terms can be scrolled and selected but not edited.
    m_terms.SetReadOnly(TRUE);
    AppendTerms();
    const std::string web = WebAddress(m_iLanguageOffset);
    const std::string mail = MailAddress();
    plat::SetLinkLabel(GetDlgItem(IDC_WEB), web, LinkTarget(web, false), kLinkBlue);
    plat::SetLinkLabel(GetDlgItem(IDC_MAIL), mail, LinkTarget(mail, true), kLinkBlue);
    return TRUE;
}

// The title in red, then each chapter's bold heading and its lines; the text starts at its title.
void CDlgAdvice::AppendTerms() {
    const LicenceTerms& terms = TermsFor(m_iLanguageOffset);
    m_terms.ResetLineCount();
    m_terms.AppendText(terms.title, kRed, TRUE);
    m_terms.AddNewLines(3);
    for (std::size_t c = 0; c < terms.chapters.size(); ++c) {
        const Chapter& chapter = terms.chapters[c];
        m_terms.AppendText(chapter.heading, kBlack, TRUE);
        m_terms.AddNewLines(1);
        // The first chapter has no lines of its own. Its body is the licensee line, a blank line,
        // the three licenser lines and one more blank line.
        if (c == 0) {
            m_terms.AppendText(terms.licensee, kBlack, FALSE);
            m_terms.AddNewLines(2);
            for (const char* line : terms.licenser) {
                m_terms.AppendText(line, kBlack, FALSE);
                m_terms.AddNewLines(1);
            }
            m_terms.AddNewLines(1);
        }
        for (const char* line : chapter.lines) {
            m_terms.AppendText(line, kBlack, FALSE);
            m_terms.AddNewLines(1);
        }
    }
    // Scrolls back by the full line count, so the view starts at the title after all the
    // appending.
    m_terms.LineScroll(-m_terms.GetLineCount(TRUE));
    // The caret at the start too, so the first lines stay in view once the window is laid out.
    m_terms.SetSel(0, 0);
}
