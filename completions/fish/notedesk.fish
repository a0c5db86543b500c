# fish completion for notedesk: a TUN file or a world.
# __melotar_files, the file names by extension, is installed as a fish function.
complete -c notedesk -f
complete -c notedesk -s h -l help -d 'Show the help and exit'
complete -c notedesk -l version -d 'Show the version and exit'
complete -c notedesk -n 'test (count (commandline -opc)) -eq 1' -a '(__melotar_files tun zzt szt sav)'
