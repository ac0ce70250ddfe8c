// Output streams over a checked file sink, written under a temporary name and
// renamed when complete; the removal of the temporary files a killed process
// left.
#include "common/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <system_error>

#include <boost/iostreams/categories.hpp>

#include "common/exceptions.h"
#include "common/parallel_gzip.h"
#include "common/worker_pool.h"

namespace vorlan2 {

// What the sink of an output file knows of it: the open file, the file's
// identity as opened, and the first error of a write or of the close.
struct OutputSinkState {
    std::FILE* file = nullptr;  // plain content; compressed content goes through gzip
    struct stat identity = {};
    std::unique_ptr<WorkerPool> own_workers;  // without threads, for a compressed file given no workers
    std::unique_ptr<ParallelGzipWriter> gzip;
    int error = 0;           // errno of the first failure
    bool abandoned = false;  // the file goes: nothing more is written or compressed

    OutputSinkState() = default;
    OutputSinkState(const OutputSinkState&) = delete;
    OutputSinkState& operator=(const OutputSinkState&) = delete;
    // A sink never closed (its stream was never built) still closes its file.
    ~OutputSinkState() {
        if (file != nullptr) std::fclose(file);
    }
};

}  // namespace vorlan2

namespace {

namespace fs = std::filesystem;

// The system's reason as the end of a message: "can't write file (No space
// left on device)."
std::string reason(const char* what, int error) {
    if (error == 0) return std::string(what) + ".";
    return std::string(what) + " (" + std::generic_category().message(error) + ").";
}

[[noreturn]] void cannot_open(const fs::path& path, int error) {
    throw badfilename(path.string(), reason("can't open file", error));
}

int error_or_io(int error) { return error != 0 ? error : EIO; }

// A file sink that remembers the first failed write and a failed close, so
// that a full disk never passes for a finished file. It never throws: the
// stream machinery may close it from a destructor. Compressed content goes
// through the parallel gzip writer, on the given workers or, with none, on
// the writing thread.
class checked_file_sink {
public:
    using char_type = char;
    struct category : boost::iostreams::sink_tag, boost::iostreams::closable_tag {};

    // Takes ownership of the open file, also when it raises.
    checked_file_sink(std::FILE* file, bool compressed, vorlan2::WorkerPool* workers) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> owner(file, &std::fclose);
        state_ = std::make_shared<vorlan2::OutputSinkState>();
        if (fstat(fileno(file), &state_->identity) != 0) state_->error = error_or_io(errno);
        if (compressed) {
            if (workers == nullptr) {
                state_->own_workers = std::make_unique<vorlan2::WorkerPool>(0);
                workers = state_->own_workers.get();
            }
            state_->gzip = std::make_unique<vorlan2::ParallelGzipWriter>(file, *workers);
        } else {
            state_->file = file;
        }
        owner.release();
    }

    std::streamsize write(const char* data, std::streamsize n) {
        const auto size = static_cast<std::size_t>(n);
        if (state_->abandoned) return n;
        try {
            if (state_->gzip) {
                state_->gzip->write(data, size);
            } else if (state_->file != nullptr && state_->error == 0) {
                errno = 0;
                if (std::fwrite(data, 1, size, state_->file) != size) state_->error = error_or_io(errno);
            }
        } catch (const std::bad_alloc&) {
            if (state_->error == 0) state_->error = ENOMEM;
        } catch (const std::exception&) {
            if (state_->error == 0) state_->error = EIO;
        }
        return n;
    }

    void close() {
        if (state_->gzip) {
            const int error = state_->abandoned ? 0 : state_->gzip->close();
            if (state_->error == 0) state_->error = error;
            state_->gzip.reset();
        }
        std::FILE* file = state_->file;
        state_->file = nullptr;
        errno = 0;
        if (file != nullptr && std::fclose(file) != 0 && state_->error == 0) state_->error = error_or_io(errno);
    }

    std::shared_ptr<vorlan2::OutputSinkState> state() const { return state_; }

private:
    std::shared_ptr<vorlan2::OutputSinkState> state_;
};

constexpr std::streamsize stream_buffer_size = 1 << 20;

// The directory that holds the name, for the calls that name an entry in it.
int open_directory(const fs::path& path) {
    const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const int descriptor = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) cannot_open(path, errno);
    return descriptor;
}

