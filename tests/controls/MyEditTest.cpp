#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "controls/MyEdit.h"
#include "platform/wnd/Wnd.h"

namespace {

constexpr UINT kEditId = 1001;

// A page that takes the field's content whenever the field says so, as the set-up pages do.
class Page : public CWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_CHANGE) {
            const bool changed = edit.IsChanged();
            if (changed && !edit.IsUpdating()) taken.push_back(edit.GetCurrentText());
        }
        return TRUE;
    }
    CMyEdit edit;
    std::vector<std::string> taken;
};

class MyEditTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(page.Create(nullptr, CRect(0, 0, 200, 40), 0));
        ASSERT_TRUE(page.edit.Create(WS_VISIBLE, CRect(5, 5, 150, 30), &page, kEditId));
    }
    void Numeric(int language, const char* separator = nullptr) {
        m_language = language;
        page.edit.Init("0123456789.,-", 0, 1000, 2000, 3000, &m_language, true, separator, false);
    }
    void Type(std::string_view keys) {
        for (char c : keys) page.edit.ReplaceSel(std::string(1, c));
    }
    std::string Text() const { return page.edit.GetWindowText(); }

    Page page;
    int m_language = 0;
};

struct TypingCase {
    int language;
    const char* keys;
    const char* text;
    double value;
};

TEST_F(MyEditTest, NumericTypingFollowsTheLanguageSeparatorAndItsRules) {
    const TypingCase cases[] = {
        {0, "12.5", "12,5", 12.5},     // comma language: a typed point becomes the comma
        {1000, "12,5", "12.5", 12.5},  // point language: a typed comma becomes the point
        {2000, "3.25", "3,25", 3.25}, {0, "1,2,", "1,2", 1.2},  // a second separator goes
        {0, ",5", "5", 5.0},                                    // no separator in front
        {0, "1-2", "12", 12.0},                                 // signs only in front
        {0, "-7,5", "-7,5", -7.5},    {0, "4a2", "42", 42.0},   // not an allowed character
    };
    for (const auto& c : cases) {
        Numeric(c.language);
        page.edit.BeginUpdate();
        page.edit.SetText("");
        page.edit.EndUpdate();
        Type(c.keys);
        EXPECT_EQ(Text(), c.text) << c.keys;
        EXPECT_DOUBLE_EQ(page.edit.GetValue(), c.value) << c.keys;
    }
}

TEST_F(MyEditTest, TheSignRuleLooksAtThePlaceTyped) {
    // A character that is not allowed goes; a sign already standing before it stays.
    Numeric(0);
    page.edit.BeginUpdate();
    page.edit.SetText("0");  // the first check, which filters too
    page.edit.SetText("1-");
    page.edit.EndUpdate();
    ASSERT_EQ(Text(), "1-");
    page.edit.SetSel(2, 2);
    Type("x");
    EXPECT_EQ(Text(), "1-");
    Type("-");
    EXPECT_EQ(Text(), "1-") << "a sign typed behind the first place goes";
}

TEST_F(MyEditTest, AGivenSeparatorReplacesTheLanguagesOne) {
    const char semicolon = ';';
    Numeric(0, &semicolon);
    page.edit.BeginUpdate();
    page.edit.SetText("1.5");
    page.edit.EndUpdate();
    EXPECT_EQ(Text(), "1;5");
    Numeric(1000, &semicolon);
    page.edit.BeginUpdate();
    page.edit.SetText("1,5");
    page.edit.EndUpdate();
    EXPECT_EQ(Text(), "1;5");
}

TEST_F(MyEditTest, ParsingIgnoresTheProcessLocale) {
    // Under a German number locale the runtime's conversion would stop at the point. Where no such
    // locale is installed the test still pins the parse.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) std::setlocale(LC_NUMERIC, "de_DE");
    Numeric(1000);
    Type("12.5");
    EXPECT_DOUBLE_EQ(page.edit.GetValue(), 12.5);
    std::setlocale(LC_NUMERIC, before.c_str());
}

TEST(ParseLeadingNumber, ReadsTheLeadingNumberLikeTheRuntimeButLocaleFree) {
    const std::pair<const char*, double> cases[] = {{"12.5", 12.5}, {"  -3.25x", -3.25}, {"+4", 4.0},
                                                    {"abc", 0.0},   {"", 0.0},           {"1e3", 1000.0}};
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(ParseLeadingNumber(text), value) << text;
}

TEST_F(MyEditTest, PlusAndMinusTypedTogetherBecomeOnePlusMinus) {
    page.edit.Init("0123456789+-", 0, 1000, 2000, 3000, nullptr, false, nullptr, true);
    Type("+-");
    EXPECT_EQ(Text(), "\u00B1");
    Type("5");
    EXPECT_EQ(Text(), "\u00B15");
    // A "-" typed in front of a "+".
    page.edit.BeginUpdate();
    page.edit.SetText("+1");
    page.edit.EndUpdate();
    page.edit.SetSel(0, 0);
    Type("-");
    EXPECT_EQ(Text(), "\u00B11");
    // Without the flag the pair stays.
    page.edit.Init("0123456789+-", 0, 1000, 2000, 3000, nullptr, false, nullptr, false);
    page.edit.SetText("");
    Type("+-");
    EXPECT_EQ(Text(), "+-");
}

TEST_F(MyEditTest, SetTextCutsToTheLimitAndRestoreShowsTheEarlierText) {
    page.edit.Init("abcdefghijklmnopqrstuvwxyz123456.", 0, 1000, 2000, 3000, nullptr, false, nullptr, false);
    page.edit.RestoreText();
    EXPECT_EQ(Text(), "n.a.");
    page.edit.SetLimitText(4);
    page.edit.BeginUpdate();
    page.edit.SetText("123456");
    page.edit.EndUpdate();
    EXPECT_EQ(Text(), "1234");
    page.edit.SetLimitText(10);
    page.edit.BeginUpdate();
    page.edit.SetText("abc");
    page.edit.EndUpdate();
    Type("d");
    EXPECT_EQ(page.taken.back(), "abcd");
    page.edit.RestoreText();
    EXPECT_EQ(Text(), "abc");
}

TEST_F(MyEditTest, ChangeChecksReportAsTheModeSays) {
    Numeric(0);
    EXPECT_TRUE(page.edit.IsChanged());   // the first check
    EXPECT_TRUE(page.edit.IsChanged());   // the previous value still holds its start number
    EXPECT_FALSE(page.edit.IsChanged());  // nothing changed
    page.edit.BeginUpdate();
    EXPECT_FALSE(page.edit.IsChanged());
    page.edit.EndUpdate();

    // Text mode: every check outside an update says true, also when the filter left the text as it
    // was; the earlier text moves only with a real change.
    page.edit.Init("xyz", 0, 1000, 2000, 3000, nullptr, false, nullptr, false);
    page.edit.BeginUpdate();
    page.edit.SetText("x");
    page.edit.EndUpdate();
    page.edit.SetSel(1, 1);
    page.taken.clear();
    Type("q");  // removed again
    EXPECT_EQ(Text(), "x");
    EXPECT_EQ(page.taken, std::vector<std::string>{"x"});
    page.edit.RestoreText();
    EXPECT_EQ(Text(), "x");
}

}  // namespace
