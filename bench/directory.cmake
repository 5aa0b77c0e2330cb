# Benchmark of the station directory window: answers shown, columns sorted, typing against a
# loopback directory (the tests' own, over HTTPS with an authority made by openssl).
find_package(GTest REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Network Test)
add_executable(bench_directory DirectoryBench.cpp ${CMAKE_SOURCE_DIR}/tests/directory/FakeDirectory.cpp)
target_include_directories(bench_directory PRIVATE ${CMAKE_SOURCE_DIR}/tests/directory)
target_link_libraries(bench_directory PRIVATE velmora_directory Qt6::Network Qt6::Test GTest::gtest
                                              benchmark::benchmark)
