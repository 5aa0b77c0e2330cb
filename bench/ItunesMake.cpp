// Writes a made-up iTunes Library XML file as iTunes exports one: N tracks of about 25 keys
// each, one in a hundred of them a stream ("Track Type" "URL"), and one playlist of them all.
// Usage: bench_itunes_make PATH [TRACKS]

#include <cstdio>
#include <cstdlib>

// Writes the file from top to bottom as it goes and keeps no document in memory, so a large count
// costs disk space rather than memory. Each value is fixed or computed from the track's index, so
// the same count gives the same bytes. The exit status is 2 without a path and 1 when the file
// cannot be opened or closed.
int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH [TRACKS]\n", argv[0]);
        return 2;
    }
    // Text that is not a number becomes 0; both loops below then do nothing, and the result is
    // still a complete plist with an empty track dictionary.
    const long tracks = argc > 2 ? std::atol(argv[2]) : 100000;
    std::FILE *out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    // Written with fputs, which takes the text as it stands: in an fprintf format the percent sign
    // of iTunes%20Media would start a conversion.
    std::fputs(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "\t<key>Major Version</key><integer>1</integer>\n"
        "\t<key>Minor Version</key><integer>1</integer>\n"
        "\t<key>Application Version</key><string>12.9.5.5</string>\n"
        "\t<key>Music Folder</key><string>file:///Users/me/Music/iTunes/iTunes%20Media/</string>\n"
        "\t<key>Tracks</key>\n\t<dict>\n",
        out);
    for (long i = 0; i < tracks; ++i) {
        // The same id serves as dictionary key, as Track ID and in the playlist at the end, and
        // all three have to agree for the playlist to resolve.
        const long id = 1000 + i;
        // Tracks 7, 107, 207 and so on are streams: the default count gives 1000 of them, a count
        // of 7 or less gives none.
        const bool stream = i % 100 == 7;
        std::fprintf(out, "\t\t<key>%ld</key>\n\t\t<dict>\n", id);
        std::fprintf(out, "\t\t\t<key>Track ID</key><integer>%ld</integer>\n", id);
        std::fprintf(out, "\t\t\t<key>Name</key><string>%s %ld &amp; Friends</string>\n",
                     stream ? "Radio" : "Song", i);
        // The remainder makes artists recur: track 997 is by Artist 0 again.
        std::fprintf(out, "\t\t\t<key>Artist</key><string>Artist %ld</string>\n", i % 997);
        std::fprintf(out, "\t\t\t<key>Album Artist</key><string>Artist %ld</string>\n", i % 997);
        std::fprintf(
            out,
            "\t\t\t<key>Composer</key><string>Composer %ld and the arranging orchestra</string>\n",
            i % 331);
        // Twelve tracks in a row share an album, in step with Track Count: track 25 is on album 25
        // / 12 = 2 as number 25 % 12 + 1 = 2.
        std::fprintf(out,
                     "\t\t\t<key>Album</key><string>Album number %ld of the collected studio "
                     "recordings</string>\n",
                     i / 12);
        std::fprintf(out, "\t\t\t<key>Genre</key><string>Jazz</string>\n");
        std::fprintf(out, "\t\t\t<key>Kind</key><string>%s</string>\n",
                     stream ? "Internet audio stream" : "AAC audio file");
        std::fprintf(out, "\t\t\t<key>Size</key><integer>%ld</integer>\n", 4000000 + i * 17);
        std::fprintf(out, "\t\t\t<key>Total Time</key><integer>%ld</integer>\n",
                     180000 + i % 60000);
        std::fprintf(out, "\t\t\t<key>Disc Number</key><integer>1</integer>\n");
        std::fprintf(out, "\t\t\t<key>Disc Count</key><integer>1</integer>\n");
        std::fprintf(out, "\t\t\t<key>Track Number</key><integer>%ld</integer>\n", i % 12 + 1);
        std::fprintf(out, "\t\t\t<key>Track Count</key><integer>12</integer>\n");
        std::fprintf(out, "\t\t\t<key>Year</key><integer>%ld</integer>\n", 1950 + i % 70);
        std::fprintf(out, "\t\t\t<key>Date Modified</key><date>2019-03-01T10:00:00Z</date>\n");
        std::fprintf(out, "\t\t\t<key>Date Added</key><date>2019-03-01T10:00:00Z</date>\n");
        std::fprintf(out, "\t\t\t<key>Bit Rate</key><integer>256</integer>\n");
        std::fprintf(out, "\t\t\t<key>Sample Rate</key><integer>44100</integer>\n");
        std::fprintf(out, "\t\t\t<key>Play Count</key><integer>%ld</integer>\n", i % 40);
        std::fprintf(out, "\t\t\t<key>Play Date</key><integer>3600000000</integer>\n");
        std::fprintf(out, "\t\t\t<key>Play Date UTC</key><date>2018-01-01T10:00:00Z</date>\n");
        // Padded with zeros to 16 hexadecimal digits: id 1000 gives 0000026A08B35B68.
        std::fprintf(out, "\t\t\t<key>Persistent ID</key><string>%016lX</string>\n",
                     id * 2654435761L);
        std::fprintf(out, "\t\t\t<key>Track Type</key><string>%s</string>\n",
                     stream ? "URL" : "File");
        // Percent signs are doubled because this is an fprintf format. Track 25 ends in
        // Album%202/02%20Song.m4a, the album and number its keys above state.
        if (stream)
            std::fprintf(
                out,
                "\t\t\t<key>Location</key><string>http://stream%ld.example:8000/live</string>\n",
                i);
        else
            std::fprintf(
                out,
                "\t\t\t<key>Location</key><string>file:///Users/me/Music/iTunes/"
                "iTunes%%20Media/Music/Artist%%20%ld/Album%%20%ld/%02ld%%20Song.m4a</string>\n",
                i % 997, i / 12, i % 12 + 1);
        std::fputs("\t\t</dict>\n", out);
    }
    std::fputs("\t</dict>\n\t<key>Playlists</key>\n\t<array>\n\t\t<dict>\n"
               "\t\t\t<key>Name</key><string>Radio</string>\n"
               "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n",
               out);
    // Has to count exactly as the track loop does, from 1000 up, or entries would point at tracks
    // that do not exist.
    for (long i = 0; i < tracks; ++i)
        std::fprintf(out, "\t\t\t\t<dict><key>Track ID</key><integer>%ld</integer></dict>\n",
                     1000 + i);
    std::fputs("\t\t\t</array>\n\t\t</dict>\n\t</array>\n</dict>\n</plist>\n", out);
    // Closing writes out what is still buffered, so a failure at that last step also gives status
    // 1.
    return std::fclose(out) == 0 ? 0 : 1;
}
