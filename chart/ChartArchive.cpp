// The stored chart: properties, curves with their points, axes, measurements and the free objects,
// in the records every chart class writes and reads. A load reads the whole file into a chart of
// its own first and checks every count and index against it, so a short, foreign or damaged file
// leaves the chart as it was.
#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "chart/Archive.h"
#include "chart/Chart.h"
#include "chart/ChartDataNotation.h"
#include "platform/Folders.h"
#include "platform/RegularFile.h"

namespace {

// Part bits for the word that opens every archive: 1 is the chart properties, 2 the curves and
// axes, and 4 the measurements and free objects. A loaded word of zero, or one with any other bit
// set, is rejected.
constexpr UINT kAllParts = 1 | 2 | 4;
// Least bytes one record of each kind takes, passed to ReadCount with each count that is read. A
// measurement is four 32-bit ints, which gives 16.
constexpr std::size_t kMinCurveRecord = 90;
constexpr std::size_t kMinAxisRecord = 243;
constexpr std::size_t kMinObjectRecord = 54;
constexpr std::size_t kColorRangeRecord = 288;
constexpr std::size_t kAxisMarkerRecord = 88;
constexpr std::size_t kMeasureRecord = 16;

// One routine serves both directions. On save, v holds the rect and Int writes it. On load, Int
// overwrites v and the rect is rebuilt. The order is always left, top, right, bottom.
void Rect(CArchive& ar, CRect& r) {
    std::int32_t v[4] = {r.left, r.top, r.right, r.bottom};
    for (std::int32_t& x : v) ar.Int(x);
    r = CRect(v[0], v[1], v[2], v[3]);
}

// Stored as a 16-bit word, and the cast back to short restores the sign, so -1 goes out as 0xFFFF
// and reads back as -1.
void Short(CArchive& ar, short& v) {
    if (ar.IsLoading())
        v = static_cast<short>(ar.ReadWord());
    else
        ar.WriteWord(static_cast<std::uint16_t>(v));
}

// Fields are written in the order ReadColorRange reads them. The caption always fills exactly
// kCaptionSize bytes, so records keep a fixed size.
void WriteColorRange(CArchive& ar, const TColorRange& r) {
    ar.WriteDouble(r.from);
    ar.WriteDouble(r.to);
    ar.WriteDword(r.colour);
    ar.WriteDword(r.colour2);
    ar.WriteInt(r.fillStyle);
    char caption[TColorRange::kCaptionSize] = {};
    // At most kCaptionSize - 1 bytes are copied, so the field always ends in at least one zero
    // byte, and a longer caption is cut.
    std::memcpy(caption, r.caption.data(), std::min(r.caption.size(), sizeof caption - 1));
    ar.WriteRaw({reinterpret_cast<const std::uint8_t*>(caption), sizeof caption});
}

TColorRange ReadColorRange(CArchive& ar) {
    TColorRange r;
    r.from = ar.ReadDouble();
    r.to = ar.ReadDouble();
    r.colour = ar.ReadDword();
    r.colour2 = ar.ReadDword();
    r.fillStyle = ar.ReadInt();
    // The whole fixed caption field is consumed. The text ends at the first zero byte, or runs the
    // full field if there is none.
    const auto caption = ar.ReadRaw(TColorRange::kCaptionSize);
    const auto end = std::find(caption.begin(), caption.end(), 0);
    r.caption.assign(caption.begin(), end);
    return r;
}

// The layout must match ReadAxisMarker byte for byte, including the two-byte zero pads after
// showValue and after penWidth.
void WriteAxisMarker(CArchive& ar, const TAxisMarker& m) {
    ar.WriteDouble(m.value);
    ar.WriteInt(m.penStyle);
    ar.WriteByte(m.flag);
    ar.WriteBool(m.showValue);
    ar.WriteZeros(2);
    ar.WriteDword(m.colour);
    ar.WriteWord(static_cast<std::uint16_t>(m.penWidth));
    ar.WriteZeros(2);
    ar.WriteLogFont(m.font);
    // Where the record kept its caption in memory; meaningless in a file.
    ar.WriteZeros(4);
}

// Reads the same layout and skips the pads. penWidth is cast back to signed the same way Short
// does.
TAxisMarker ReadAxisMarker(CArchive& ar) {
    TAxisMarker m;
    m.value = ar.ReadDouble();
    m.penStyle = ar.ReadInt();
    m.flag = ar.ReadByte();
    m.showValue = ar.ReadBool();
    ar.ReadRaw(2);
    m.colour = ar.ReadDword();
    m.penWidth = static_cast<std::int16_t>(ar.ReadWord());
    ar.ReadRaw(2);
    m.font = ar.ReadLogFont();
    ar.ReadRaw(4);
    return m;
}

}  // namespace

