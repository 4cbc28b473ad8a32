// Text layout (alignment, breaking, measuring, ellipsis, prefixes) with a fixed-pitch measurer, and
// the real fonts' mapping, heights, placement and turning.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/FixedPitchTextMeasurer.h"
#include "platform/gdi/FontMap.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/gdi/TextMeasurer.h"

namespace {

struct Layout {
    int result;
    CRect rect;
    std::vector<CRecordedCall> lines;
};

Layout Draw(std::string_view text, CRect rect, UINT format) {
    CFixedPitchTextMeasurer fixed(7, 13, 10);
    CTextMeasurerScope scope(fixed);
    CRecordingDC dc;
    Layout l;
    l.result = dc.DrawText(text, &rect, format);
    l.rect = rect;
    l.lines = dc.Calls("TextLine");
    return l;
}

TEST(TextLayout, AlignmentInTheRectangle) {
    struct Case {
        UINT format;
        CRect line;
    };
    // "abcd" is 28 x 13 in a 100 x 40 rectangle at (10, 20).
    const Case cases[] = {
        {DT_LEFT, {10, 20, 38, 33}},
        {DT_CENTER, {46, 20, 74, 33}},
        {DT_RIGHT, {82, 20, 110, 33}},
        {DT_SINGLELINE | DT_VCENTER, {10, 33, 38, 46}},
        {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, {82, 47, 110, 60}},
    };
    for (const Case& c : cases) {
        const Layout l = Draw("abcd", CRect(10, 20, 110, 60), c.format);
        ASSERT_EQ(l.lines.size(), 1u) << c.format;
        EXPECT_EQ(l.lines[0].rect, c.line) << c.format;
    }
    EXPECT_EQ(Draw("abcd", CRect(10, 20, 110, 60), DT_SINGLELINE | DT_VCENTER).result, 13 + 13);
}

TEST(TextLayout, LinesBreaksAndMeasuring) {
    Layout l = Draw("one\ntwo lines", CRect(0, 0, 200, 100), DT_LEFT);
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_EQ(l.lines[1].text, "two lines");
    EXPECT_EQ(l.lines[1].rect.top, 13);
    EXPECT_EQ(l.result, 26);

    // Word break at blanks only; a word wider than the line overflows on a line of its own.
    l = Draw("aaa bbb cccccccccccc d", CRect(0, 0, 50, 100), DT_WORDBREAK);
    ASSERT_EQ(l.lines.size(), 3u);
    EXPECT_EQ(l.lines[0].text, "aaa bbb");
    EXPECT_EQ(l.lines[1].text, "cccccccccccc");
    EXPECT_EQ(l.lines[2].text, "d");

    // Measuring draws nothing and returns the bounding rectangle and its height.
    l = Draw("ab\nabcdef", CRect(5, 5, 6, 6), DT_CALCRECT | DT_CENTER);
    EXPECT_TRUE(l.lines.empty());
    EXPECT_EQ(l.rect, CRect(5, 5, 5 + 42, 5 + 26));
    EXPECT_EQ(l.result, 26);

    // A single line ignores line feeds.
    l = Draw("a\nb", CRect(0, 0, 100, 20), DT_SINGLELINE);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0].text, "ab");
}

TEST(TextLayout, EllipsisAndPrefixes) {
    Layout l = Draw("abcdefghij", CRect(0, 0, 50, 20), DT_END_ELLIPSIS | DT_SINGLELINE);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0].text, "abcd...");
    l = Draw("&File && more", CRect(0, 0, 200, 20), DT_SINGLELINE);
    EXPECT_EQ(l.lines[0].text, "File & more");
    l = Draw("&File", CRect(0, 0, 200, 20), DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(l.lines[0].text, "&File");
}

