# fish completion for jukebox: a folder, a TUN file, a world or a ZIP of worlds.
# __melotar_files, the file names by extension, is installed as a fish function.
complete -c jukebox -f
complete -c jukebox -s h -l help -d 'Show the help and exit'
complete -c jukebox -l version -d 'Show the version and exit'
complete -c jukebox -n 'test (count (commandline -opc)) -eq 1' -a '(__melotar_files tun zzt szt sav zip)'
