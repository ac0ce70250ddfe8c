// The output lock's life: the file is created by the first run that needs it
// and removed by its holder before the lock is let go; a run that locks a
// file then checks that it still bears the name, since a file removed while
// a run waited on it locks nothing. The holder writes its process id into
// the file, with the system that id belongs to, so that the run that takes
// over a lock whose holder was killed knows whose temporary files are left.
#include "simulator/output_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <system_error>
#include <thread>

#include "common/output_file.h"

namespace vorlan2 {

namespace {

namespace fs = std::filesystem;

// A lock let go and removed between two looks, or held by a run that has
// not yet written its id, is looked at again; a millisecond apart when the
// holder is in the middle of taking it.
constexpr int attempts = 100;

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string with_reason(const std::string& what, int error) {
    return what + " (" + std::generic_category().message(error) + ")";
}

std::string kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "a device";
}

// Where a process id names a process: this boot of the machine and the
// process-id namespace (the container) of this process. Empty when /proc
// cannot tell.
const std::string& this_system() {
    static const std::string system = [] {
        std::ifstream boot("/proc/sys/kernel/random/boot_id");
        std::string boot_id;
        char name[64];
        const ssize_t length = readlink("/proc/self/ns/pid", name, sizeof name);
        if (!std::getline(boot, boot_id) || boot_id.empty() || length <= 0 ||
            length >= static_cast<ssize_t>(sizeof name))
            return std::string();
        return boot_id + " " + std::string(name, static_cast<std::size_t>(length));
    }();
    return system;
}

// The lock file as a run writes it: its process id on the first line, the
// system that id belongs to on the second.
struct LockFileText {
    bool a_runs = false;  // empty or as a run writes it; otherwise a file of someone's own
    pid_t process = 0;    // 0 when none is named
    std::string system;
};

LockFileText read_lock_file(int file) {
    char bytes[256];
    const ssize_t length = pread(file, bytes, sizeof bytes, 0);
    LockFileText text;
    if (length < 0 || length == static_cast<ssize_t>(sizeof bytes)) return text;
    const std::string content(bytes, static_cast<std::size_t>(length));
    if (content.empty()) {
        text.a_runs = true;
        return text;
    }
    const auto first_end = content.find('\n');
    if (first_end == std::string::npos || first_end == 0 || first_end > 9 || content[0] == '0' ||
        content.find_first_not_of("0123456789") != first_end)
        return text;
    const auto second_end = content.find('\n', first_end + 1);
    if (first_end + 1 != content.size() && second_end + 1 != content.size()) return text;
    text.a_runs = true;
    text.process = static_cast<pid_t>(std::stol(content.substr(0, first_end)));
    if (second_end != std::string::npos) text.system = content.substr(first_end + 1, second_end - first_end - 1);
    return text;
}

// True when a process of that id runs in this system.
bool running(pid_t process) { return kill(process, 0) == 0 || errno == EPERM; }

// True when the lock file names no process that runs: its holder has not
// yet written its id (it has just created the file, or taken it over from a
// run that ended), or cannot write it. A process of another system is
// taken at its word.
bool holder_unnamed(const LockFileText& text) {
    if (text.process == 0) return true;
    return text.system == this_system() && !this_system().empty() && !running(text.process);
}

// What becomes of the temporary files of a run whose lock is taken over:
// removed when its id names no process now, in this system, so that none
// of them can be another process's file in the making.
EndedHolder remove_files_left(int directory, const LockFileText& text) {
    EndedHolder ended;
    ended.process = text.process;
    if (text.process == 0) return ended;
    if (text.system.empty() || text.system != this_system()) {
        ended.files = EndedHolder::Files::elsewhere;
    } else if (text.process != getpid() && running(text.process)) {
        ended.files = EndedHolder::Files::id_reused;
    } else {
        ended.removed = remove_temporary_files(directory, text.process);
    }
    return ended;
}

// Writes this process's id, and its system, into the lock file it holds.
void name_holder(int file) {
    const std::string text = std::to_string(getpid()) + "\n" + this_system() + "\n";
    // A lock file that cannot take it still locks; the holder is then unnamed.
    if (ftruncate(file, 0) != 0) return;
    [[maybe_unused]] const ssize_t written = pwrite(file, text.data(), text.size(), 0);
}

}  // namespace

