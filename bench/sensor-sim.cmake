# The simulated sensor's pace on the machine's clock: records a second at a rate code, bytes a
# second on a line that carries less than the stream asks for.
bench_add(bench_sensor_sim
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SensorSimBench.cpp ${PROJECT_SOURCE_DIR}/tests/sensor-sim/PtyClient.cpp
  LIBS trqk_sensorsim)
