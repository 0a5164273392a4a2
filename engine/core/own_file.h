#pragma once
// Files the game keeps in its data folder (event logs, the store's ledger): a link or anything
// but a regular file put in their place is never followed or written through. Reading them is
// ReadRegularFile with FinalLink::Refuse.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// Appends `text` to `file`, creating it when missing. Returns why nothing was written ("it is a
/// symbolic link", "it is not a regular file", the system's message), or an empty string.
std::string AppendToOwnFile(const std::filesystem::path& file, std::string_view text);

/// Replaces `file` with `text` through "FILE.tmp", synced, in one rename: a crash leaves the old
/// or the new content. A link or anything but a regular file in place of the temporary file is
/// refused. Returns why nothing was replaced ("FILE.tmp: it is a symbolic link", ...), or an
/// empty string.
std::string ReplaceOwnFile(const std::filesystem::path& file, std::string_view text);

}  // namespace engine
