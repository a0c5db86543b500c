# fish completion for tunemine: the world, then the TUN file to write.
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

complete -c tunemine -f
complete -c tunemine -s h -l help -d 'Show the help and exit'
complete -c tunemine -l version -d 'Show the version and exit'
complete -c tunemine -n 'test (count (commandline -opc)) -eq 1' -a '(__melotar_files zzt szt sav)'
complete -c tunemine -n 'test (count (commandline -opc)) -eq 2' -a '(__melotar_files tun)'