// The path's last component, as an entry of that directory.
std::string entry_name(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.empty() ? "." : name;
}

// An entry that another user left in a directory where anyone may create
// names but only owners may remove them (sticky, as /tmp): a link or pipe
// there may be a trap set for this process, as the kernel's protected
// symlinks and fifos see it.
bool planted(int directory, const struct stat& entry) {
    struct stat shared = {};
    if (fstat(directory, &shared) != 0) return true;
    const bool sticky = (shared.st_mode & S_ISVTX) != 0 && (shared.st_mode & (S_IWOTH | S_IWGRP)) != 0;
    return sticky && entry.st_uid != geteuid() && entry.st_uid != shared.st_uid;
}

// True when an output takes the place of no file but is written into what
// the name holds: a device or pipe, or one that a link of the user's leads
// to (a link to /dev/null discards the file). A link to anything else, and
// whatever another user planted, is replaced like a file and never followed.
bool written_in_place(int directory, const std::string& name, const struct stat& entry) {
    if (S_ISREG(entry.st_mode) || planted(directory, entry)) return false;
    if (!S_ISLNK(entry.st_mode)) return true;
    struct stat target = {};
    return fstatat(directory, name.c_str(), &target, 0) == 0 && (S_ISCHR(target.st_mode) || S_ISFIFO(target.st_mode));
}

// Creates a new file in the directory, with the permissions of the file it
// replaces (or the default ones), and returns its name. The name is short
// and its own, so that it fits wherever the final name does; it is in the
// signal table before the file exists.
std::string create_temporary(const fs::path& path, int directory, const struct stat* replaced,
                             vorlan2::SignalRemovedFile& removed_on_signal, int& descriptor) {
    static std::atomic<int> counter{0};
    const std::string stem = vorlan2::temporary_name_prefix(getpid());
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string name = stem + std::to_string(++counter);
        if (!removed_on_signal.set(directory, name)) cannot_open(path, EMFILE);
        descriptor = ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            if (replaced != nullptr) fchmod(descriptor, replaced->st_mode & 07777);
            return name;
        }
        const int error = errno;
        removed_on_signal.clear();
        if (error != EEXIST) cannot_open(path, error);
    }
    cannot_open(path, EEXIST);
}

// The stream of an opened descriptor (the result of an open call, -1 with
// errno when it failed), which the stream then owns.
std::FILE* open_stream(const fs::path& path, int descriptor, const char* mode) {
    if (descriptor < 0) cannot_open(path, errno);
    std::FILE* file = fdopen(descriptor, mode);
    if (file == nullptr) {
        const int error = errno;
        ::close(descriptor);
        cannot_open(path, error);
    }
    return file;
}

}  // namespace

namespace vorlan2 {

bool is_gzip_name(const fs::path& path) {
    const std::string name = path.filename().string();
    const auto dot = name.rfind('.');
    return dot != std::string::npos && name.compare(dot, std::string::npos, ".gz") == 0;
}

std::string temporary_name_prefix(pid_t process) { return "vorlan2.part" + std::to_string(process) + "-"; }

int remove_temporary_files(int directory, pid_t process) {
    const int listed = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return 0;
    DIR* entries = fdopendir(listed);
    if (entries == nullptr) {
        ::close(listed);
        return 0;
    }
    const std::string prefix = temporary_name_prefix(process);
    int removed = 0;
    while (const dirent* entry = readdir(entries)) {
        const std::string name = entry->d_name;
        // The counter's numbers, as written: no sign, no leading zero.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string number = name.substr(prefix.size());
        if (number[0] == '0' || number.find_first_not_of("0123456789") != std::string::npos) continue;
        struct stat file = {};
        if (fstatat(directory, name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode)) continue;
        if (unlinkat(directory, name.c_str(), 0) == 0) ++removed;
    }
    closedir(entries);
    return removed;
}

OutputFile::OutputFile(fs::path path) : path_(std::move(path)), name_(entry_name(path_)) {}

OutputFile::~OutputFile() {
    if (!done_) {
        if (sink_) sink_->abandoned = true;
        try {
            reset();
        } catch (...) {
            // Closing is all that is left to do; the file goes either way.
        }
        remove_temporary();
    }
    if (directory_ >= 0) ::close(directory_);
}

void OutputFile::remove_temporary() {
    if (!temporary_.empty()) unlinkat(directory_, temporary_.c_str(), 0);
    removed_on_signal_.clear();
}

void OutputFile::commit() {
    done_ = true;
    bool complete = static_cast<bool>(flush());
    try {
        reset();
    } catch (const std::exception&) {
        complete = false;
    }
    const int error = sink_->error != 0 ? sink_->error : (complete ? 0 : EIO);
    if (error != 0) {
        remove_temporary();
        throw badfilename(path_.string(), reason("can't write file", error));
    }
    // A file removed or replaced while it was written is lost all the same.
    struct stat now = {};
    const std::string& written = temporary_.empty() ? name_ : temporary_;
    const int found = fstatat(directory_, written.c_str(), &now, 0);
    if (found != 0 || now.st_dev != sink_->identity.st_dev || now.st_ino != sink_->identity.st_ino) {
        removed_on_signal_.clear();
        throw badfilename(path_.string(), "file vanished while it was written.");
    }
    if (temporary_.empty()) return;
    if (renameat(directory_, temporary_.c_str(), directory_, name_.c_str()) != 0) {
        const int rename_error = errno;
        remove_temporary();
        throw badfilename(path_.string(), reason("can't write file", rename_error));
    }
    removed_on_signal_.clear();
}

}  // namespace vorlan2

