# Chart painting: 10 curves of 10^4, 10^6 and 10^7 points into a 1600 x 900 bitmap, against a bare
# QPainter polyline of the same points, and against the plotting library of the libqcustomplot-dev
# package, which scripts/deps installs for a benchmark build.
bench_add(bench_chart SOURCES ChartBench.cpp LIBS trqk_chart)
find_path(TRQK_QCUSTOMPLOT_INCLUDE qcustomplot.h)
find_library(TRQK_QCUSTOMPLOT_LIB NAMES QCustomPlotQt6)
if(TRQK_QCUSTOMPLOT_INCLUDE AND TRQK_QCUSTOMPLOT_LIB)
  find_package(Qt6 COMPONENTS PrintSupport)
  target_compile_definitions(bench_chart PRIVATE TRQK_HAVE_PEER_PLOT QCUSTOMPLOT_USE_LIBRARY)
  target_include_directories(bench_chart SYSTEM PRIVATE ${TRQK_QCUSTOMPLOT_INCLUDE})
  target_link_libraries(bench_chart PRIVATE ${TRQK_QCUSTOMPLOT_LIB} Qt6::PrintSupport Qt6::Widgets)
  message(STATUS "Chart benchmark: comparing with ${TRQK_QCUSTOMPLOT_LIB}")
else()
  message(FATAL_ERROR "The chart benchmark compares with the plotting library of libqcustomplot-dev, "
                      "which is missing: run scripts/deps -DTRQK_BENCH=ON first.")
endif()

# Zoom and pan while dragging against a full repaint, and the cursor's point look-up against a
# linear scan.
bench_add(bench_chart_tools SOURCES ChartToolsBench.cpp LIBS trqk_chart Qt6::Widgets)
