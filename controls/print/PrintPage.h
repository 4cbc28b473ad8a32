// One printed page described on a drawing context: either a logical page of 1000 x 1000 units whatever
// the paper (MM_ANISOTROPIC) or the device's pixels (MM_TEXT). Texts go at rows and columns or into
// rectangles, with lines, boxes, check boxes, shaded regions, tables and bitmap files; every position
// has a twin in inches. The page keeps a current drawing state, which page-level texts change and
// which stays for the next operation, and a stack of ten saved states.
#pragma once

#include <array>
#include <cstdarg>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/print/PrintState.h"
#include "controls/print/Printer.h"

class CDC;
class CPrintRegion;
class CPrintTable;
struct PrintTableLayout;

// A caller's function giving a text for a user value; null prints nothing. The text is copied at once.
using PrintTextProvider = std::function<const char*(int userValue)>;

// Directions of unit conversions.
constexpr int PRINT_HORZ = HORZRES;
constexpr int PRINT_VERT = VERTRES;

#define PRINTF_LIKE(fmt, args) __attribute__((format(printf, fmt, args)))

class CPrintPage {
public:
    // The page on dc in rect; a map mode other than MM_TEXT or MM_ANISOTROPIC is taken as MM_TEXT.
    CPrintPage(int left, int top, int right, int bottom, CDC* dc, int mapMode);
    virtual ~CPrintPage();
    CPrintPage(const CPrintPage&) = delete;
    CPrintPage& operator=(const CPrintPage&) = delete;

    // The save stack holds ten states; a save beyond is refused (false) and its restore does nothing.
    bool SaveState();
    void RestoreState();
    int InchesToUnits(double inches, int direction) const;
    double UnitsToInches(int units, int direction) const;
    void ConvertRowCol(double& row, double& column) const;
    void ConvertRect(double& top, double& left, double& bottom, double& right) const;
    // 1 portrait, 2 landscape, 0 when the context is not printing.
    int QueryOrientation() const;
    // How many inches of a page widthInches wide are left over around its content; the page is
    // shifted right by half of that.
    static double CenteringExcessInches(int orientation, double widthInches);

