# bench_plist_xml: the streaming property-list reader against expat alone on an iTunes-style
# library made in memory.
add_executable(bench_plist_xml ${CMAKE_CURRENT_LIST_DIR}/PlistXmlReaderBench.cpp)
target_link_libraries(bench_plist_xml PRIVATE velmora_plist)

# bench_plist_write: one binary write of a long station list as the store's writer makes it.
add_executable(bench_plist_write ${CMAKE_CURRENT_LIST_DIR}/PlistWriteBench.cpp)
target_link_libraries(bench_plist_write PRIVATE velmora_bench_data)
