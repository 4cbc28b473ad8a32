# The whole program offscreen with simulated sensors streaming 5000 records a second each: records
# lost, UI-thread stalls, the UI thread's share of a core and peak memory, one sensor against four.
# TRQK_BENCH_SECONDS=5 makes a quick run of it.
bench_add(bench_program SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ProgramBench.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/UiStackSampler.cpp LIBS trqk_program trqk_sensorsim)