// The shared head of every object record: seven flags in a fixed order, then the rect and the
// colour. Each object's Serialize calls this first, in both directions.
void CChartObject::SerializeObject(CArchive& ar) {
    for (bool* b : {&m_bSelected, &m_bMove, &m_bResize, &m_bSizing, &m_bEditing, &m_bVisible, &m_bEditable})
        ar.Bool(*b);
    Rect(ar, m_rect);
    ar.Dword(m_colour);
    if (ar.IsLoading()) {
        // Nothing is being sized or edited in a chart that was just loaded.
        m_bSizing = false;
        m_bEditing = false;
    }
}

// A curve record holds a 32-bit point count, then an x,y pair of doubles per point, then the
// scalar fields below. The field order is the same on load and on save.
void CChartDataSerie::Serialize(CArchive& ar) {
    SerializeObject(ar);
    if (ar.IsLoading()) {
        const std::int32_t n = ar.ReadCount(sizeof(double) * 2);
        // All point bytes are taken from the main archive in one read and then decoded by a second
        // archive over just that slice. For example, 3 points take 48 bytes.
        const auto bytes = ar.ReadRaw(static_cast<std::size_t>(n) * 16);
        std::vector<TDataPoint> points(static_cast<std::size_t>(n));
        CArchive pointReader(bytes);
        for (TDataPoint& p : points) {
            p.x = pointReader.ReadDouble();
            p.y = pointReader.ReadDouble();
        }
        // A loaded curve always owns its points.
        SetPoints(points.data(), n, true);
    } else {
        // Written as a dword, while the loader reads it back through ReadCount with 16 bytes per
        // point.
        ar.WriteDword(static_cast<std::uint32_t>(m_lCount));
        for (long i = 0; i < m_lCount; ++i) {
            ar.WriteDouble(m_pPoints[i].x);
            ar.WriteDouble(m_pPoints[i].y);
        }
    }
    // This order is the stored layout. Reordering or inserting here breaks every existing file.
    for (int* v : {&m_iFirstIndex, &m_iLastIndex, &m_iXAxis, &m_iYAxis, &m_iCurveIndex, &m_iLineSize,
                   &m_iFillStyle, &m_iMarkerType, &m_iMarkerSymbol, &m_iMarkerSize, &m_iLineStyle})
        ar.Int(*v);
    ar.Bool(m_bShowMarker);
    ar.Bool(m_bFill);
    ar.Bool(m_bFillTransparent);
    Short(ar, m_sFillCurve);
    ar.Dword(m_crFillColor);
    ar.String(m_strName);
    ar.Int(m_iDrawKind);
}

