#pragma once

#include <filesystem>
#include <string>

namespace app {

// Copies the folder "StartUp" beside the executable, with its files and sub-folders, into the
// user's data folder (StartUpDestination), overwriting files of the same name. Nothing happens
// when there is no "StartUp" folder or no data folder. A file that cannot be copied raises
// Exception; what was copied before it stays.
void CopyStartUpFiles();

// The user's data folder for this program: $XDG_DATA_HOME, else ~/.local/share, joined with
// the program's name; empty when neither gives an absolute folder.
std::filesystem::path StartUpDestination();

// The depth-first copy behind CopyStartUpFiles. Takes regular files and folders only: a
// symbolic link or a special file inside source is skipped, so the copy never reaches outside
// source. A sub-folder that cannot be created is skipped with everything below it.
void CopyStartUpFolder(const std::filesystem::path& source, const std::filesystem::path& destination);

} // namespace app
