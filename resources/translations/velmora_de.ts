<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Velmora</name>
    <message>
        <source>No stations yet.
Drop playlist files here, or choose Station ▸ Add Station… or File ▸ Import Playlist…</source>
        <translation>Noch keine Sender.
Ziehen Sie Wiedergabelisten hierher, oder wählen Sie Sender ▸ Sender hinzufügen… oder Datei ▸ Wiedergabeliste importieren…</translation>
    </message>
    <message>
        <source>Select a playlist. Its stations will take the playlist's name as tag.</source>
        <translation>Wählen Sie eine Wiedergabeliste. Ihre Sender erhalten den Namen der Liste als Tag.</translation>
    </message>
    <message>
        <source>1 station added</source>
        <translation>1 Sender hinzugefügt</translation>
    </message>
    <message>
        <source>%1 stations added</source>
        <translation>%1 Sender hinzugefügt</translation>
    </message>
    <message>
        <source>%1 already known</source>
        <translation>%1 schon bekannt</translation>
    </message>
    <message>
        <source>Add Station</source>
        <translation>Sender hinzufügen</translation>
    </message>
    <message>
        <source>The URL's host when left empty</source>
        <translation>Der Host der URL, wenn leer</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>URL:</source>
        <translation>URL:</translation>
    </message>
    <message>
        <source>Tag:</source>
        <translation>Tag:</translation>
    </message>
    <message>
        <source>Invalid URL</source>
        <translation>Ungültige URL</translation>
    </message>
    <message>
        <source>URL already exists</source>
        <translation>Die URL ist bereits vorhanden</translation>
    </message>
    <message>
        <source>Export all the stations to .plist file.</source>
        <translation>Alle Sender in eine .plist-Datei exportieren.</translation>
    </message>
    <message>
        <source>Station files</source>
        <translation>Senderdateien</translation>
    </message>
    <message>
        <source>Select exported .plist file.</source>
        <translation>Exportierte .plist-Datei auswählen.</translation>
    </message>
    <message>
        <source>Select XML file exported from iTunes. Found links will take the name of document title as tag.</source>
        <translation>Aus iTunes exportierte XML-Datei auswählen. Gefundene Links erhalten den Titel des Dokuments als Tag.</translation>
    </message>
    <message>
        <source>iTunes playlists</source>
        <translation>iTunes-Wiedergabelisten</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Überblick</translation>
    </message>
    <message>
        <source>After the Music.app replaced the iTunes, we have not been able to reach Internet Radio stations. This Internet Radio Client is a substitution.</source>
        <translation>Seit die Music.app iTunes abgelöst hat, sind Internetradiosender dort nicht mehr zu erreichen. Dieser Internetradio-Client ist ein Ersatz dafür.</translation>
    </message>
    <message>
        <source>Adding stations</source>
        <translation>Sender hinzufügen</translation>
    </message>
    <message>
        <source>Drop .webloc, .m3u, .pls or .asx files onto the window, or open files with Velmora from the file manager, to add them to the table. </source>
        <translation>Ziehen Sie .webloc-, .m3u-, .pls- oder .asx-Dateien auf das Fenster oder öffnen Sie sie im Dateimanager mit Velmora, um sie der Tabelle hinzuzufügen. </translation>
    </message>
    <message>
        <source>Playback</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Select a station on the table, press Ctrl+R or double click to play or stop.</source>
        <translation>Wählen Sie einen Sender in der Tabelle aus und drücken Sie Strg+R oder doppelklicken Sie ihn, um die Wiedergabe zu starten oder zu stoppen.</translation>
    </message>
    <message>
        <source>Edit station ID</source>
        <translation>Sendernamen bearbeiten</translation>
    </message>
    <message>
        <source>With a station selected, press return to edit a station name.</source>
        <translation>Drücken Sie bei ausgewähltem Sender die Eingabetaste, um seinen Namen zu bearbeiten.</translation>
    </message>
    <message>
        <source>Station tagging</source>
        <translation>Sender mit Tags versehen</translation>
    </message>
    <message>
        <source>Ctrl+I to get info for selected station, where you can set a tag. Use tag to classify stations, like genres, musician or anything you like.</source>
        <translation>Mit Strg+I öffnen Sie die Informationen zum ausgewählten Sender; dort können Sie ein Tag vergeben. Mit Tags ordnen Sie Ihre Sender ein, etwa nach Genre, Musiker oder wonach immer Sie möchten.</translation>
    </message>
    <message>
        <source>Export and import</source>
        <translation>Export und Import</translation>
    </message>
    <message>
        <source>Under File menu, you can export or import stations in propertylist format. You can also import from XML exported from iTunes. On iTunes, create a playlist&gt; drag stations you like. And from the menu&gt; File&gt; Library&gt; Export Playlist&gt; Save as XML. Then you can import it into Velmora. XML's title becomes a tag in Velmora.</source>
        <translation>Im Menü „Datei“ können Sie Sender im Property-List-Format exportieren und importieren. Sie können auch aus iTunes exportiertes XML importieren: Legen Sie in iTunes eine Wiedergabeliste an und ziehen Sie die gewünschten Sender hinein. Wählen Sie dann im Menü „Datei“ &gt; „Mediathek“ &gt; „Wiedergabeliste exportieren“ und sichern Sie als XML. Diese Datei können Sie anschließend in Velmora importieren. Der Titel der XML-Datei wird in Velmora zum Tag.</translation>
    </message>
    <message>
        <source>Streaming URLs</source>
        <translation>Stream-URLs</translation>
    </message>
    <message>
        <source>Radio stations' web sites can be found at directory sites such as www.radio-browser.info, www.shoutcast.com and www.internet-radio.com, or by searching the web for internet radio stations on Google or a similar search engine. Even where a site plays a station, its streaming URL is hard to find, and the browser's developer tools and some knowledge may be needed. The steps below use Firefox or Chromium. Play the station on its web site and press Ctrl+Shift+I to show the developer tools; choose the Network tab, where the request that keeps on loading, often of type audio or media, is usually the stream. Right-click it and copy its URL, then try it in a new browser tab: if it works, the browser plays the stream. Then make a file that Velmora takes: a text file whose name ends in .m3u and that holds the URL as its first line that is neither blank nor begins with #, or a .webloc file. Of a playlist that names several streams, a dropped or opened file gives the first: in .m3u and .m3u8 files the first line that is neither blank nor a # line, in .pls files the first FileN= entry, in .xspf files the first track's location, in .asx files the first entry's ref. Finally open that file with Velmora: drop it onto Velmora's window, or choose Velmora in your file manager's Open With menu.</source>
        <translation>Die Websites von Radiosendern finden Sie in Verzeichnissen wie www.radio-browser.info, www.shoutcast.com und www.internet-radio.com oder über eine Websuche nach Internetradiosendern mit Google oder einer ähnlichen Suchmaschine. Auch wenn eine Website einen Sender abspielt, ist seine Stream-URL oft schwer zu finden; dafür braucht es die Entwicklerwerkzeuge des Browsers und etwas Sachkenntnis. Die folgenden Schritte gelten für Firefox oder Chromium. Spielen Sie den Sender auf seiner Website ab und drücken Sie Strg+Umschalt+I, um die Entwicklerwerkzeuge zu öffnen. Wählen Sie den Reiter „Netzwerk“: Die Anfrage, die immer weiter lädt, oft vom Typ „audio“ oder „media“, ist meist der Stream. Klicken Sie sie mit der rechten Maustaste an, kopieren Sie ihre URL und probieren Sie sie in einem neuen Browser-Tab aus: Funktioniert sie, spielt der Browser den Stream ab. Legen Sie dann eine Datei an, die Velmora versteht: eine Textdatei, deren Name auf .m3u endet und deren erste Zeile, die weder leer ist noch mit # beginnt, die URL enthält, oder eine .webloc-Datei. Nennt eine Wiedergabeliste mehrere Streams, gibt eine abgelegte oder geöffnete Datei den ersten: in .m3u- und .m3u8-Dateien die erste Zeile, die weder leer ist noch mit # beginnt, in .pls-Dateien den ersten FileN=-Eintrag, in .xspf-Dateien die location des ersten Titels, in .asx-Dateien die ref des ersten Eintrags. Öffnen Sie diese Datei zum Schluss mit Velmora: Ziehen Sie sie in das Fenster von Velmora oder wählen Sie Velmora im Menü „Öffnen mit“ Ihres Dateimanagers.</translation>
    </message>
    <message>
        <source>Reading the iTunes playlist…</source>
        <translation>iTunes-Wiedergabeliste wird gelesen…</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>Alle Dateien</translation>
    </message>
    <message>
        <source>Removing a Station</source>
        <translation>Sender entfernen</translation>
    </message>
    <message>
        <source>You are going to remove selected station. Do you want to continue ?</source>
        <translation>Der ausgewählte Sender wird entfernt. Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>Wiedergabelisten</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Exported Stations</source>
        <translation>Exportierte Sender</translation>
    </message>
    <message>
        <source>Settings Cannot Be Saved</source>
        <translation>Einstellungen können nicht gesichert werden</translation>
    </message>
    <message>
        <source>Velmora cannot write its settings file, so changes to the station list are not kept yet. It tries again with every change and when it quits.</source>
        <translation>Velmora kann seine Einstellungsdatei nicht schreiben, daher werden Änderungen an der Senderliste noch nicht gesichert. Velmora versucht es bei jeder Änderung und beim Beenden erneut.</translation>
    </message>
    <message>
        <source>Failed Adding a Station</source>
        <translation>Sender konnte nicht hinzugefügt werden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Open playlists or web links as stations.</source>
        <translation>Wiedergabelisten oder Weblinks als Sender öffnen.</translation>
    </message>
    <message>
        <source>Reconnecting…</source>
        <translation>Verbindung wird wiederhergestellt…</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Wiedergeben</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stoppen</translation>
    </message>
    <message>
        <source>&amp;Rename</source>
        <translation>&amp;Umbenennen</translation>
    </message>
    <message>
        <source>&amp;Copy Stream URL</source>
        <translation>Stream-URL &amp;kopieren</translation>
    </message>
    <message>
        <source>Re&amp;move…</source>
        <translation>&amp;Entfernen…</translation>
    </message>
    <message>
        <source>Close to &amp;Tray</source>
        <translation>Beim Schließen in den &amp;Infobereich</translation>
    </message>
    <message>
        <source>&amp;Notify on New Title</source>
        <translation>Bei neuem Titel &amp;benachrichtigen</translation>
    </message>
    <message>
        <source>Sleep &amp;Timer</source>
        <translation>Ein&amp;schlaftimer</translation>
    </message>
    <message>
        <source>&amp;Off</source>
        <translation>&amp;Aus</translation>
    </message>
    <message>
        <source>%1 Minutes</source>
        <translation>%1 Minuten</translation>
    </message>
    <message>
        <source>Playing a radio stream</source>
        <translation>Ein Radiostream wird wiedergegeben</translation>
    </message>
    <message>
        <source>Version %1 is available.</source>
        <translation>Version %1 ist verfügbar.</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Land</translation>
    </message>
    <message>
        <source>Codec</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>Votes</source>
        <translation>Stimmen</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Add to Stations</source>
        <translation>Zu den Sendern hinzufügen</translation>
    </message>
    <message>
        <source>Find Stations</source>
        <translation>Sender finden</translation>
    </message>
    <message>
        <source>Search stations by name</source>
        <translation>Sender nach Namen suchen</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>Suche läuft…</translation>
    </message>
    <message>
        <source>No stations found.</source>
        <translation>Keine Sender gefunden.</translation>
    </message>
    <message>
        <source>%1 stations</source>
        <translation>%1 Sender</translation>
    </message>
    <message>
        <source>The station directory cannot be reached. Check the network connection and try again.</source>
        <translation>Das Senderverzeichnis ist nicht erreichbar. Prüfen Sie die Netzwerkverbindung und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The station directory sent an answer that cannot be read. Try again later.</source>
        <translation>Das Senderverzeichnis hat eine unlesbare Antwort geschickt. Versuchen Sie es später erneut.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Import Play&amp;list…</source>
        <translation>Wiedergabe&amp;liste importieren…</translation>
    </message>
    <message>
        <source>&amp;Add Station…</source>
        <translation>Sender &amp;hinzufügen…</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Station</source>
        <translation>&amp;Sender</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>Ö&amp;ffnen…</translation>
    </message>
    <message>
        <source>&amp;Import Stations…</source>
        <translation>Sender &amp;importieren…</translation>
    </message>
    <message>
        <source>&amp;Export Stations…</source>
        <translation>Sender &amp;exportieren…</translation>
    </message>
    <message>
        <source>Import iTunes &amp;Playlist…</source>
        <translation>iTunes-&amp;Wiedergabeliste importieren…</translation>
    </message>
    <message>
        <source>&amp;Play/Stop</source>
        <translation>&amp;Wiedergabe/Stopp</translation>
    </message>
    <message>
        <source>Station &amp;Info…</source>
        <translation>Sender&amp;informationen…</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Velmora &amp;Help</source>
        <translation>Velmora-&amp;Hilfe</translation>
    </message>
    <message>
        <source>Check for Updates at Start</source>
        <translation>Beim Start nach Aktualisierungen suchen</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Volume &amp;Up</source>
        <translation>&amp;Lauter</translation>
    </message>
    <message>
        <source>Volume &amp;Down</source>
        <translation>Lei&amp;ser</translation>
    </message>
    <message>
        <source>&amp;Find Stations…</source>
        <translation>Sender &amp;finden…</translation>
    </message>
</context>
<context>
    <name>InfoSheet</name>
    <message>
        <source>Station Info</source>
        <translation>Senderinformationen</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>URL:</source>
        <translation>URL:</translation>
    </message>
    <message>
        <source>Tag:</source>
        <translation>Tag:</translation>
    </message>
</context>
<context>
    <name>HelpPanel</name>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
</context>
<context>
    <name>UpdatePanel</name>
    <message>
        <source>Software Update</source>
        <translation>Softwareaktualisierung</translation>
    </message>
    <message>
        <source>A new version of Velmora is available.</source>
        <translation>Eine neue Version von Velmora ist verfügbar.</translation>
    </message>
    <message>
        <source>Visit the product page to read what is new and to download it.</source>
        <translation>Auf der Produktseite erfahren Sie, was neu ist, und können die neue Version herunterladen.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Open Product Page</source>
        <translation>Produktseite öffnen</translation>
    </message>
</context>
</TS>