// A description of 100,000 characters in a cell of a list: cut after a few measurements of about
// what fits, not one measurement of nearly the whole text per character dropped.
TEST(TextLayout, ALongTextIsCutWithAFewShortMeasurements) {
    struct Counting : CFixedPitchTextMeasurer {
        int TextWidth(const LOGFONT& lf, std::string_view utf8) override {
            ++calls;
            if (utf8.size() < 1000) measured += utf8.size();
            return CFixedPitchTextMeasurer::TextWidth(lf, utf8);
        }
        int calls = 0;
        std::size_t measured = 0;  // characters of the short texts measured
    } counting;
    CTextMeasurerScope scope(counting);
    CRecordingDC dc;
    for (const std::string& text : {std::string(100000, 'x'), std::string(50000, 'x') + "\xc3\xa4"}) {
        counting.calls = 0;
        counting.measured = 0;
        CRect rect(0, 0, 200, 20);
        dc.DrawText(text, &rect, DT_END_ELLIPSIS | DT_SINGLELINE | DT_NOPREFIX);
        const auto lines = dc.Calls("TextLine");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().text, std::string(25, 'x') + "...");  // 28 characters of 7 in 200
        EXPECT_LE(counting.calls, 20);
        EXPECT_LE(counting.measured, 1000u);
    }
    // Nothing fits: the dots alone; a character of several bytes is never cut.
    CRect narrow(0, 0, 10, 20);
    dc.DrawText("\xc3\xa4\xc3\xa4\xc3\xa4", &narrow, DT_END_ELLIPSIS | DT_SINGLELINE);
    EXPECT_EQ(dc.Calls("TextLine").back().text, "...");
    CRect two(0, 0, 35, 20);
    dc.DrawText("\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4", &two, DT_END_ELLIPSIS | DT_SINGLELINE);
    EXPECT_EQ(dc.Calls("TextLine").back().text, "\xc3\xa4\xc3\xa4...");
}

