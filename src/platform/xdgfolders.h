#pragma once

// The XDG rules say a base folder given as a relative path is invalid and to be ignored. Qt takes
// such a value as it stands (relative to whatever folder the program runs in), so these variables
// are dropped from the environment at start, before anything reads them: Qt and every child
// process then use the defaults below the home folder.
void IgnoreRelativeXdgFolders();
