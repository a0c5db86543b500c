# fish completion for melotar: its commands, each command's options with
# their values, and file names by what a command reads (__melotar_files,
# installed as a fish function).

function __melotar_command
    for word in (commandline -opc)[2..-1]
        switch $word
            case info render line extract join help
                echo $word
                return 0
        end
    end
    return 1
end

function __melotar_in
    set -l command (__melotar_command)
    and test "$command" = $argv[1]
end

complete -c melotar -f
complete -c melotar -n 'not __melotar_command' -a 'info render line extract join help'
complete -c melotar -n 'not __melotar_command' -l help -d 'Show the help and exit'
complete -c melotar -n 'not __melotar_command' -l version -d 'Show the version and exit'
complete -c melotar -n '__melotar_in help' -a 'info render line extract join'

for command in info render line extract
    complete -c melotar -n "__melotar_in $command" -s h -l help -d 'Show the help and exit'
    complete -c melotar -n "__melotar_in $command" -l version -d 'Show the version and exit'
    complete -c melotar -n "__melotar_in $command" -s q -l quiet -d 'Print nothing but errors'
    complete -c melotar -n "__melotar_in $command" -s v -l verbose -d 'Also print a line per world or song'
end
for command in info render line
    complete -c melotar -n "__melotar_in $command" -l engine -x -a zzt -d 'Play as the game itself did'
end
for command in render line
    complete -c melotar -n "__melotar_in $command" -s o -l output -x -a '(__melotar_files wav flac ogg opus mp3 mid midi)' -d 'Output file'
    complete -c melotar -n "__melotar_in $command" -s t -l type -x -a 'wav flac ogg opus mp3 mid' -d 'Output type'
    complete -c melotar -n "__melotar_in $command" -l rate -x -d 'Sample rate in Hz'
    complete -c melotar -n "__melotar_in $command" -l quality -x -d 'Quality of ogg, opus and mp3, 0 to 10'
    complete -c melotar -n "__melotar_in $command" -s f -l force -d 'Replace an existing output file'
    complete -c melotar -n "__melotar_in $command" -l translator -x -a 'jukebox notedesk studio' -d 'Whose notation rules'
    complete -c melotar -n "__melotar_in $command" -l volume -x -d 'Level in percent'
end
complete -c melotar -n '__melotar_in render' -s s -l song -x -d 'Song number'
complete -c melotar -n '__melotar_in render' -l split -d 'One file per song'
complete -c melotar -n '__melotar_in render' -s r -l recursive -d "A folder's sub-folders too"
complete -c melotar -n '__melotar_in render' -s j -l jobs -x -d 'Files rendered at once with --split'
complete -c melotar -n '__melotar_in info' -l json -d 'Write JSON'
complete -c melotar -n '__melotar_in extract' -s d -l directory -x -a '(__fish_complete_directories)' -d 'Folder for the TUN files'
complete -c melotar -n '__melotar_in extract' -l min-length -x -d 'Minimum music line length'
complete -c melotar -n '__melotar_in extract' -s f -l force -d 'Replace TUN files that exist'
complete -c melotar -n '__melotar_in extract' -l titles -d 'A title line per song'
complete -c melotar -n '__melotar_in extract' -l exact -d 'Take #play only in lower case, as tunemine'
complete -c melotar -n '__melotar_in extract' -s j -l jobs -x -d 'Worker threads'

complete -c melotar -n '__melotar_in info' -a '(__melotar_files tun zzt szt sav zip)'
complete -c melotar -n '__melotar_in render' -a '(__melotar_files tun zzt szt sav zip)'
complete -c melotar -n '__melotar_in extract' -a '(__melotar_files zzt szt sav zip)'
complete -c melotar -n '__melotar_in join' -s o -l output -r -d 'The TUN file to write'
complete -c melotar -n '__melotar_in join' -l title -x -d "The collection's title"
complete -c melotar -n '__melotar_in join' -s f -l force -d 'Replace an existing output file'
complete -c melotar -n '__melotar_in join' -a '(__melotar_files tun zzt szt sav zip)'
