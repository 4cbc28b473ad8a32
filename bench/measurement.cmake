# Writing a long run's measured values against a bare std::to_chars loop making the same bytes.
bench_add(bench_measurement SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ExportBench.cpp LIBS trqk_measurement)

# The end of a 1,000,000-point run written into its automatic file, and a run into a file of all runs
# that already holds 500 MB: the longest UI-thread stall.
bench_add(bench_run_end SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RunEndBench.cpp LIBS trqk_measurement)
