// Things that can stand where a reader expects a file: each would hang or never end a naive read.
#pragma once
#include <filesystem>

namespace testing_support {

enum class NotAFile {
    Folder,        // a folder, with a folder "inside" it
    Pipe,          // a FIFO with no writer: opening it for reading waits for one
    LinkToDevice,  // a link to /dev/zero: reading never ends
};

inline constexpr NotAFile kNotAFiles[] = {NotAFile::Folder, NotAFile::Pipe, NotAFile::LinkToDevice};

const char* Describe(NotAFile kind);

/// Puts `kind` at `path` (whose folder must exist); false when it could not be made.
bool PlaceNotAFile(const std::filesystem::path& path, NotAFile kind);

} // namespace testing_support
