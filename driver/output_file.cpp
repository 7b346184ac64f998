/*
 * Writes a result to a temporary file beside its destination and renames it over the destination
 * once it has been flushed and closed without error. open() settles the real destination and
 * leaves a stream to write to; commit() or discard() then ends that stream. A non-empty temp_
 * means a temporary file is still there to be removed.
 */
#include "output_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// The folder of a path, with its separator ("" for the current folder).
std::string folder_of(const std::string &path)
{
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}


// O_EXCL makes creation fail with EEXIST when the name is taken, which open() relies on to try
// another name.
int open_new(const std::string &name)
{
#ifdef _WIN32
    return _open(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    return ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
#endif
}

bool replace(const std::string &from, const std::string &to)
{
#ifdef _WIN32
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    // MoveFileExA does not report through errno, so callers get this one fixed value whatever the
    // reason.
    errno = EACCES;
    return false;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

} // namespace

std::string file_name_of(const std::string &path) { return path.substr(folder_of(path).size()); }

bool output_file::open(const std::string &path)
{
    discard();
    path_ = path;
#ifndef _WIN32
    struct stat st;
    // stat follows links, so a symlink to a device is written through as well.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        // a FIFO, a device, a terminal: written through, as it is
        f_ = std::fopen(path.c_str(), "wb");
        through_ = f_ != nullptr;
        return through_;
    }
    // a symlink: its target is replaced (made when it is missing), the link kept
    struct stat link;
    char target[PATH_MAX];
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (::realpath(path.c_str(), target)) {
            path_ = target;
        } else {
            // realpath fails when the target is missing, so the link's own text is read. readlink
            // adds no terminator, hence the byte held back. A relative target counts from the
            // link's folder: /a/l pointing to b.txt gives /a/b.txt.
            ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
            if (n > 0) {
                target[n] = '\0';
                path_ = target[0] == '/' ? std::string(target) : folder_of(path) + target;
            }
        }
    }
#endif
    // Shared by all objects, so two results open at once for one path get different names.
    static unsigned made;
    for (int tries = 0; tries < 100; ++tries) {
        std::string temp = folder_of(path_) + "." + file_name_of(path_) + "." + std::to_string(getpid()) + "." +
                           std::to_string(++made) + ".tmp";
        int fd = open_new(temp);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
#ifdef _WIN32
        f_ = _fdopen(fd, "wb");
#else
        f_ = fdopen(fd, "wb");
#endif
        if (!f_) {
            int err = errno;
            std::remove(temp.c_str());
            errno = err;
            return false;
        }
        temp_ = temp;
        return true;
    }
    errno = EEXIST;
    return false;
}

bool output_file::commit()
{
    if (!f_)
        return false;
    bool written = std::fflush(f_) == 0 && !std::ferror(f_);
    int err = errno;
    // fclose stands first so that the stream is closed even after a failed flush.
    written = std::fclose(f_) == 0 && written;
    if (!written && err)
        errno = err;
    f_ = nullptr;
    if (through_) {
        through_ = false;
        return written;
    }
#ifndef _WIN32
    struct stat old;
    // The mode is set before the rename, while the old file can still be asked for it.
    if (written && ::stat(path_.c_str(), &old) == 0)
        ::chmod(temp_.c_str(), old.st_mode & 07777);
#endif
    if (written && replace(temp_, path_)) {
        temp_.clear();
        return true;
    }
    // discard() may change errno, so the reason is kept across it.
    err = errno;
    discard();
    errno = err;
    return false;
}

// Harmless to repeat: after a successful commit() both f_ and temp_ are empty, and the
// destructor's call does nothing.
void output_file::discard()
{
    if (f_) {
        std::fclose(f_);
        f_ = nullptr;
    }
    through_ = false;
    if (!temp_.empty()) {
        std::remove(temp_.c_str());
        temp_.clear();
    }
}
