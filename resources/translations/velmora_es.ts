<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>Velmora</name>
    <message>
        <source>No stations yet.
Drop playlist files here, or choose Station ▸ Add Station… or File ▸ Import Playlist…</source>
        <translation>Todavía no hay emisoras.
Suelte aquí listas de reproducción, o elija Emisora ▸ Añadir emisora… o Archivo ▸ Importar lista de reproducción…</translation>
    </message>
    <message>
        <source>Select a playlist. Its stations will take the playlist's name as tag.</source>
        <translation>Elija una lista de reproducción. Sus emisoras tomarán el nombre de la lista como etiqueta.</translation>
    </message>
    <message>
        <source>1 station added</source>
        <translation>1 emisora añadida</translation>
    </message>
    <message>
        <source>%1 stations added</source>
        <translation>%1 emisoras añadidas</translation>
    </message>
    <message>
        <source>%1 already known</source>
        <translation>%1 ya conocidas</translation>
    </message>
    <message>
        <source>Add Station</source>
        <translation>Añadir emisora</translation>
    </message>
    <message>
        <source>The URL's host when left empty</source>
        <translation>El host de la URL si se deja vacío</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nombre:</translation>
    </message>
    <message>
        <source>URL:</source>
        <translation>URL:</translation>
    </message>
    <message>
        <source>Tag:</source>
        <translation>Etiqueta:</translation>
    </message>
    <message>
        <source>Invalid URL</source>
        <translation>URL no válida</translation>
    </message>
    <message>
        <source>URL already exists</source>
        <translation>La URL ya existe</translation>
    </message>
    <message>
        <source>Export all the stations to .plist file.</source>
        <translation>Exportar todas las emisoras a un archivo .plist.</translation>
    </message>
    <message>
        <source>Station files</source>
        <translation>Archivos de emisoras</translation>
    </message>
    <message>
        <source>Select exported .plist file.</source>
        <translation>Seleccione el archivo .plist exportado.</translation>
    </message>
    <message>
        <source>Select XML file exported from iTunes. Found links will take the name of document title as tag.</source>
        <translation>Seleccione el archivo XML exportado desde iTunes. Los enlaces encontrados tomarán el título del documento como etiqueta.</translation>
    </message>
    <message>
        <source>iTunes playlists</source>
        <translation>Listas de reproducción de iTunes</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Resumen</translation>
    </message>
    <message>
        <source>After the Music.app replaced the iTunes, we have not been able to reach Internet Radio stations. This Internet Radio Client is a substitution.</source>
        <translation>Desde que la app Música sustituyó a iTunes, ya no es posible acceder a las emisoras de radio por Internet. Este cliente de radio por Internet viene a reemplazarla.</translation>
    </message>
    <message>
        <source>Adding stations</source>
        <translation>Añadir emisoras</translation>
    </message>
    <message>
        <source>Drop .webloc, .m3u, .pls or .asx files onto the window, or open files with Velmora from the file manager, to add them to the table. </source>
        <translation>Arrastre archivos .webloc, .m3u, .pls o .asx a la ventana, o ábralos con Velmora desde el gestor de archivos, para añadirlos a la tabla. </translation>
    </message>
    <message>
        <source>Playback</source>
        <translation>Reproducción</translation>
    </message>
    <message>
        <source>Select a station on the table, press Ctrl+R or double click to play or stop.</source>
        <translation>Seleccione una emisora en la tabla y pulse Ctrl+R o haga doble clic para reproducirla o detenerla.</translation>
    </message>
    <message>
        <source>Edit station ID</source>
        <translation>Cambiar el nombre de una emisora</translation>
    </message>
    <message>
        <source>With a station selected, press return to edit a station name.</source>
        <translation>Con una emisora seleccionada, pulse Intro para editar su nombre.</translation>
    </message>
    <message>
        <source>Station tagging</source>
        <translation>Etiquetar emisoras</translation>
    </message>
    <message>
        <source>Ctrl+I to get info for selected station, where you can set a tag. Use tag to classify stations, like genres, musician or anything you like.</source>
        <translation>Pulse Ctrl+I para ver la información de la emisora seleccionada, donde puede asignarle una etiqueta. Use las etiquetas para clasificar las emisoras: por género, por músico o como prefiera.</translation>
    </message>
    <message>
        <source>Export and import</source>
        <translation>Exportar e importar</translation>
    </message>
    <message>
        <source>Under File menu, you can export or import stations in propertylist format. You can also import from XML exported from iTunes. On iTunes, create a playlist&gt; drag stations you like. And from the menu&gt; File&gt; Library&gt; Export Playlist&gt; Save as XML. Then you can import it into Velmora. XML's title becomes a tag in Velmora.</source>
        <translation>En el menú Archivo puede exportar e importar emisoras en formato de lista de propiedades (property list). También puede importar el XML exportado desde iTunes: en iTunes, cree una lista de reproducción y arrastre a ella las emisoras que quiera; luego, en el menú, elija Archivo &gt; Biblioteca &gt; Exportar lista de reproducción y guárdela como XML. Después podrá importarla en Velmora. El título del XML se convierte en una etiqueta en Velmora.</translation>
    </message>
    <message>
        <source>Streaming URLs</source>
        <translation>URL de transmisión</translation>
    </message>
    <message>
        <source>Radio stations' web sites can be found at directory sites such as www.radio-browser.info, www.shoutcast.com and www.internet-radio.com, or by searching the web for internet radio stations on Google or a similar search engine. Even where a site plays a station, its streaming URL is hard to find, and the browser's developer tools and some knowledge may be needed. The steps below use Firefox or Chromium. Play the station on its web site and press Ctrl+Shift+I to show the developer tools; choose the Network tab, where the request that keeps on loading, often of type audio or media, is usually the stream. Right-click it and copy its URL, then try it in a new browser tab: if it works, the browser plays the stream. Then make a file that Velmora takes: a text file whose name ends in .m3u and that holds the URL as its first line that is neither blank nor begins with #, or a .webloc file. Of a playlist that names several streams, a dropped or opened file gives the first: in .m3u and .m3u8 files the first line that is neither blank nor a # line, in .pls files the first FileN= entry, in .xspf files the first track's location, in .asx files the first entry's ref. Finally open that file with Velmora: drop it onto Velmora's window, or choose Velmora in your file manager's Open With menu.</source>
        <translation>Los sitios web de las emisoras se encuentran en directorios como www.radio-browser.info, www.shoutcast.com y www.internet-radio.com, o buscando emisoras de radio por Internet en Google o en un buscador similar. Aunque un sitio reproduzca una emisora, su URL de transmisión es difícil de encontrar, y pueden hacer falta las herramientas para desarrolladores del navegador y algunos conocimientos. Los pasos siguientes sirven para Firefox o Chromium. Reproduzca la emisora en su sitio web y pulse Ctrl+Mayús+I para mostrar las herramientas para desarrolladores; elija la pestaña Red, donde la petición que no deja de cargarse, a menudo de tipo audio o media, suele ser la transmisión. Haga clic derecho sobre ella, copie su URL y pruébela en una pestaña nueva: si funciona, el navegador reproduce la transmisión. Después cree un archivo que Velmora acepte: un archivo de texto cuyo nombre termine en .m3u y cuya primera línea que no esté vacía ni empiece por # contenga la URL, o un archivo .webloc. De una lista de reproducción que nombra varias transmisiones, un archivo arrastrado o abierto da la primera: en los archivos .m3u y .m3u8, la primera línea que no esté vacía ni empiece por #; en los archivos .pls, la primera entrada FileN=; en los archivos .xspf, la location de la primera pista; en los archivos .asx, el ref de la primera entrada. Por último, abra ese archivo con Velmora: arrástrelo a la ventana de Velmora o elija Velmora en el menú Abrir con de su gestor de archivos.</translation>
    </message>
    <message>
        <source>Reading the iTunes playlist…</source>
        <translation>Leyendo la lista de reproducción de iTunes…</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>Todos los archivos</translation>
    </message>
    <message>
        <source>Removing a Station</source>
        <translation>Eliminar una emisora</translation>
    </message>
    <message>
        <source>You are going to remove selected station. Do you want to continue ?</source>
        <translation>Se va a eliminar la emisora seleccionada. ¿Desea continuar?</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Etiqueta</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>Listas de reproducción</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Exported Stations</source>
        <translation>Emisoras exportadas</translation>
    </message>
    <message>
        <source>Settings Cannot Be Saved</source>
        <translation>No se pueden guardar los ajustes</translation>
    </message>
    <message>
        <source>Velmora cannot write its settings file, so changes to the station list are not kept yet. It tries again with every change and when it quits.</source>
        <translation>Velmora no puede escribir su archivo de ajustes, así que los cambios en la lista de emisoras aún no se conservan. Lo intenta de nuevo con cada cambio y al salir.</translation>
    </message>
    <message>
        <source>Failed Adding a Station</source>
        <translation>No se pudo añadir la emisora</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Todas</translation>
    </message>
    <message>
        <source>Open playlists or web links as stations.</source>
        <translation>Abrir listas de reproducción o enlaces web como emisoras.</translation>
    </message>
    <message>
        <source>Reconnecting…</source>
        <translation>Reconectando…</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Reproducir</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>&amp;Rename</source>
        <translation>Cambiar &amp;nombre</translation>
    </message>
    <message>
        <source>&amp;Copy Stream URL</source>
        <translation>&amp;Copiar URL del flujo</translation>
    </message>
    <message>
        <source>Re&amp;move…</source>
        <translation>&amp;Eliminar…</translation>
    </message>
    <message>
        <source>Close to &amp;Tray</source>
        <translation>Cerrar a la &amp;bandeja</translation>
    </message>
    <message>
        <source>&amp;Notify on New Title</source>
        <translation>&amp;Notificar cada título nuevo</translation>
    </message>
    <message>
        <source>Sleep &amp;Timer</source>
        <translation>&amp;Temporizador de apagado</translation>
    </message>
    <message>
        <source>&amp;Off</source>
        <translation>&amp;Desactivado</translation>
    </message>
    <message>
        <source>%1 Minutes</source>
        <translation>%1 minutos</translation>
    </message>
    <message>
        <source>Playing a radio stream</source>
        <translation>Reproduciendo una emisora de radio</translation>
    </message>
    <message>
        <source>Version %1 is available.</source>
        <translation>La versión %1 está disponible.</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Etiquetas</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>País</translation>
    </message>
    <message>
        <source>Codec</source>
        <translation>Códec</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Tasa de bits</translation>
    </message>
    <message>
        <source>Votes</source>
        <translation>Votos</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>Add to Stations</source>
        <translation>Añadir a las emisoras</translation>
    </message>
    <message>
        <source>Find Stations</source>
        <translation>Buscar emisoras</translation>
    </message>
    <message>
        <source>Search stations by name</source>
        <translation>Buscar emisoras por nombre</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>Buscando…</translation>
    </message>
    <message>
        <source>No stations found.</source>
        <translation>No se encontraron emisoras.</translation>
    </message>
    <message>
        <source>%1 stations</source>
        <translation>%1 emisoras</translation>
    </message>
    <message>
        <source>The station directory cannot be reached. Check the network connection and try again.</source>
        <translation>No se puede acceder al directorio de emisoras. Compruebe la conexión de red e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>The station directory sent an answer that cannot be read. Try again later.</source>
        <translation>El directorio de emisoras envió una respuesta ilegible. Inténtelo de nuevo más tarde.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Import Play&amp;list…</source>
        <translation>Importar lista de re&amp;producción…</translation>
    </message>
    <message>
        <source>&amp;Add Station…</source>
        <translation>&amp;Añadir emisora…</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Todas</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>&amp;Station</source>
        <translation>&amp;Emisora</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Ay&amp;uda</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>&amp;Abrir…</translation>
    </message>
    <message>
        <source>&amp;Import Stations…</source>
        <translation>&amp;Importar emisoras…</translation>
    </message>
    <message>
        <source>&amp;Export Stations…</source>
        <translation>&amp;Exportar emisoras…</translation>
    </message>
    <message>
        <source>Import iTunes &amp;Playlist…</source>
        <translation>Importar &amp;lista de reproducción de iTunes…</translation>
    </message>
    <message>
        <source>&amp;Play/Stop</source>
        <translation>&amp;Reproducir/Detener</translation>
    </message>
    <message>
        <source>Station &amp;Info…</source>
        <translation>&amp;Información de la emisora…</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Velmora &amp;Help</source>
        <translation>Ay&amp;uda de Velmora</translation>
    </message>
    <message>
        <source>Check for Updates at Start</source>
        <translation>Buscar actualizaciones al iniciar</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volumen</translation>
    </message>
    <message>
        <source>Volume &amp;Up</source>
        <translation>&amp;Subir el volumen</translation>
    </message>
    <message>
        <source>Volume &amp;Down</source>
        <translation>&amp;Bajar el volumen</translation>
    </message>
    <message>
        <source>&amp;Find Stations…</source>
        <translation>&amp;Buscar emisoras…</translation>
    </message>
</context>
<context>
    <name>InfoSheet</name>
    <message>
        <source>Station Info</source>
        <translation>Información de la emisora</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nombre:</translation>
    </message>
    <message>
        <source>URL:</source>
        <translation>URL:</translation>
    </message>
    <message>
        <source>Tag:</source>
        <translation>Etiqueta:</translation>
    </message>
</context>
<context>
    <name>HelpPanel</name>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
</context>
<context>
    <name>UpdatePanel</name>
    <message>
        <source>Software Update</source>
        <translation>Actualización de software</translation>
    </message>
    <message>
        <source>A new version of Velmora is available.</source>
        <translation>Hay una nueva versión de Velmora disponible.</translation>
    </message>
    <message>
        <source>Visit the product page to read what is new and to download it.</source>
        <translation>Visite la página del producto para ver las novedades y descargar la nueva versión.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Open Product Page</source>
        <translation>Abrir la página del producto</translation>
    </message>
</context>
</TS>
