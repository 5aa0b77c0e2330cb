<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Velmora</name>
    <message>
        <source>No stations yet.
Drop playlist files here, or choose Station ▸ Add Station… or File ▸ Import Playlist…</source>
        <translation>Aucune station pour l’instant.
Déposez ici des listes de lecture, ou choisissez Station ▸ Ajouter une station… ou Fichier ▸ Importer une liste de lecture…</translation>
    </message>
    <message>
        <source>Select a playlist. Its stations will take the playlist's name as tag.</source>
        <translation>Choisissez une liste de lecture. Ses stations prendront le nom de la liste comme étiquette.</translation>
    </message>
    <message>
        <source>1 station added</source>
        <translation>1 station ajoutée</translation>
    </message>
    <message>
        <source>%1 stations added</source>
        <translation>%1 stations ajoutées</translation>
    </message>
    <message>
        <source>%1 already known</source>
        <translation>%1 déjà connues</translation>
    </message>
    <message>
        <source>Add Station</source>
        <translation>Ajouter une station</translation>
    </message>
    <message>
        <source>The URL's host when left empty</source>
        <translation>L’hôte de l’URL si vide</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom :</translation>
    </message>
    <message>
        <source>URL:</source>
        <translation>URL :</translation>
    </message>
    <message>
        <source>Tag:</source>
        <translation>Étiquette :</translation>
    </message>
    <message>
        <source>Invalid URL</source>
        <translation>URL non valide</translation>
    </message>
    <message>
        <source>URL already exists</source>
        <translation>Cette URL existe déjà</translation>
    </message>
    <message>
        <source>Export all the stations to .plist file.</source>
        <translation>Exporter toutes les stations dans un fichier .plist.</translation>
    </message>
    <message>
        <source>Station files</source>
        <translation>Fichiers de stations</translation>
    </message>
    <message>
        <source>Select exported .plist file.</source>
        <translation>Choisissez le fichier .plist exporté.</translation>
    </message>
    <message>
        <source>Select XML file exported from iTunes. Found links will take the name of document title as tag.</source>
        <translation>Choisissez le fichier XML exporté depuis iTunes. Les liens trouvés prendront le titre du document comme étiquette.</translation>
    </message>
    <message>
        <source>iTunes playlists</source>
        <translation>Listes de lecture iTunes</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Présentation</translation>
    </message>
    <message>
        <source>After the Music.app replaced the iTunes, we have not been able to reach Internet Radio stations. This Internet Radio Client is a substitution.</source>
        <translation>Depuis que l’app Music a remplacé iTunes, les stations de radio Internet n’y sont plus accessibles. Ce client de radio Internet la remplace.</translation>
    </message>
    <message>
        <source>Adding stations</source>
        <translation>Ajouter des stations</translation>
    </message>
    <message>
        <source>Drop .webloc, .m3u, .pls or .asx files onto the window, or open files with Velmora from the file manager, to add them to the table. </source>
        <translation>Déposez des fichiers .webloc, .m3u, .pls ou .asx sur la fenêtre, ou ouvrez-les avec Velmora depuis le gestionnaire de fichiers, pour les ajouter au tableau. </translation>
    </message>
    <message>
        <source>Playback</source>
        <translation>Lecture</translation>
    </message>
    <message>
        <source>Select a station on the table, press Ctrl+R or double click to play or stop.</source>
        <translation>Sélectionnez une station dans le tableau, puis appuyez sur Ctrl+R ou double-cliquez dessus pour lancer ou arrêter la lecture.</translation>
    </message>
    <message>
        <source>Edit station ID</source>
        <translation>Renommer une station</translation>
    </message>
    <message>
        <source>With a station selected, press return to edit a station name.</source>
        <translation>Une station étant sélectionnée, appuyez sur Entrée pour modifier son nom.</translation>
    </message>
    <message>
        <source>Station tagging</source>
        <translation>Étiqueter les stations</translation>
    </message>
    <message>
        <source>Ctrl+I to get info for selected station, where you can set a tag. Use tag to classify stations, like genres, musician or anything you like.</source>
        <translation>Ctrl+I affiche les informations de la station sélectionnée, où vous pouvez lui donner une étiquette. Les étiquettes servent à classer les stations, par genre, par musicien ou selon vos envies.</translation>
    </message>
    <message>
        <source>Export and import</source>
        <translation>Exporter et importer</translation>
    </message>
    <message>
        <source>Under File menu, you can export or import stations in propertylist format. You can also import from XML exported from iTunes. On iTunes, create a playlist&gt; drag stations you like. And from the menu&gt; File&gt; Library&gt; Export Playlist&gt; Save as XML. Then you can import it into Velmora. XML's title becomes a tag in Velmora.</source>
        <translation>Le menu Fichier permet d’exporter et d’importer les stations au format liste de propriétés (property list). Vous pouvez aussi importer un fichier XML exporté depuis iTunes : dans iTunes, créez une liste de lecture et faites-y glisser les stations de votre choix, puis choisissez Fichier &gt; Bibliothèque &gt; Exporter la liste de lecture et enregistrez-la au format XML. Vous pouvez ensuite l’importer dans Velmora. Le titre du fichier XML devient une étiquette dans Velmora.</translation>
    </message>
    <message>
        <source>Streaming URLs</source>
        <translation>URL de diffusion</translation>
    </message>
    <message>
        <source>Radio stations' web sites can be found at directory sites such as www.radio-browser.info, www.shoutcast.com and www.internet-radio.com, or by searching the web for internet radio stations on Google or a similar search engine. Even where a site plays a station, its streaming URL is hard to find, and the browser's developer tools and some knowledge may be needed. The steps below use Firefox or Chromium. Play the station on its web site and press Ctrl+Shift+I to show the developer tools; choose the Network tab, where the request that keeps on loading, often of type audio or media, is usually the stream. Right-click it and copy its URL, then try it in a new browser tab: if it works, the browser plays the stream. Then make a file that Velmora takes: a text file whose name ends in .m3u and that holds the URL as its first line that is neither blank nor begins with #, or a .webloc file. Of a playlist that names several streams, a dropped or opened file gives the first: in .m3u and .m3u8 files the first line that is neither blank nor a # line, in .pls files the first FileN= entry, in .xspf files the first track's location, in .asx files the first entry's ref. Finally open that file with Velmora: drop it onto Velmora's window, or choose Velmora in your file manager's Open With menu.</source>
        <translation>Les sites des stations de radio se trouvent dans des annuaires comme www.radio-browser.info, www.shoutcast.com et www.internet-radio.com, ou en cherchant « radio Internet » sur Google ou un moteur de recherche semblable. Même quand un site diffuse une station, son URL de diffusion est difficile à trouver : il faut parfois les outils de développement du navigateur et quelques connaissances. Les étapes ci-dessous valent pour Firefox ou Chromium. Lancez la station sur son site, puis appuyez sur Ctrl+Maj+I pour afficher les outils de développement ; choisissez l’onglet Réseau, où la requête qui ne cesse de se charger, souvent de type audio ou media, est en général le flux. Faites un clic droit dessus et copiez son URL, puis essayez-la dans un nouvel onglet : si elle fonctionne, le navigateur lit le flux. Créez ensuite un fichier que Velmora accepte : un fichier texte dont le nom se termine par .m3u et dont la première ligne qui n’est ni vide ni commencée par # contient l’URL, ou un fichier .webloc. D’une liste de lecture qui nomme plusieurs flux, un fichier déposé ou ouvert donne le premier : dans les fichiers .m3u et .m3u8, la première ligne qui n’est ni vide ni commencée par # ; dans les fichiers .pls, la première entrée FileN= ; dans les fichiers .xspf, la location de la première piste ; dans les fichiers .asx, le ref de la première entrée. Enfin, ouvrez ce fichier avec Velmora : déposez-le sur la fenêtre de Velmora, ou choisissez Velmora dans le menu Ouvrir avec de votre gestionnaire de fichiers.</translation>
    </message>
    <message>
        <source>Reading the iTunes playlist…</source>
        <translation>Lecture de la liste de lecture iTunes…</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>Tous les fichiers</translation>
    </message>
    <message>
        <source>Removing a Station</source>
        <translation>Suppression d’une station</translation>
    </message>
    <message>
        <source>You are going to remove selected station. Do you want to continue ?</source>
        <translation>La station sélectionnée va être supprimée. Voulez-vous continuer ?</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Étiquette</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>Listes de lecture</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Exported Stations</source>
        <translation>Stations exportées</translation>
    </message>
    <message>
        <source>Settings Cannot Be Saved</source>
        <translation>Impossible d’enregistrer les réglages</translation>
    </message>
    <message>
        <source>Velmora cannot write its settings file, so changes to the station list are not kept yet. It tries again with every change and when it quits.</source>
        <translation>Velmora ne peut pas écrire son fichier de réglages : les modifications de la liste des stations ne sont pas encore conservées. Velmora réessaie à chaque modification et en quittant.</translation>
    </message>
    <message>
        <source>Failed Adding a Station</source>
        <translation>Impossible d’ajouter une station</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Toutes</translation>
    </message>
    <message>
        <source>Open playlists or web links as stations.</source>
        <translation>Ouvrir des listes de lecture ou des liens web comme stations.</translation>
    </message>
    <message>
        <source>Reconnecting…</source>
        <translation>Reconnexion…</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Lire</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>&amp;Rename</source>
        <translation>&amp;Renommer</translation>
    </message>
    <message>
        <source>&amp;Copy Stream URL</source>
        <translation>&amp;Copier l’URL du flux</translation>
    </message>
    <message>
        <source>Re&amp;move…</source>
        <translation>&amp;Supprimer…</translation>
    </message>
    <message>
        <source>Close to &amp;Tray</source>
        <translation>Fermer dans la zone de &amp;notification</translation>
    </message>
    <message>
        <source>&amp;Notify on New Title</source>
        <translation>&amp;Notifier à chaque nouveau titre</translation>
    </message>
    <message>
        <source>Sleep &amp;Timer</source>
        <translation>Minuterie de &amp;sommeil</translation>
    </message>
    <message>
        <source>&amp;Off</source>
        <translation>&amp;Désactivée</translation>
    </message>
    <message>
        <source>%1 Minutes</source>
        <translation>%1 minutes</translation>
    </message>
    <message>
        <source>Playing a radio stream</source>
        <translation>Lecture d’un flux radio</translation>
    </message>
    <message>
        <source>Version %1 is available.</source>
        <translation>La version %1 est disponible.</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Pays</translation>
    </message>
    <message>
        <source>Codec</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Débit</translation>
    </message>
    <message>
        <source>Votes</source>
        <translation>Votes</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>Add to Stations</source>
        <translation>Ajouter aux stations</translation>
    </message>
    <message>
        <source>Find Stations</source>
        <translation>Trouver des stations</translation>
    </message>
    <message>
        <source>Search stations by name</source>
        <translation>Rechercher des stations par nom</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>Recherche…</translation>
    </message>
    <message>
        <source>No stations found.</source>
        <translation>Aucune station trouvée.</translation>
    </message>
    <message>
        <source>%1 stations</source>
        <translation>%1 stations</translation>
    </message>
    <message>
        <source>The station directory cannot be reached. Check the network connection and try again.</source>
        <translation>L’annuaire des stations est injoignable. Vérifiez la connexion réseau et réessayez.</translation>
    </message>
    <message>
        <source>The station directory sent an answer that cannot be read. Try again later.</source>
        <translation>L’annuaire des stations a envoyé une réponse illisible. Réessayez plus tard.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Import Play&amp;list…</source>
        <translation>I&amp;mporter une liste de lecture…</translation>
    </message>
    <message>
        <source>&amp;Add Station…</source>
        <translation>A&amp;jouter une station…</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Toutes</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Station</source>
        <translation>&amp;Station</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>&amp;Ouvrir…</translation>
    </message>
    <message>
        <source>&amp;Import Stations…</source>
        <translation>&amp;Importer des stations…</translation>
    </message>
    <message>
        <source>&amp;Export Stations…</source>
        <translation>&amp;Exporter les stations…</translation>
    </message>
    <message>
        <source>Import iTunes &amp;Playlist…</source>
        <translation>Importer une &amp;liste de lecture iTunes…</translation>
    </message>
    <message>
        <source>&amp;Play/Stop</source>
        <translation>&amp;Lecture/Arrêt</translation>
    </message>
    <message>
        <source>Station &amp;Info…</source>
        <translation>&amp;Informations sur la station…</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>Velmora &amp;Help</source>
        <translation>&amp;Aide de Velmora</translation>
    </message>
    <message>
        <source>Check for Updates at Start</source>
        <translation>Rechercher les mises à jour au démarrage</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Volume &amp;Up</source>
        <translation>&amp;Augmenter le volume</translation>
    </message>
    <message>
        <source>Volume &amp;Down</source>
        <translation>&amp;Baisser le volume</translation>
    </message>
    <message>
        <source>&amp;Find Stations…</source>
        <translation>&amp;Trouver des stations…</translation>
    </message>
</context>
<context>
    <name>InfoSheet</name>
    <message>
        <source>Station Info</source>
        <translation>Informations sur la station</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom :</translation>
    </message>
    <message>
        <source>URL:</source>
        <translation>URL :</translation>
    </message>
    <message>
        <source>Tag:</source>
        <translation>Étiquette :</translation>
    </message>
</context>
<context>
    <name>HelpPanel</name>
    <message>
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
</context>
<context>
    <name>UpdatePanel</name>
    <message>
        <source>Software Update</source>
        <translation>Mise à jour du logiciel</translation>
    </message>
    <message>
        <source>A new version of Velmora is available.</source>
        <translation>Une nouvelle version de Velmora est disponible.</translation>
    </message>
    <message>
        <source>Visit the product page to read what is new and to download it.</source>
        <translation>Consultez la page du produit pour découvrir les nouveautés et télécharger la nouvelle version.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Open Product Page</source>
        <translation>Ouvrir la page du produit</translation>
    </message>
</context>
</TS>
