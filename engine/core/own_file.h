#pragma once
// Files the game keeps in its data folder (event logs and the like): a link or anything but a
// regular file put in their place is never followed or written through.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// Appends `text` to `file`, creating it when missing. Returns why nothing was written ("it is a
/// symbolic link", "it is not a regular file", the system's message), or an empty string.
std::string AppendToOwnFile(const std::filesystem::path& file, std::string_view text);

}  // namespace engine
