# fish completion for notedesk: a TUN file or a world.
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

complete -c notedesk -f
complete -c notedesk -s h -l help -d 'Show the help and exit'
complete -c notedesk -l version -d 'Show the version and exit'
complete -c notedesk -n 'test (count (commandline -opc)) -eq 1' -a '(__melotar_files tun zzt szt sav)'
