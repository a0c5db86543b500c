# fish completion for jukebox: a folder, a TUN file, a world or a ZIP of worlds.
# File names with one of the given extensions (any case), and folders.
function __melotar_files
    set -l token (commandline -ct)
    for name in $token*
        if test -d $name
            echo $name/
        else
            set -l lower (string lower -- $name)
            for extension in $argv
                if string match -q -- "*.$extension" $lower
                    echo $name
                    break
                end
            end
        end
    end
end

complete -c jukebox -f
complete -c jukebox -s h -l help -d 'Show the help and exit'
complete -c jukebox -l version -d 'Show the version and exit'
complete -c jukebox -n 'test (count (commandline -opc)) -eq 1' -a '(__melotar_files tun zzt szt sav zip)'
