#pragma once
// A folder of several files written as one: the files go into a fresh
// hidden folder beside it, which takes its place only once every file is
// there. A failure on the way leaves no half-written folder behind.
#include <string>
#include <vector>

namespace velmorant {

// A fresh, empty folder beside `out` (".<name>.XXXXXX") that only this run
// writes into. Throws when it cannot be made.
std::string MakeStagingFolder(const std::string& out);

// Removes the ordinary files this run wrote into its staging folder, then
// the folder; a link or anything else planted there is left alone, and so is
// the folder then.
void RemoveStaging(const std::string& staging);

// Moves the staged files into `out`: the whole folder when `out` does not
// exist yet, else file by file, every name checked before the first is
// moved. Returns the files' new paths.
std::vector<std::string> MoveIntoPlace(const std::string& staging, const std::string& out,
                                       const std::vector<std::string>& staged);

}  // namespace velmorant
