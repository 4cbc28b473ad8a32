bench_add(bench_sensorlink SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/StreamDecoderBench.cpp
  LIBS trqk_sensorlink trqk_sensorsim)
