# Benchmark of the station table: removing selected rows and moving one by drag, on a
# hundred thousand stations.
add_executable(bench_table TableBench.cpp LaunchedProgram.cpp LaunchedProgram.h)
target_link_libraries(bench_table PRIVATE velmora_app velmora_bench_data Qt6::Test
                                          benchmark::benchmark)
