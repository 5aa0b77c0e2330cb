# Station URLs that answer with a playlist: bench_playlist_url plays stations of each form
# from loopback servers inside one Velmora and compares the time from dial: to ready with that
# of the stream the playlist leads to.
find_package(Qt6 REQUIRED COMPONENTS Network)

add_executable(bench_playlist_url PlaylistUrlBench.cpp)
target_link_libraries(bench_playlist_url PRIVATE velmora_app velmora_bench_servers)