// The scalar fields share one order in both directions. Colour ranges, markers and the two fonts
// each come as a count followed by records on load, or are written the same way on save.
void CChartAxis::Serialize(CArchive& ar) {
    ar.Bool(m_bAutoScale);
    ar.Bool(m_bVisible);
    ar.Bool(m_bShowGrid);
    ar.String(m_strDisplayFmt);
    ar.String(m_strLabel);
    for (double* d : {&m_dFullMax, &m_dFullMin, &m_dCurrentMax, &m_dCurrentMin, &m_dStep}) ar.Double(*d);
    for (int* v : {&m_iOriginY, &m_iOriginX, &m_iKind, &m_iArrowSize, &m_iTickSize}) ar.Int(*v);
    ar.Dword(m_colour);
    ar.Dword(m_crGridColor);
    ar.Int(m_iGridStyle);
    ar.Double(m_dEndMargin);
    ar.Bool(m_bTimeAxis);
    ar.Double(m_dMarkerSpace);
    ar.Double(m_dCurrentSpan);
    ar.Int(m_iLength);
    ar.Int(m_iMarkerSize);
    ar.Int(m_iPlacement);
    ar.Bool(m_bShowMarker);
    if (ar.IsLoading()) {
        m_colorRanges.resize(static_cast<std::size_t>(ar.ReadCount(kColorRangeRecord)));
        for (TColorRange& r : m_colorRanges) r = ReadColorRange(ar);
        m_markers.resize(static_cast<std::size_t>(ar.ReadCount(kAxisMarkerRecord)));
        for (TAxisMarker& m : m_markers) m = ReadAxisMarker(ar);
        // The tick font comes before the title font, matching the two writes at the end of the
        // save branch.
        LOGFONT tick = ar.ReadLogFont(), title = ar.ReadLogFont();
        SetFont(&tick);
        SetTitleFont(&title);
        // The zoom history is not stored, so a loaded axis starts with none.
        m_zoomStack.clear();
        // The length divides every mapping until the next drawing sets it again.
        if (m_iLength < 1) m_iLength = 1;
    } else {
        ar.WriteInt(static_cast<std::int32_t>(m_colorRanges.size()));
        for (const TColorRange& r : m_colorRanges) WriteColorRange(ar, r);
        ar.WriteInt(static_cast<std::int32_t>(m_markers.size()));
        for (const TAxisMarker& m : m_markers) WriteAxisMarker(ar, m);
        ar.WriteLogFont(m_font.LogFont());
        ar.WriteLogFont(m_titleFont.LogFont());
    }
}

// The font travels as a LOGFONT. On save, lf holds the current font. On load, Font overwrites lf
// and SetFont rebuilds the font from it.
void CChartLabel::Serialize(CArchive& ar) {
    SerializeObject(ar);
    ar.String(m_strText);
    LOGFONT lf = m_font.LogFont();
    ar.Font(lf);
    if (ar.IsLoading()) SetFont(&lf);
    ar.Dword(m_crBackground);
    ar.Dword(m_crText);
    ar.Bool(m_bBorder);
    ar.Bool(m_bTransparent);
    ar.Int(m_iTextFormat);
    ar.Int(m_iAttachedCurve);
}

// m_iCurve and m_iPoint are not checked here. AdoptLoaded rejects the whole file if they name no
// existing curve and point.
void CChartDataNotation::Serialize(CArchive& ar) {
    SerializeObject(ar);
    ar.Double(m_dX);
    ar.Double(m_dY);
    ar.Int(m_iCurve);
    ar.Int(m_iPoint);
    ar.String(m_strText);
}

