#pragma once
// What notedesk says about a collection it loaded, or could not: the box of
// a failed load keeps its "Error in program!" and names the file and the
// reason below it; a world without music and the worlds of an archive that
// were left out are named too, so nothing is skipped without a word.
#include <string>
#include <vector>

#include "forms/Application.h"

namespace melotar::notedesk {

// "Error in program!", then "NAME: reason" (NAME the file's name, without
// its folders, as the screen shows names).
void ShowLoadError(forms::Application& app, const std::string& path, const std::string& reason);

// After a load that listed what it could: "NAME holds no music" for a world
// without songs, or the members of an archive left out ("NAME: why", the
// first of them and how many more).
void ShowLoadNotes(forms::Application& app, const std::string& path, bool noMusic,
                   const std::vector<std::string>& skipped);

}  // namespace melotar::notedesk