TEST(Fonts, FacesMapToMetricCompatibleOnes) {
    EXPECT_EQ(plat::MapFontFace("Arial"), "Liberation Sans");
    EXPECT_EQ(plat::MapFontFace("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(plat::MapFontFace("tahoma"), "DejaVu Sans");
    EXPECT_EQ(plat::MapFontFace("Some Face"), "Some Face");
}

TEST(Fonts, HeightSignSelectsCellOrCharacterHeight) {
    CImageDC dc(10, 10);
    CFont cell, character;
    cell.CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    character.CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    TEXTMETRIC tm;
    dc.SelectObject(cell);
    dc.GetTextMetrics(&tm);
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    dc.SelectObject(character);
    dc.GetTextMetrics(&tm);
    EXPECT_GT(tm.tmHeight, 21);
    EXPECT_GT(tm.tmInternalLeading, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_GT(dc.GetTextExtent("WWWW").cx, dc.GetTextExtent("iiii").cx);
}

TEST(Fonts, TextIsPlacedByItsCellAndTurnedByTheEscapement) {
    const COLORREF bk = RGB(0, 0, 255);
    CImageDC dc(200, 200);
    CFont font;
    font.CreateFont(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    dc.SelectObject(font);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(bk);
    const CSize size = dc.GetTextExtent("Hello");
    dc.TextOut(20, 30, "Hello");
    EXPECT_EQ(dc.GetPixel(20, 30), bk);
    EXPECT_EQ(dc.GetPixel(19, 30), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(20, 29), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(20 + size.cx, 30 + size.cy), RGB(255, 255, 255));

    // Turned by 90 degrees the text reads upward from its point.
    LOGFONT lf = font.LogFont();
    lf.lfEscapement = 900;
    CFont turned;
    turned.CreateFontIndirect(&lf);
    dc.SelectObject(turned);
    dc.TextOut(100, 180, "Hello");
    EXPECT_EQ(dc.GetPixel(101, 179), bk);
    EXPECT_EQ(dc.GetPixel(100 + size.cy - 2, 180 - size.cx + 2), bk);
    EXPECT_EQ(dc.GetPixel(101, 182), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(98, 170), RGB(255, 255, 255));
}

TEST(Fonts, TransparentTextLeavesTheBackgroundAfterOpaqueLines) {
    CImageDC dc(100, 40, RGB(255, 0, 0));
    dc.SelectObject(CPen(PS_DOT, 1, RGB(0, 0, 0)));
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(0, 255, 0));
    dc.MoveTo(0, 35);
    dc.LineTo(100, 35);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(5, 5, "Wide text");
    int green = 0;
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 80; ++x) green += dc.GetPixel(x, y) == RGB(0, 255, 0);
    EXPECT_EQ(green, 0);
}

// Texts set the pixels the painter sets when it shapes and draws them in one call, the first time
// and again (when their shapes are kept): numbers, units, accents, ligatures and kerning pairs,
// separators, in the chart's fonts and others, at whole and odd positions, opaque and transparent.
TEST(Fonts, TextDrawnAgainSetsThePixelsOfTheTextShapedAnew) {
    struct Face {
        const char* name;
        int height;
        int weight;
    };
    const Face faces[] = {{"Arial", 13, FW_NORMAL},
                          {"Arial", -11, FW_BOLD},
                          {"Arial", 8, FW_THIN},
                          {"Courier New", 15, FW_NORMAL},
                          {"Times New Roman", 20, FW_NORMAL}};
    const std::vector<std::string> texts = {
        "0", "-12.5", "1,234.75 N\xc2\xb7m", "\xc3\x84rger \xc3\xbc", "fi AV To", "Wave \xe2\x80\x93 ok",
        "  lead", "tail  ",
        // A line separator, a paragraph separator and a line feed: the painter draws one line.
        "Sep\xe2\x80\xa8line", "Sep\xe2\x80\xa9para", "Sep\nfeed"};
    for (const Face& face : faces) {
        CFont font;
        font.CreateFont(face.height, 0, 0, 0, face.weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face.name);
        const LOGFONT& lf = font.LogFont();
        const int ascent = plat::GetTextMeasurer().Metrics(lf).tmAscent;
        for (const bool opaque : {false, true}) {
            CBitmap drawn;
            drawn.CreateBitmap(240, 160);
            drawn.Image().fill(Qt::white);
            QImage shapedAnew = drawn.Image().copy();
            {
                CImageDC dc(drawn);
                dc.SelectObject(font);
                dc.SetTextColor(RGB(20, 40, 160));
                dc.SetBkMode(opaque ? OPAQUE : TRANSPARENT);
                dc.SetBkColor(RGB(250, 240, 100));
                QPainter painter(&shapedAnew);
                painter.setRenderHint(QPainter::TextAntialiasing, true);
                painter.setFont(plat::MakeQFont(lf));
                painter.setPen(QColor(20, 40, 160));
                int y = 2;
                for (const std::string& text : texts) {
                    for (const int x : {3, 120}) {
                        // The second drawing of each text takes its kept shape.
                        dc.TextOut(x + y % 3, y, text);
                        if (opaque)
                            painter.fillRect(
                                QRect(x + y % 3, y, dc.GetTextExtent(text).cx, dc.GetTextExtent(text).cy),
                                QColor(250, 240, 100));
                        painter.drawText(QPoint(x + y % 3, y + ascent), QString::fromStdString(text));
                    }
                    y += 14;
                }
            }
            EXPECT_TRUE(drawn.Image() == shapedAnew)
                << face.name << " " << face.height << (opaque ? " opaque" : "");
        }
    }
}

// A text drawn into a memory bitmap on a thread of its own (a printout, a picture of the diagram)
// leaves no kept shape: the fonts that thread shapes in end with it, and a shape kept from it takes
// the program down where it is drawn again. The application's thread, which draws the same label
// after that thread ended, sets the pixels of the text shaped anew.
TEST(Fonts, TextDrawnOnAnEndedThreadIsShapedAnewOnTheApplicationsThread) {
    CFont font;
    font.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    const std::string text = "Printed 1,234.5 N\xc2\xb7m";  // drawn in no other test
    std::thread([&] {
        CImageDC printout(200, 30);
        printout.SelectObject(font);
        printout.TextOut(3, 2, text);
    }).join();
    CImageDC dc(200, 30);
    QImage shapedAnew = dc.GetBitmap().Image().copy();
    dc.SelectObject(font);
    dc.TextOut(3, 2, text);
    QPainter painter(&shapedAnew);
    painter.setFont(plat::MakeQFont(font.LogFont()));
    painter.drawText(QPoint(3, 2 + plat::GetTextMeasurer().Metrics(font.LogFont()).tmAscent),
                     QString::fromStdString(text));
    painter.end();
    EXPECT_TRUE(dc.GetBitmap().Image() == shapedAnew);
}

}  // namespace
