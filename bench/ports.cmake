bench_add(bench_ports SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PortsBench.cpp LIBS trqk_ports)
