bench_add(bench_ports SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PortsBench.cpp LIBS trqk_ports)
# The device map and the port names at 200,000 lines: each reading a port list makes.
bench_add(bench_device_files SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DeviceFilesBench.cpp LIBS trqk_platform_devices)
