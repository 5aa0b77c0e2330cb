# bench_plist_xml: the streaming property-list reader against expat alone on an iTunes-style
# library made in memory.
add_executable(bench_plist_xml ${CMAKE_CURRENT_LIST_DIR}/PlistXmlReaderBench.cpp)
target_link_libraries(bench_plist_xml PRIVATE velmora_plist)
