// A result written in place of a file only when it is whole: it goes to a
// temporary file in the folder of the file it is for, which commit() renames
// over that file; a run that fails discards it, and the file stays as it
// was.  A symlink's target is replaced and the link kept; a FIFO, a device
// or a terminal is written through, never replaced.  Used by -o and -d.
#pragma once

#include <cstdio>
#include <string>

// The last part of a path: the name a file has in its folder.
std::string file_name_of(const std::string &path);

class output_file {
    std::string path_, temp_;
    FILE *f_ = nullptr;
    bool through_ = false;  // written straight into a file that is no regular one

public:
    output_file() = default;
    output_file(const output_file &) = delete;
    output_file &operator=(const output_file &) = delete;
    ~output_file() { discard(); }

    // Makes the temporary file for `path`; false with errno set.
    bool open(const std::string &path);
    FILE *stream() const { return f_; }
    const std::string &path() const { return path_; }
    // The result in its place (the mode of a file it replaces kept); false
    // with errno set, the temporary file removed.
    bool commit();
    // The temporary file removed; nothing else changes.
    void discard();
};
