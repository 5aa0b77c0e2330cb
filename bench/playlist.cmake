# Station URLs that answer with a playlist: bench_playlist_url plays stations of each form
# from loopback servers inside one Velmora and compares the time from dial: to ready with that
# of the stream the playlist leads to.
find_package(Qt6 REQUIRED COMPONENTS Network)

add_executable(bench_playlist_url PlaylistUrlBench.cpp
               ${CMAKE_SOURCE_DIR}/tests/playback/StreamServer.cpp
               ${CMAKE_SOURCE_DIR}/tests/playback/DocumentServer.cpp)
target_include_directories(bench_playlist_url PRIVATE ${CMAKE_SOURCE_DIR}/tests/playback)
target_link_libraries(bench_playlist_url PRIVATE velmora_app Qt6::Network)
target_compile_definitions(bench_playlist_url PRIVATE
    VELMORA_TONE="${CMAKE_SOURCE_DIR}/tests/playback/fixtures/tone.mp3")
