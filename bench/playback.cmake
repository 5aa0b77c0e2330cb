# Benchmarks of playback: bench_playback_velmora plays one station of a real Velmora and
# bench_playback_server serves the stream; bench/run-playback compares them with gst-launch
# and mpv on the same loopback stream.
find_package(Qt6 REQUIRED COMPONENTS Network)

add_executable(bench_playback_velmora PlaybackVelmora.cpp)
target_link_libraries(bench_playback_velmora PRIVATE velmora_app)

add_executable(bench_playback_server PlaybackServer.cpp)
target_link_libraries(bench_playback_server PRIVATE velmora_bench_servers)
