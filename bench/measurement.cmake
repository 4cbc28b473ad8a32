# Writing a long run's measured values against a bare std::to_chars loop making the same bytes.
bench_add(bench_measurement SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ExportBench.cpp LIBS trqk_measurement)
