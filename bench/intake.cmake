# Benchmarks of the station intake, run by bench/run-intake: the iTunes import beside expat
# alone and Python's plistlib on one generated library, and the station file's export and
# re-import.
add_executable(bench_itunes_make ItunesMake.cpp)

add_executable(bench_itunes_import ItunesImport.cpp)
target_link_libraries(bench_itunes_import PRIVATE velmora_intake)

add_executable(bench_expat ExpatCeiling.cpp)
target_link_libraries(bench_expat PRIVATE Qt6::Core EXPAT::EXPAT)

add_executable(bench_station_file StationFileBench.cpp)
target_link_libraries(bench_station_file PRIVATE velmora_intake velmora_bench_data)

# Stations coming in on a launched program: Import Playlist of 10,000 entries, Add Station.
add_executable(bench_playlist_import PlaylistImportBench.cpp LaunchedProgram.cpp
                                     LaunchedProgram.h)
target_link_libraries(bench_playlist_import PRIVATE velmora_app velmora_bench_data
                                                    benchmark::benchmark)
