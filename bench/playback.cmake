# Benchmarks of playback: bench_playback_velmora plays one station of a real Velmora and
# bench_playback_server serves the stream; bench/run-playback compares them with gst-launch
# and mpv on the same loopback stream.
find_package(Qt6 REQUIRED COMPONENTS Network)

add_executable(bench_playback_velmora PlaybackVelmora.cpp)
target_link_libraries(bench_playback_velmora PRIVATE velmora_app)

add_executable(bench_playback_server PlaybackServer.cpp
               ${CMAKE_SOURCE_DIR}/tests/playback/StreamServer.cpp
               ${CMAKE_SOURCE_DIR}/tests/playback/StreamServer.h)
target_include_directories(bench_playback_server PRIVATE ${CMAKE_SOURCE_DIR}/tests/playback)
target_link_libraries(bench_playback_server PRIVATE Qt6::Network)
target_compile_definitions(bench_playback_server PRIVATE
    VELMORA_TONE="${CMAKE_SOURCE_DIR}/tests/playback/fixtures/tone.mp3")
