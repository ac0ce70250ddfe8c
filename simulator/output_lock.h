// The advisory lock that keeps two runs from writing the same output files:
// a lock on a lock file beside them, which the kernel releases when the
// process ends, however it ends, and which the file names the holder of.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "common/signal_cleanup.h"

namespace vorlan2 {

// What became of the temporary files of a run that held the lock, ended
// without letting it go (killed) and had it taken over.
struct EndedHolder {
    enum class Files {
        removed,    // `removed` of them
        id_reused,  // the process id is another process's now: nothing removed
        elsewhere,  // the run's process was in another system or container: nothing removed
    };
    pid_t process = 0;  // 0: no run named in the lock file
    Files files = Files::removed;
    int removed = 0;
};

class OutputLock {
public:
    enum class Result {
        taken,
        held_elsewhere,  // holder() names the process when it is known
        refused,         // no lock can be had here (a file system without locks too): refusal() says why
    };

    OutputLock() = default;
    // When held: the lock file is removed, then the lock released.
    ~OutputLock();
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

    // Takes the lock on the regular file at `path`, creating the file when
    // it is missing (readable by the directory's group, and writable by it
    // where the group may write the directory, so that a run of another
    // user takes it over whatever the umask) and writing this process's id
    // into it; holds it until the object ends. A lock file left by a run
    // that ended without letting it go is taken over, and the temporary
    // files that run left beside it are removed (ended_holder() says what
    // became of them). A name that is not a regular file (a directory, a
    // symbolic link, a pipe, a device) is refused, never followed or
    // opened; so is a lock file that cannot be created or opened. Call on an
    // object that holds nothing, before this process writes any output
    // file in that directory.
    Result try_lock(const std::filesystem::path& path);

    bool held() const { return file_ >= 0; }
    pid_t holder() const { return holder_; }
    // After refused, what stands in the way and what to do, as
    // the end of a sentence: "its lock file out/sim.lock is a directory;
    // remove it, or choose another output name with -o."
    const std::string& refusal() const { return refusal_; }
    const EndedHolder& ended_holder() const { return ended_holder_; }

private:
    int directory_ = -1;  // the lock file's directory, while held
    int file_ = -1;       // the locked file
    std::string name_;    // its name in that directory
    bool ours_ = false;   // a run's lock file: removed at the end and by a signal
    pid_t holder_ = 0;
    std::string refusal_;
    EndedHolder ended_holder_;
    SignalRemovedFile removed_on_signal_;
};

}  // namespace vorlan2
