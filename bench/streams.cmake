# Velmora beside other players on every form of stream: bench_play_stations plays stations of a
# real Velmora one after the other, bench_stream_servers serves the streams and playlists, and
# bench/run-streams times both against cvlc and gst-launch-1.0 playbin.
find_package(Qt6 REQUIRED COMPONENTS Network)

add_executable(bench_play_stations PlayStations.cpp)
target_link_libraries(bench_play_stations PRIVATE velmora_app)

add_executable(bench_stream_servers StreamServers.cpp
               ${CMAKE_SOURCE_DIR}/tests/playback/StreamServer.cpp
               ${CMAKE_SOURCE_DIR}/tests/playback/HlsServer.cpp
               ${CMAKE_SOURCE_DIR}/tests/playback/DocumentServer.cpp)
target_include_directories(bench_stream_servers PRIVATE ${CMAKE_SOURCE_DIR}/tests/playback)
target_link_libraries(bench_stream_servers PRIVATE Qt6::Network)
target_compile_definitions(bench_stream_servers PRIVATE
    VELMORA_TONE="${CMAKE_SOURCE_DIR}/tests/playback/fixtures/tone.mp3")