std::unique_ptr<vorlan2::OutputFile> open_output_file(const fs::path& path, std::ostream& log,
                                                      std::ios_base::openmode mode, vorlan2::WorkerPool* workers) {
    const bool compressed = vorlan2::is_gzip_name(path);
    log << "writing output file " << path.string();
    if (compressed) log << " (in gzip mode) ";
    log << std::endl;

    // From here on the stream removes its temporary file whatever happens.
    std::unique_ptr<vorlan2::OutputFile> stream(new vorlan2::OutputFile(path));
    const int directory = stream->directory_ = open_directory(path);
    const char* name = stream->name_.c_str();
    struct stat entry = {};
    const bool exists = fstatat(directory, name, &entry, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) cannot_open(path, errno);
    if (exists && S_ISDIR(entry.st_mode)) cannot_open(path, EISDIR);
    std::FILE* file = nullptr;
    if (mode & std::ios_base::app) {
        // Appending through a link would add to whatever file it leads to.
        if (exists && S_ISLNK(entry.st_mode))
            throw badfilename(path.string(), "can't append to a symbolic link (links are not followed); remove it.");
        if (exists && !S_ISREG(entry.st_mode) && planted(directory, entry)) cannot_open(path, EACCES);
        const int descriptor =
            ::openat(directory, name, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        file = open_stream(path, descriptor, "ab");
    } else {
        if (exists && written_in_place(directory, name, entry)) {
            // Not truncated: the entry may have become a file since it was
            // looked at, which is then replaced after all.
            const int follow = S_ISLNK(entry.st_mode) ? 0 : O_NOFOLLOW;
            const int descriptor = ::openat(directory, name, O_WRONLY | O_NOCTTY | O_CLOEXEC | follow);
            file = open_stream(path, descriptor, "wb");
            struct stat opened = {};
            if (fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode)) {
                std::fclose(file);
                file = nullptr;
            }
        }
        if (file == nullptr) {
            const bool replaces_file = exists && S_ISREG(entry.st_mode);
            // Replacing a file that could not be written to would override its protection.
            if (replaces_file && faccessat(directory, name, W_OK, AT_EACCESS) != 0) cannot_open(path, errno);
            int descriptor = -1;
            stream->temporary_ = create_temporary(path, directory, replaces_file ? &entry : nullptr,
                                                  stream->removed_on_signal_, descriptor);
            file = open_stream(path, descriptor, "wb");
        }
    }

    checked_file_sink sink(file, compressed, workers);
    stream->sink_ = sink.state();
    stream->push(sink, stream_buffer_size);
    return stream;
}

std::unique_ptr<vorlan2::OutputFile> open_output_file(const fs::path& path, std::ostream& log,
                                                      std::ios_base::openmode mode) {
    return open_output_file(path, log, mode, nullptr);
}

std::unique_ptr<vorlan2::OutputFile> open_output_file(const fs::path& path, std::ios_base::openmode mode) {
    std::ostringstream discarded;
    return open_output_file(path, discarded, mode);
}
