# The curve store: appending a sample of four channels against a bare append of the same values to
# vectors, and the memory a curve of 2,000,000 points takes.
bench_add(bench_displays SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CurveStoreBench.cpp LIBS trqk_displays)

# The live chart during a four-channel run at 5000 values a second per channel: the redraw of the
# 60 s window against the chart core's paint of the same points, and the longest UI-thread stall.
bench_add(bench_live_chart SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LiveChartBench.cpp LIBS trqk_displays)

# A sample of four channels through the value distribution into the curve store, against a bare
# append of the same values to vectors.
bench_add(bench_value_distribution SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ValueDistributionBench.cpp
  LIBS trqk_displays)
