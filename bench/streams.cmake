# Velmora beside other players on every form of stream: bench_play_stations plays stations of a
# real Velmora one after the other, bench_stream_servers serves the streams and playlists, and
# bench/run-streams times both against cvlc and gst-launch-1.0 playbin.
find_package(Qt6 REQUIRED COMPONENTS Network)

add_executable(bench_play_stations PlayStations.cpp)
target_link_libraries(bench_play_stations PRIVATE velmora_app)

add_executable(bench_stream_servers StreamServers.cpp)
target_link_libraries(bench_stream_servers PRIVATE velmora_bench_servers)
