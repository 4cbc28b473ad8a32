# The curve store: appending a sample of four channels against a bare append of the same values to
# vectors, and the memory a curve of 2,000,000 points takes.
bench_add(bench_displays SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CurveStoreBench.cpp LIBS trqk_displays)
# A sample of four channels through the value distribution into the curve store, against a bare
# append of the same values to vectors.
bench_add(bench_value_distribution SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ValueDistributionBench.cpp
  LIBS trqk_displays)