    virtual void SetTextProvider(PrintTextProvider provider);
    // Prints text at the state's top; column -1 continues at the last text's right end. The bottom of
    // the printed text; the row when the column or row lies beyond the edges.
    virtual int PutText(const std::string& text, int column, UINT flags, int pointSize);
    virtual void PrintfTableCell(PrintTableLayout& layout, int row, int column, int pointSize, UINT flags,
                                 const char* format, ...) PRINTF_LIKE(7, 8);
    virtual double ProvideInRegionInch(CPrintRegion* region, double row, double column, UINT flags,
                                       int pointSize, int userValue);
    virtual int ProvideInRegion(CPrintRegion* region, int row, int column, UINT flags, int pointSize,
                                int userValue);
    virtual double PrintfInRegionInch(CPrintRegion* region, double row, double column, UINT flags,
                                      int pointSize, const char* format, ...) PRINTF_LIKE(7, 8);
    virtual int PrintfInRegion(CPrintRegion* region, int row, int column, UINT flags, int pointSize,
                               const char* format, ...) PRINTF_LIKE(7, 8);
    virtual double ProvideAtInch(double row, double column, int userValue);
    virtual int ProvideAt(int row, int column, int userValue);
    virtual double PrintfAtInch(double row, double column, const char* format, ...) PRINTF_LIKE(4, 5);
    virtual int PrintfAt(int row, int column, const char* format, ...) PRINTF_LIKE(4, 5);
    virtual double ProvideAtExInch(double row, double column, UINT flags, int pointSize, int userValue);
    virtual double PrintfAdvanceInch(double row, double* column, UINT flags, int pointSize,
                                     const char* format, ...) PRINTF_LIKE(6, 7);
    virtual double PrintfAtExInch(double row, double column, UINT flags, int pointSize, const char* format,
                                  ...) PRINTF_LIKE(6, 7);
    virtual int ProvideAtEx(int row, int column, UINT flags, int pointSize, int userValue);
    virtual int PrintfAdvance(int row, int* column, UINT flags, int pointSize, const char* format, ...)
        PRINTF_LIKE(6, 7);
    virtual int PrintfAtEx(int row, int column, UINT flags, int pointSize, const char* format, ...)
        PRINTF_LIKE(6, 7);
    virtual void ProvideInRegionRectInch(CPrintRegion* region, double top, double left, double bottom,
                                         double right, UINT flags, int pointSize, int userValue);
    virtual void ProvideInRegionRect(CPrintRegion* region, int top, int left, int bottom, int right,
                                     UINT flags, int pointSize, int userValue);
    virtual void TextInRegionRectInch(CPrintRegion* region, double top, double left, double bottom,
                                      double right, UINT flags, int pointSize, const std::string& text);
    virtual void TextInRegionRect(CPrintRegion* region, int top, int left, int bottom, int right, UINT flags,
                                  int pointSize, const std::string& text);
    virtual void ProvideInRectInch(double top, double left, double bottom, double right, UINT flags,
                                   int pointSize, int userValue);
    virtual void ProvideInRect(int top, int left, int bottom, int right, UINT flags, int pointSize,
                               int userValue);
    virtual void TextInRectInch(double top, double left, double bottom, double right, UINT flags,
                                int pointSize, const std::string& text);
    virtual void TextInRect(int top, int left, int bottom, int right, UINT flags, int pointSize,
                            const std::string& text);
    virtual double SetLineSpacing(double factor);
    // Stores face unless null; the previous face name.
    virtual std::string ExchangeFaceName(const char* face);
    virtual double GetNextColumn(BOOL inches, BOOL addSpace);
    virtual COLORREF SetTextColor(COLORREF colour);
    virtual int SetFontSize(int points);
    virtual double SetRightEdgeInch(double inches);
    virtual int SetRightEdge(int edge);
    virtual double SetBottomEdgeInch(double inches);
    virtual int SetBottomEdge(int edge);
    virtual void DrawLineInRegionInch(CPrintRegion* region, double top, double left, double bottom,
                                      double right, int penWidth, UINT lineFlags);
    virtual void DrawLineInRegion(CPrintRegion* region, int top, int left, int bottom, int right,
                                  int penWidth, UINT lineFlags);
    virtual void DrawLineInch(double top, double left, double bottom, double right, int penWidth,
                              UINT lineFlags);
    virtual void DrawLine(int top, int left, int bottom, int right, int penWidth, UINT lineFlags);
    virtual void DrawBoxInRegionInch(CPrintRegion* region, double top, double left, double bottom,
                                     double right, int penWidth, UINT fillFlags, UINT lineFlags);
    virtual void DrawBoxInRegion(CPrintRegion* region, int top, int left, int bottom, int right, int penWidth,
                                 UINT fillFlags, UINT lineFlags);
    virtual void DrawBoxInch(double top, double left, double bottom, double right, int penWidth,
                             UINT fillFlags, UINT lineFlags);
    virtual void DrawBox(int top, int left, int bottom, int right, int penWidth, UINT fillFlags,
                         UINT lineFlags);
    virtual void DrawCheckBoxInRegionInch(CPrintRegion* region, const std::string& label, BOOL marked,
                                          double row, double column, int pointSize, int labelFirst,
                                          int penWidth, UINT markFill, UINT textFlags);
    virtual void DrawCheckBoxInRegion(CPrintRegion* region, const std::string& label, BOOL marked, int row,
                                      int column, int pointSize, int labelFirst, int penWidth, UINT markFill,
                                      UINT textFlags);
    virtual void DrawCheckBoxInch(const std::string& label, BOOL marked, double row, double column,
                                  int pointSize, int labelFirst, int penWidth, UINT markFill, UINT textFlags);
    virtual void DrawCheckBox(const std::string& label, BOOL marked, int row, int column, int pointSize,
                              int labelFirst, int penWidth, UINT markFill, UINT textFlags);
    virtual void PlaceTable(PrintTableLayout& layout);
    virtual CPrintRegion* CreateRegion(int top, int left, int bottom, int right, UINT shade);
    virtual CPrintRegion* CreateRegionInch(double top, double left, double bottom, double right, UINT shade);
    // FALSE when the file could not be read as a bitmap (nothing printed then).
    virtual BOOL PrintBitmapFileInch(double top, double left, double bottom, double right,
                                     const std::string& file);
    virtual BOOL PrintBitmapFile(int top, int left, int bottom, int right, const std::string& file);

    // The current state; callers may set its fields (the centring offset, say) directly.
    PrintState m_state;
    CPrinter m_printer;

    // For the regions and tables of this page.
    int NextColumnBase() const { return m_nextColumnBase; }
    void SetNextColumnBase(int value) { m_nextColumnBase = value; }

private:
    // Keeps a copy of the current state and puts it back when the scope ends.
    class StateScope;
    // Background mode and text colour for drawing on a region's shade, set back at the end.
    class ShadeScope;

    int RowOp(int row, int column, UINT flags, int pointSize, const std::string* text);
    int ExtraSpacing() const;
    void RectOp(int top, int left, int bottom, int right, UINT flags, int pointSize, const std::string& text);
    bool RectOpInchesBeyondEdges(double top, double left) const;
    int RegionRowOp(CPrintRegion* region, int row, int column, UINT flags, int pointSize,
                    const std::string& text);
    void RegionRectOp(CPrintRegion* region, int top, int left, int bottom, int right, UINT flags,
                      int pointSize, const std::string& text, bool setNextColumn);
    void PlaceInRegion(const CPrintRegion& region, int& top, int& left, int& bottom, int& right) const;
    const char* Provide(int userValue) const;
    static std::string LabelText(const std::string& label);

    std::array<PrintState, 10> m_saved;
    int m_stackTop = -1;
    int m_refusedSaves = 0;
    int m_pixelsPerInchX = 0;
    int m_pixelsPerInchY = 0;
    int m_nextColumnBase = 0;
    TEXTMETRIC m_textMetrics;
    int m_orientation = 0;
    PrintTextProvider m_provider;
    double m_lineSpacing = 1.0;
    double m_pageWidthInches = 0.0;
    double m_pageHeightInches = 0.0;
    std::vector<std::unique_ptr<CPrintRegion>> m_regions;
    std::vector<std::unique_ptr<CPrintTable>> m_tables;
};

// printf-style formatting into a string of any length.
std::string FormatPrintText(const char* format, va_list args);
