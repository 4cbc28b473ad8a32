# Printing the chart: its bitmap turned by 270 degrees and a ".bmp" file of that size read for the
# page, each against a plain copy of the same pixels in the same run.
bench_add(bench_controls SOURCES ControlsBench.cpp LIBS trqk_controls)