OutputLock::~OutputLock() {
    if (file_ < 0) return;
    // Out of the signal table first: once the file is gone its name may be
    // another run's lock file.
    removed_on_signal_.clear();
    if (ours_) unlinkat(directory_, name_.c_str(), 0);
    ::close(file_);
    ::close(directory_);
}

OutputLock::Result OutputLock::try_lock(const fs::path& path) {
    holder_ = 0;
    refusal_.clear();
    ended_holder_ = EndedHolder{};
    const std::string other_name = "; remove it, or choose another output name with -o.";
    const std::string writable_directory = "; choose an output name with -o in a directory you may write to.";
    const fs::path directory_name = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const int directory = ::open(directory_name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        refusal_ = with_reason("its directory " + directory_name.string() + " cannot be opened", errno) +
                   writable_directory;
        return Result::refused;
    }
    const std::string name = path.filename().string();
    const auto refuse = [&](Result result, const std::string& why) {
        refusal_ = "its lock file " + path.string() + " " + why;
        ::close(directory);
        return result;
    };
    const int flags = O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    for (int attempt = 1;; ++attempt) {
        const bool last = attempt == attempts;
        // Looked at before it is opened: a device is not even opened.
        struct stat entry = {};
        const bool found = fstatat(directory, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
        const bool missing = !found && errno == ENOENT;
        if (found && !S_ISREG(entry.st_mode))
            return refuse(Result::refused, "is " + kind_of(entry.st_mode) + other_name);
        int file = ::openat(directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | flags, 0666);
        const bool created = file >= 0;
        int error = errno;
        if (!created && error == EEXIST) {
            file = ::openat(directory, name.c_str(), O_RDWR | flags);
            error = errno;
        }
        bool writable = true;
        if (file < 0 && (error == EACCES || error == EPERM)) {
            // Another user's lock file: a lock needs only to read it.
            file = ::openat(directory, name.c_str(), O_RDONLY | flags);
            writable = false;
            if (file < 0 && errno != ENOENT) error = errno;
        }
        if (file < 0) {
            // Removed by the run that held it, between two looks.
            if (error == ENOENT && !last) continue;
            if (error == ELOOP) return refuse(Result::refused, "is a symbolic link" + other_name);
            if (missing) return refuse(Result::refused, with_reason("cannot be created", error) + writable_directory);
            return refuse(Result::refused,
                          with_reason("cannot be opened", error) + "; choose another output name with -o.");
        }
        if (created) {
            // Readable by the directory's group whatever the umask, and
            // writable by it where it may write the directory: a run of
            // another user of the group locks it and names itself in it.
            struct stat in = {};
            struct stat made = {};
            if (fstat(directory, &in) == 0 && fstat(file, &made) == 0)
                fchmod(file, (made.st_mode & 0777) | S_IRUSR | S_IWUSR | S_IRGRP | (in.st_mode & S_IWGRP));
        }
        const bool locked = flock(file, LOCK_EX | LOCK_NB) == 0;
        error = locked ? 0 : errno;
        struct stat opened = {};
        struct stat named = {};
        const bool still_named = fstat(file, &opened) == 0 &&
                                 fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                                 same_file(opened, named);
        const LockFileText text = read_lock_file(file);
        if (locked && still_named) {
            directory_ = directory;
            file_ = file;
            name_ = name;
            // A second name of the file may be another user's link to a
            // file of this one's, which is never written.
            ours_ = text.a_runs && opened.st_nlink == 1;
            if (ours_) {
                removed_on_signal_.set(directory, name);
                ended_holder_ = remove_files_left(directory, text);
                if (writable) name_holder(file);
            }
            return Result::taken;
        }
        ::close(file);
        // Let go and removed by the run that held it while this one opened it.
        if ((locked || error == EWOULDBLOCK) && !still_named && !last) continue;
        if (locked || error == EWOULDBLOCK) {
            if (text.a_runs && holder_unnamed(text) && !last) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            holder_ = holder_unnamed(text) ? 0 : text.process;
            return refuse(Result::held_elsewhere, "is locked");
        }
        if (created) unlinkat(directory, name.c_str(), 0);
        if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL)
            return refuse(Result::refused, with_reason("cannot be locked on this file system", error) +
                                               "; choose an output name with -o on a file system that takes locks.");
        return refuse(
            Result::refused,
            with_reason(writable ? "cannot be locked" : "cannot be locked by a user who may not write to it", error) +
                "; choose another output name with -o.");
    }
}

}  // namespace vorlan2
