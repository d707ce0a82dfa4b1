/*
 * Creates things that are not regular files at a given path and names them for messages, reporting
 * a failed creation as false.
 */
#include "tests/support/NotAFile.h"
#include <sys/stat.h>
#include <system_error>

namespace testing_support {

const char* Describe(NotAFile kind) {
    switch (kind) {
    case NotAFile::Folder: return "a folder";
    case NotAFile::Pipe: return "a pipe";
    case NotAFile::LinkToDevice: return "a link to an endless device";
    }
    return "?";
}

bool PlaceNotAFile(const std::filesystem::path& path, NotAFile kind) {
    std::error_code ec;
    switch (kind) {
    case NotAFile::Folder:
        // Makes `path` too, as the parent. An existing folder is accepted here, whereas the pipe
        // and the link fail if `path` is taken.
        std::filesystem::create_directories(path / "inside", ec);
        return !ec;
    case NotAFile::Pipe: return ::mkfifo(path.c_str(), 0600) == 0;
    case NotAFile::LinkToDevice:
        std::filesystem::create_symlink("/dev/zero", path, ec);
        return !ec;
    }
    return false;
}

} // namespace testing_support
