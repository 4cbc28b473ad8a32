# The Ethernet interface module's configuration dialog against a simulated module: the longest
# time the window's thread is held while the search and the default set-up run.
bench_add(bench_ethernet SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EthernetBench.cpp
  LIBS trqk_ethernet trqk_modulesim)
