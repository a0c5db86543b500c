# fish completion for tunemine: the world, then the TUN file to write.
# __melotar_files, the file names by extension, is installed as a fish function.
complete -c tunemine -f
complete -c tunemine -s h -l help -d 'Show the help and exit'
complete -c tunemine -l version -d 'Show the version and exit'
complete -c tunemine -n 'test (count (commandline -opc)) -eq 1' -a '(__melotar_files zzt szt sav)'
complete -c tunemine -n 'test (count (commandline -opc)) -eq 2' -a '(__melotar_files tun)'
