#include "engine/prefs/AtomicFile.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

int OpenFile(const fs::path& path, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool WriteAll(int fd, std::string_view bytes, int& error) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

fs::path FolderOf(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Makes renames and new links in the folder survive a power cut. Some file systems cannot sync a
// folder at all; there is nothing more to do on those.
bool SyncFolder(const fs::path& folder, int& error) {
    int fd = OpenFile(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        error = errno;
        return false;
    }
    bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    if (!ok) error = errno;
    ::close(fd);
    return ok;
}

// Writes a complete, synced file under `path`; on failure nothing is left under that name.
bool WriteSynced(const fs::path& path, std::string_view bytes, const char*& step, int& error) {
    int fd = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 && errno == ENOENT) {
        // The data folder was removed while the program ran: make it again.
        std::error_code ec;
        fs::create_directories(FolderOf(path), ec);
        fd = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (fd < 0) {
        step = "create the temporary file";
        error = errno;
        return false;
    }
    bool ok = true;
    if (!WriteAll(fd, bytes, error)) {
        step = "write the temporary file";
        ok = false;
    } else if (::fsync(fd) != 0) {
        step = "sync the temporary file";
        error = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        step = "close the temporary file";
        error = errno;
        ok = false;
    }
    if (!ok) ::unlink(path.c_str());
    return ok;
}

bool LinkUnsupported(int error) {
    return error == EPERM || error == EXDEV || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP ||
           error == ENOSYS;
}

// Makes `backup` the file that `target` is now, while `target` stays in place.
void KeepBackup(const fs::path& target, const fs::path& backup, AtomicFile::WriteResult& result) {
    const fs::path staging = AtomicFile::TemporaryFor(backup);
    ::unlink(staging.c_str());
    if (::link(target.c_str(), staging.c_str()) != 0) {
        int linkError = errno;
        if (linkError == ENOENT) return;   // nothing saved yet, so nothing to keep
        if (!LinkUnsupported(linkError)) {
            result.backupStep = "link the backup";
            result.backupError = linkError;
            return;
        }
        // A file system without hard links: a synced copy does the same job.
        std::string bytes;
        int readError = 0;
        AtomicFile::ReadStatus status = AtomicFile::ReadAll(target, bytes, readError);
        if (status == AtomicFile::ReadStatus::Missing) return;
        if (status != AtomicFile::ReadStatus::Read) {
            result.backupStep = "read the file for the backup";
            result.backupError = status == AtomicFile::ReadStatus::Failed ? readError : EINVAL;
            return;
        }
        const char* step = nullptr;
        int error = 0;
        if (!WriteSynced(staging, bytes, step, error)) {
            result.backupStep = "copy the backup";
            result.backupError = error;
            return;
        }
    }
    if (::rename(staging.c_str(), backup.c_str()) != 0) {
        result.backupStep = "replace the backup";
        result.backupError = errno;
        ::unlink(staging.c_str());
    }
}

} // namespace

fs::path AtomicFile::TemporaryFor(const fs::path& file) {
    fs::path staging = file;
    staging += ".tmp";
    return staging;
}

AtomicFile::WriteResult AtomicFile::Replace(const fs::path& target, std::string_view bytes, const fs::path& backup) {
    WriteResult result;
    const fs::path staging = TemporaryFor(target);
    if (!WriteSynced(staging, bytes, result.failedStep, result.error)) {
        result.ok = false;
        return result;
    }
    if (!backup.empty()) KeepBackup(target, backup, result);
    if (::rename(staging.c_str(), target.c_str()) != 0) {
        result.ok = false;
        result.failedStep = "rename the temporary file over the file";
        result.error = errno;
        ::unlink(staging.c_str());
        return result;
    }
    if (!SyncFolder(FolderOf(target), result.error)) {
        // The new file is in place, but a power cut could still undo the rename.
        result.ok = false;
        result.failedStep = "sync the folder";
    }
    return result;
}

AtomicFile::ReadStatus AtomicFile::ReadAll(const fs::path& file, std::string& out, int& error, uint64_t maxBytes) {
    out.clear();
    // Non-blocking open: a pipe in the file's place would otherwise wait for a writer forever.
    int fd = OpenFile(file, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return error == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : 0;
        ::close(fd);
        return error ? ReadStatus::Failed : ReadStatus::NotAFile;
    }
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return ReadStatus::TooLarge;
    }
    out.reserve(static_cast<size_t>(info.st_size));
    char buffer[16384];
    while (true) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            error = errno;
            ::close(fd);
            out.clear();
            return ReadStatus::Failed;
        }
        if (got == 0) break;
        out.append(buffer, static_cast<size_t>(got));
        if (out.size() > maxBytes) { // grew while being read
            ::close(fd);
            out.clear();
            return ReadStatus::TooLarge;
        }
    }
    ::close(fd);
    return ReadStatus::Read;
}

fs::path AtomicFile::MoveAside(const fs::path& file, const std::string& suffix, int& error) {
    for (int attempt = 1; attempt < 1000; ++attempt) {
        fs::path aside = file;
        aside += suffix;
        if (attempt > 1) aside += "-" + std::to_string(attempt);
        struct stat info {};
        if (::lstat(aside.c_str(), &info) == 0) continue;   // never replace an earlier damaged copy
        if (errno != ENOENT) {
            error = errno;
            return {};
        }
        if (::rename(file.c_str(), aside.c_str()) != 0) {
            error = errno;
            return {};
        }
        int syncError = 0;
        SyncFolder(FolderOf(file), syncError);
        return aside;
    }
    error = EEXIST;
    return {};
}

} // namespace engine