// On load, the parts argument is ignored and the part word from the archive decides which sections
// follow. Sections always appear in the order 1, 2, 4, so for example a word of 5 carries
// properties and then measurements, with no curves.
void CChart::Serialize(CArchive& ar, UINT parts) {
    if (ar.IsLoading()) {
        parts = ar.ReadDword();
        // For example, 3 passes, while 0 or 8 throws and leaves the whole load to fail.
        if (parts == 0 || (parts & ~kAllParts)) throw CArchiveException("not a chart archive");
    } else {
        ar.WriteDword(parts);
    }
    if (parts & 1) {
        ar.Dword(m_crBackColor);
        ar.Dword(m_crOuterColor);
        ar.Dword(m_crInnerColor);
        ar.Bool(m_bDoubleBuffer);
        ar.Bool(m_bShowLegend);
        ar.Int(m_iLegendPosition);
        ar.Bool(m_bSnap);
        for (int* v : {&m_iSnapRange, &m_iMarginLeft, &m_iMarginTop, &m_iMarginRight, &m_iMarginBottom,
                       &m_iAxisGap, &m_iSelectedCurve})
            ar.Int(*v);
    }
    if (parts & 2) {
        if (ar.IsLoading()) {
            // Curves come first, then the x axes, then the y axes, each as a count followed by
            // that many records.
            m_curves.resize(static_cast<std::size_t>(ar.ReadCount(kMinCurveRecord)));
            for (CChartDataSerie& c : m_curves) c.Serialize(ar);
            for (std::vector<CChartAxis>* axes : {&m_xAxes, &m_yAxes}) {
                axes->resize(static_cast<std::size_t>(ar.ReadCount(kMinAxisRecord)));
                for (CChartAxis& a : *axes) a.Serialize(ar);
            }
        } else {
            ar.WriteInt(GetCurveCount());
            for (CChartDataSerie& c : m_curves) c.Serialize(ar);
            for (std::vector<CChartAxis>* axes : {&m_xAxes, &m_yAxes}) {
                ar.WriteInt(static_cast<std::int32_t>(axes->size()));
                for (CChartAxis& a : *axes) a.Serialize(ar);
            }
        }
    }
    if (parts & 4) {
        if (ar.IsLoading()) {
            m_measures.resize(static_cast<std::size_t>(ar.ReadCount(kMeasureRecord)));
            // On load, Int fills the four fields of each freshly sized measurement.
            for (TMeasure& m : m_measures)
                for (std::int32_t* v : {&m.curve1, &m.point1, &m.curve2, &m.point2}) ar.Int(*v);
            // Each object record is preceded by a class tag that says which type to build before
            // its Serialize runs.
            const std::int32_t k = ar.ReadCount(kMinObjectRecord);
            for (std::int32_t i = 0; i < k; ++i) {
                const std::string name = ar.ReadClassTag();
                if (name == "CChartLabel") {
                    auto label = std::make_unique<CChartLabel>();
                    label->Serialize(ar);
                    m_objects.push_back(std::move(label));
                } else if (name == "CChartDataNotation") {
                    auto notation = std::make_unique<CChartDataNotation>();
                    notation->Serialize(ar);
                    m_objects.push_back(std::move(notation));
                } else {
                    // An unknown tag throws, so LoadFromBytes returns false and the chart keeps
                    // its old content.
                    throw CArchiveException("unknown object class");
                }
            }
        } else {
            ar.WriteInt(static_cast<std::int32_t>(m_measures.size()));
            for (TMeasure& m : m_measures)
                for (std::int32_t* v : {&m.curve1, &m.point1, &m.curve2, &m.point2}) ar.Int(*v);
            ar.WriteInt(static_cast<std::int32_t>(m_objects.size()));
            for (auto& object : m_objects) {
                if (auto* label = dynamic_cast<CChartLabel*>(object.get())) {
                    // The tag is written before the record so the loader can pick the matching
                    // type.
                    ar.WriteClassTag("CChartLabel");
                    label->Serialize(ar);
                } else if (auto* notation = dynamic_cast<CChartDataNotation*>(object.get())) {
                    ar.WriteClassTag("CChartDataNotation");
                    notation->Serialize(ar);
                }
            }
        }
    }
    // Kept so LoadFromBytes can tell AdoptLoaded which parts the file held.
    if (ar.IsLoading()) m_iLoadedParts = parts;
}

// Returns false without writing anything when parts is zero. The interaction state is cleared
// before saving. Bits outside kAllParts are masked off, so 9 saves only part 1.
bool CChart::SaveToFile(const std::string& path, UINT parts) {
    if (parts == 0) return false;
    m_pActiveTracker = nullptr;
    m_pObjectUnderMouse = nullptr;
    m_iTrackHit = -1;
    CArchive ar;
    Serialize(ar, parts & kAllParts);
    // The result of the atomic write is the result of the save.
    return plat::WriteFileAtomic(path, ar.Bytes());
}

