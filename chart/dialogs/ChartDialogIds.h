// Control IDs of the chart's property dialogs, so the application can re-text their controls.
#pragma once

#include "platform/WinTypes.h"

namespace chartdlg {

constexpr UINT IDC_APPLY = 5002;

// The sheet.
constexpr UINT IDC_TABS = 6073;

// The chart page.
constexpr UINT IDC_BGCOL = 6047;
constexpr UINT IDC_EXTCOL = 6048;
constexpr UINT IDC_INTCOL = 6049;
constexpr UINT IDC_CBSHOWLEGEND = 6050;
constexpr UINT IDC_LEGENDSIDE = 6051;
constexpr UINT IDC_CBDOUBLEBUFFER = 6052;
constexpr UINT IDC_SEL_XAXIS = 6055;
constexpr UINT IDC_SELCURVE = 6057;
constexpr UINT IDC_SEL_YAXIS = 6070;
constexpr UINT IDC_SNAPSPIN = 6074;
constexpr UINT IDC_SNAPRANGE = 6075;
constexpr UINT IDC_CBSNAP = 6076;

// The axis page.
constexpr UINT IDC_AXSCFONT = 6001;
constexpr UINT IDC_AXFONT = 6002;
constexpr UINT IDC_AXCOL = 6007;
constexpr UINT IDC_CBVISIBLE = 6009;
constexpr UINT IDC_AXLABEL = 6010;
constexpr UINT IDC_AXMAX = 6013;
constexpr UINT IDC_CBGRID = 6014;
constexpr UINT IDC_CBTIMEAXIS = 6015;
constexpr UINT IDC_DECPLACES = 6016;
constexpr UINT IDC_DECPLACESSPIN = 6017;
constexpr UINT IDC_ARROWSZ = 6018;
constexpr UINT IDC_ARROWSZSPIN = 6019;
constexpr UINT IDC_TICKSZ = 6020;
constexpr UINT IDC_TICKSZSPIN = 6021;
constexpr UINT IDC_MARKSZ = 6022;
constexpr UINT IDC_MARKSZSPIN = 6023;
constexpr UINT IDC_AXSTEPWIDTH = 6024;
constexpr UINT IDC_MINDATE = 6025;
constexpr UINT IDC_MINTIME = 6026;
constexpr UINT IDC_MAXDATE = 6029;
constexpr UINT IDC_MAXTIME = 6030;
constexpr UINT IDC_GRIDCOL = 6033;
constexpr UINT IDC_CBAUTOSCALE = 6039;
constexpr UINT IDC_AXMIN = 6040;
constexpr UINT IDC_TIMEFORMAT = 6046;
constexpr UINT IDC_CBSHOWMARKERS = 6058;
constexpr UINT IDC_GRIDSTYLE = 6072;
constexpr UINT IDC_AXADJ = 6077;
constexpr UINT IDC_TIMESTEP = 6081;
constexpr UINT IDC_TIMEUNIT = 6083;

// The curve page (6007, 6009, 6010, 6022 and 6023 as on the axis page).
constexpr UINT IDC_FILLTO = 1000;
constexpr UINT IDC_LINEWIDTHSPIN = 6006;
constexpr UINT IDC_LINESTYLE = 6008;
constexpr UINT IDC_CBFILL = 6011;
constexpr UINT IDC_CBTRANSPARENT = 6012;
constexpr UINT IDC_DRAWKIND = 6034;
constexpr UINT IDC_LINEWIDTH = 6035;
constexpr UINT IDC_CBMARKER = 6038;
constexpr UINT IDC_RDSYM = 6059;
constexpr UINT IDC_SYMBOL = 6060;
constexpr UINT IDC_MARKERTYPE = 6062;
// The fill pattern radios, pattern 0 ... 6.
constexpr UINT IDC_PATTERN[7] = {6045, 6027, 6028, 6042, 6043, 6031, 6032};

// The label dialog (6007 the background colour).
constexpr UINT IDC_CBBORDER = 6054;
constexpr UINT IDC_ALIGNMENT = 6056;
constexpr UINT IDC_FONT = 6068;
constexpr UINT IDC_CURVE = 6071;
constexpr UINT IDC_CBLABELTRANSPARENT = 6078;

// The moving-average dialog (6034 the kind, as the drawing kind of the curve page).
constexpr UINT IDC_AVGKIND = 6034;
constexpr UINT IDC_WINDOWSIZE = 6063;
constexpr UINT IDC_WINDOWSPIN = 6064;

// The trend dialog.
constexpr UINT IDC_EXTENSIONSPIN = 6069;
constexpr UINT IDC_EXTENSION = 6079;
constexpr UINT IDC_MAXDEGREE = 6082;
constexpr UINT IDC_MAXDEGREESPIN = 6084;

// The curve page's buttons that add derived curves.
constexpr UINT IDC_ADDMOVINGAVG = 6090;
constexpr UINT IDC_ADDLINEARTREND = 6091;
constexpr UINT IDC_ADDCUBICTREND = 6092;
constexpr UINT IDC_ADDPOLYTREND = 6093;

}  // namespace chartdlg
