# Completions of the Melotar programs: the file names they read.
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