// Any outcome other than a full read of a regular file gives false, and nothing is parsed.
bool CChart::LoadFromFile(const std::string& path) {
    std::string bytes;
    if (plat::ReadRegularFile(path, bytes) != plat::FileRead::Read) return false;
    return LoadFromBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The bytes are parsed into a separate chart. Archive or allocation errors, or bytes left over
// after the last part, give false before this chart is touched. Only then does AdoptLoaded check
// the result and take it over.
bool CChart::LoadFromBytes(std::span<const std::uint8_t> bytes) {
    CChart loaded;
    try {
        CArchive ar(bytes);
        loaded.Serialize(ar, 0);
        // Leftover bytes mean the data is not exactly one chart archive.
        if (ar.Remaining() != 0) return false;
    } catch (const CArchiveException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return AdoptLoaded(loaded, loaded.m_iLoadedParts);
}

// Every index is checked first and any failure returns false before a member of this chart
// changes. Properties are copied only when part 1 was loaded. Curves, axes, measurements and
// objects are moved from loaded in every case.
bool CChart::AdoptLoaded(CChart& loaded, UINT parts) {
    // Every index a drawing follows must name something the file itself holds.
    const auto curveOk = [&loaded](int c) { return c >= 0 && c < loaded.GetCurveCount(); };
    // Each curve's x and y axis indexes must lie within the loaded axis lists.
    for (const CChartDataSerie& c : loaded.m_curves)
        if (c.GetXAxisIndex() < 0 || c.GetXAxisIndex() >= loaded.GetXAxisCount() || c.GetYAxisIndex() < 0 ||
            c.GetYAxisIndex() >= loaded.GetYAxisCount())
            return false;
    for (const TMeasure& m : loaded.m_measures)
        if (!loaded.IsValidMeasure(m)) return false;
    for (const auto& object : loaded.m_objects) {
        if (const auto* n = dynamic_cast<const CChartDataNotation*>(object.get())) {
            // A notation must name an existing curve and a point index below that curve's count.
            if (!curveOk(n->m_iCurve) || n->m_iPoint < 0 ||
                n->m_iPoint >= loaded.GetCurve(n->m_iCurve).GetCount())
                return false;
        } else if (const auto* l = dynamic_cast<const CChartLabel*>(object.get())) {
            // A label is allowed -1 for no curve. Any other value must name a loaded curve.
            if (l->GetCurve() != -1 && !curveOk(l->GetCurve())) return false;
        }
    }

    // Cleared before the objects these may refer to are replaced.
    m_pActiveTracker = nullptr;
    m_pObjectUnderMouse = nullptr;
    m_iTrackHit = -1;
    if (parts & 1) {
        m_crBackColor = loaded.m_crBackColor;
        m_crOuterColor = loaded.m_crOuterColor;
        m_crInnerColor = loaded.m_crInnerColor;
        m_bDoubleBuffer = loaded.m_bDoubleBuffer;
        m_bShowLegend = loaded.m_bShowLegend;
        m_iLegendPosition = loaded.m_iLegendPosition;
        m_bSnap = loaded.m_bSnap;
        m_iSnapRange = loaded.m_iSnapRange;
        m_iMarginLeft = loaded.m_iMarginLeft;
        m_iMarginTop = loaded.m_iMarginTop;
        m_iMarginRight = loaded.m_iMarginRight;
        m_iMarginBottom = loaded.m_iMarginBottom;
        m_iAxisGap = loaded.m_iAxisGap;
        m_iSelectedCurve = loaded.m_iSelectedCurve;
    }
    ResetAll();
    m_curves = std::move(loaded.m_curves);
    m_xAxes = std::move(loaded.m_xAxes);
    m_yAxes = std::move(loaded.m_yAxes);
    m_measures = std::move(loaded.m_measures);
    m_objects = std::move(loaded.m_objects);
    // Each moved curve, axis and object is pointed at this chart as its owner.
    for (CChartDataSerie& c : m_curves) c.SetOwner(this);
    for (CChartAxis& a : m_xAxes) a.SetOwner(this);
    for (CChartAxis& a : m_yAxes) a.SetOwner(this);
    for (auto& o : m_objects) o->SetOwner(this);
    // Only the upper bound is checked. For example, a selection of 5 with 3 curves becomes -1.
    if (m_iSelectedCurve >= GetCurveCount()) m_iSelectedCurve = -1;
    Invalidate();
    return true;
}
