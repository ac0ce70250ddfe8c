// The output lock: taken, named by its holder and its file removed at the
// end; refused while another process holds it and taken over once that
// process is gone, with the temporary files it left; refused where the name
// is not a lock file or none can be made.
#include "simulator/output_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_files.h"

using namespace vorlan2;

namespace {

namespace fs = std::filesystem;

using Names = std::set<std::string>;
using Result = OutputLock::Result;

// A process of its own that takes the lock as a run does and holds it until
// it is ended: locks never conflict within one process.
class OtherRun {
public:
    // Two pipes order the start. The child writes one byte on `ready` only after try_lock returns
    // taken, then blocks reading `stop_` until the parent closes its write end. If the child exits
    // with 126 instead, `ready` reaches end of file, the read below returns 0 and the constructor
    // throws.
    explicit OtherRun(const std::string& path) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(stop_) != 0) throw std::runtime_error("no pipe");
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            // The child drops its copy of the stop pipe's write end; otherwise its own descriptor
            // would keep the read loop below from ever seeing end of file.
            close(stop_[1]);
            // _exit runs no destructors, static or local, so nothing in this process ever removes
            // the lock file.
            static OutputLock lock;
            if (lock.try_lock(path) != Result::taken) _exit(126);
            if (write(ready[1], "x", 1) != 1) _exit(126);
            char byte;
            // read returns 0 only once every write end is closed, which happens when end() closes
            // the parent's copy.
            while (read(stop_[0], &byte, 1) > 0) {
            }
            // Ends as a killed run does: the lock let go, its file left.
            _exit(0);
        }
        // The parent closes the ends it does not use, so end of file on `ready` comes from the
        // child's exit alone and stop_[1] is the stop pipe's only writer.
        close(ready[1]);
        close(stop_[0]);
        char byte = 0;
        // Blocks until the child holds the lock, so the caller may read the lock file and pid() at
        // once.
        if (read(ready[0], &byte, 1) != 1) throw std::runtime_error("the other run did not take the lock");
        close(ready[0]);
    }
    ~OtherRun() { end(); }

    // Closing stop_[1] makes the child's read return 0 and the child exit; waitpid waits until the
    // process is gone, so a lock taken afterwards finds its holder ended. Setting pid_ to 0 makes
    // the destructor's second call return at once, and pid() reads 0 from then on.
    void end() {
        if (pid_ <= 0) return;
        close(stop_[1]);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = 0;
    int stop_[2] = {-1, -1};
};

// A process that runs until the object ends.
class LiveProcess {
public:
    // The child waits in pause until a signal ends it, so its pid belongs to a running process for
    // as long as the object lives.
    LiveProcess() : pid_(fork()) {
        if (pid_ == 0) {
            pause();
            _exit(0);
        }
    }
    ~LiveProcess() {
        // SIGKILL cannot be caught, so pause always ends; waitpid then reaps the child.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    // Copies are deleted so that only one object kills and reaps each child.
    LiveProcess(const LiveProcess&) = delete;
    LiveProcess& operator=(const LiveProcess&) = delete;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
};

// The name that process's temporary files take: process 4321 with count "27" gives
// "vorlan2.part4321-27".
std::string temporary(pid_t process, const std::string& count) {
    return "vorlan2.part" + std::to_string(process) + "-" + count;
}

// Text up to and including the first '\n'. Without one, find gives npos and npos + 1 wraps to 0,
// so the result is empty: "4321\nrest" gives "4321\n", "4321" gives "".
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

TEST(OutputLock, HeldByAnotherProcessIsRefusedNamingItThenTakenOver) {
    TempDir dir;
    const std::string path = dir.file("run.lock");
    OtherRun other(path);
    // Saved now because pid() reads 0 once end() has run.
    const pid_t other_pid = other.pid();
    EXPECT_EQ(first_line(read_file(path)), std::to_string(other_pid) + "\n");
    {
        OutputLock lock;
        // A second lock in this process is refused while the other process holds it, and holder()
        // names that process.
        EXPECT_EQ(lock.try_lock(path), Result::held_elsewhere);
        EXPECT_EQ(lock.holder(), other_pid);
        EXPECT_FALSE(lock.held());
    }
    // The refused run leaves the holder's file alone.
    EXPECT_EQ(file_names_in(dir.path()), (Names{"run.lock"}));

    // The other process is reaped, leaving its lock file with its id as a killed run leaves it.
    other.end();
    {
        OutputLock lock;
        // The lock is now taken over: the file's first line becomes this process's id and
        // ended_holder() reports the process that ended.
        EXPECT_EQ(lock.try_lock(path), Result::taken);
        EXPECT_TRUE(lock.held());
        EXPECT_EQ(lock.ended_holder().process, other_pid);
        EXPECT_EQ(first_line(read_file(path)), std::to_string(getpid()) + "\n");
    }
    // Destroying the held lock removes its file, so the directory is empty again.
    EXPECT_EQ(file_names_in(dir.path()), Names{});
}

// A lock left by a run that was killed, as the test makes it: the text the
// run wrote, changed by the row; the temporary files of the processes named.
TEST(OutputLock, TakenOverFromAnEndedRunWithTheTemporaryFilesItLeft) {
    using Files = EndedHolder::Files;
    // A pid certain to be running, used to make the lock file name a live process.
    const LiveProcess live;
    struct Case {
        const char* name;
        // The lock file's text from the text the ended run wrote and the
        // ended and a live process's ids.
        std::function<std::string(const std::string&, pid_t, pid_t)> text;
        bool named;  // the ended holder is named
        Files files;
        int removed;
    };
    // `named`, `files` and `removed` are what ended_holder() must report after the takeover; only
    // the first case removes the two matching temporary files.
    const std::vector<Case> cases = {
        {"as the run left it: its files removed", [](const std::string& text, pid_t, pid_t) { return text; }, true,
         Files::removed, 2},
        {"its id now a running process's: kept",
         [](const std::string& text, pid_t ended, pid_t running) {
             // Swaps the ended run's id at the start of the text for the live process's id and
             // keeps the rest: ended 4321, running 987 and "4321\nabc\n" give "987\nabc\n".
             return std::to_string(running) + text.substr(std::to_string(ended).size());
         },
         true, Files::id_reused, 0},
        {"another system's: kept",
         [](const std::string&, pid_t ended, pid_t) {
             // Keeps the ended run's id as the first line but replaces everything after it with a
             // fixed second line.
             return std::to_string(ended) + "\nd8bb5bd3-0000-0000-0000-000000000000 pid:[4026531836]\n";
         },
         true, Files::elsewhere, 0},
        {"no system named: kept", [](const std::string&, pid_t ended, pid_t) { return std::to_string(ended) + "\n"; },
         true, Files::elsewhere, 0},
        {"empty, as a run killed before it named itself leaves it: nothing removed",
         [](const std::string&, pid_t, pid_t) { return std::string(); }, false, Files::removed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("run.lock");
        pid_t ended = 0;
        {
            // OtherRun is ended and reaped at the closing brace, so the lock file is left exactly
            // as that process wrote it.
            OtherRun other(path);
            ended = other.pid();
        }
        const std::string text = c.text(read_file(path), ended, live.pid());
        write_file(path, text);
        // Prefixing "0" lets empty text parse as 0 instead of throwing. stoi stops at the '\n', so
        // "4321\nabc" gives 4321.
        const pid_t named = std::stoi("0" + first_line(text));
        // Only files named as that process names its temporary files go.
        const Names kept = {temporary(named, "01"),
                            temporary(named, "1x"),
                            temporary(named, ""),
                            "vorlan2.part" + std::to_string(named) + "1",
                            temporary(named + 1, "1"),
                            temporary(named, "3"),  // a link
                            temporary(named, "4"),  // a directory
                            "outside"};
        // Only these two names have a dash followed by digits that do not start with 0; each name
        // in `kept` differs from them in its name or in being a link or a directory.
        for (const std::string& name : {temporary(named, "1"), temporary(named, "27")}) write_file(dir.file(name), "");
        for (const std::string& name : kept) {
            if (name == temporary(named, "3")) {
                // The link points at "outside", which must still read "kept\n" at the end, so
                // removing the files must not follow links.
                fs::create_symlink("outside", dir.path() / name);
            } else if (name == temporary(named, "4")) {
                fs::create_directory(dir.path() / name);
            } else {
                write_file(dir.file(name), "kept\n");
            }
        }
        const Names before = file_names_in(dir.path());
        {
            OutputLock lock;
            ASSERT_EQ(lock.try_lock(path), Result::taken);
            // An empty lock file names no holder, so the process is 0 there; otherwise it is the
            // id on the first line.
            EXPECT_EQ(lock.ended_holder().process, c.named ? named : 0);
            EXPECT_EQ(lock.ended_holder().files, c.files);
            EXPECT_EQ(lock.ended_holder().removed, c.removed);
        }
        Names left = kept;
        // Where nothing was removed, the two matching files must remain too.
        if (c.removed == 0) left.insert({temporary(named, "1"), temporary(named, "27")});
        EXPECT_EQ(file_names_in(dir.path()), left);
        EXPECT_EQ(read_file(dir.file("outside")), "kept\n");
    }
}

TEST(OutputLock, WhatBecomesOfTheNameAndWhatIsRefused) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> before;
        std::string lock_name;
        Result result;
        std::string refusal;  // after the lock file's path
        Names while_held;
        Names after;
    };
    const std::string other_name = "; remove it, or choose another output name with -o.";
    const std::vector<Case> cases = {
        {"no file: created, then removed", [](const TempDir&) {}, "run.lock", Result::taken, "", {"run.lock"}, {}},
        {"a file with other text is not a run's lock file: locked and kept",
         [](const TempDir& dir) { write_file(dir.file("run.lock"), "notes\n"); },
         "run.lock",
         Result::taken,
         "",
         {"run.lock"},
         {"run.lock"}},
        {"an empty file with a second name (a planted hard link): locked, never written, kept",
         [](const TempDir& dir) {
             // run.lock and target become two names of one empty file; the lock is taken, its
             // bytes must stay empty, and neither name is removed.
             write_file(dir.file("target"), "");
             fs::create_hard_link(dir.path() / "target", dir.path() / "run.lock");
         },
         "run.lock",
         Result::taken,
         "",
         {"run.lock", "target"},
         {"run.lock", "target"}},
        {"directory",
         [](const TempDir& dir) { fs::create_directory(dir.path() / "run.lock"); },
         "run.lock",
         Result::refused,
         " is a directory" + other_name,
         {"run.lock"},
         {"run.lock"}},
        {"dangling symbolic link: its target not created",
         [](const TempDir& dir) { fs::create_symlink("elsewhere", dir.path() / "run.lock"); },
         "run.lock",
         Result::refused,
         " is a symbolic link" + other_name,
         {"run.lock"},
         {"run.lock"}},
        {"symbolic link to a file: the file unchanged",
         [](const TempDir& dir) {
             write_file(dir.file("elsewhere"), "kept\n");
             fs::create_symlink("elsewhere", dir.path() / "run.lock");
         },
         "run.lock",
         Result::refused,
         " is a symbolic link" + other_name,
         {"elsewhere", "run.lock"},
         {"elsewhere", "run.lock"}},
        {"named pipe: not opened",
         [](const TempDir& dir) { mkfifo(dir.file("run.lock").c_str(), 0666); },
         "run.lock",
         Result::refused,
         " is a named pipe" + other_name,
         {"run.lock"},
         {"run.lock"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.before(dir);
        const fs::path at_name = dir.path() / "run.lock";
        // symlink_status does not follow links, so a link to a regular file is not counted as one;
        // the link's target is checked through "elsewhere" instead.
        const bool was_file = fs::is_regular_file(fs::symlink_status(at_name));
        const std::string content = was_file ? read_file(at_name.string()) : "";
        {
            OutputLock lock;
            EXPECT_EQ(lock.try_lock(dir.file(c.lock_name)), c.result);
            // held() must agree with the result: true only when the lock was taken.
            EXPECT_EQ(lock.held(), c.result == Result::taken);
            if (c.result == Result::refused) {
                // The refusal starts with the lock file's full path and ends with the case's
                // reason, such as " is a directory" followed by other_name.
                EXPECT_EQ(lock.refusal(), "its lock file " + dir.file(c.lock_name) + c.refusal);
            }
            EXPECT_EQ(file_names_in(dir.path()), c.while_held);
        }
        EXPECT_EQ(file_names_in(dir.path()), c.after);
        // A regular file present before and after must hold the same bytes once the lock is gone
        // as it did before it was taken.
        if (was_file && c.after.count("run.lock") != 0) {
            EXPECT_EQ(read_file(at_name.string()), content);
        }
        if (fs::exists(dir.path() / "elsewhere")) {
            EXPECT_EQ(read_file(dir.file("elsewhere")), "kept\n");
        }
    }
}

TEST(OutputLock, MissingOrUnwritableDirectoryIsRefusedNamingIt) {
    TempDir dir;
    OutputLock lock;
    // A missing directory is reported by the directory's own path with the system's reason text,
    // not by the lock file's path.
    EXPECT_EQ(lock.try_lock(dir.file("missing/run.lock")), Result::refused);
    EXPECT_EQ(lock.refusal(), "its directory " + dir.file("missing") +
                                  " cannot be opened (No such file or directory); choose an output name with -o in a "
                                  "directory you may write to.");

    fs::create_directory(dir.path() / "read-only");
    fs::permissions(dir.path() / "read-only", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                  fs::perms::group_exec | fs::perms::others_read |
                                                  fs::perms::others_exec);
    const Unprivileged user;
    // The same OutputLock is used again after a refusal; this time the directory exists but gives
    // no write permission, so the file cannot be created.
    EXPECT_EQ(lock.try_lock(dir.file("read-only/run.lock")), Result::refused);
    EXPECT_EQ(lock.refusal(), "its lock file " + dir.file("read-only/run.lock") +
                                  " cannot be created (Permission denied); choose an output name with -o in a "
                                  "directory you may write to.");
    // Neither refusal leaves the lock held.
    EXPECT_FALSE(lock.held());
}

// Whatever the umask, the directory's group may open the lock file; where it
// may write the directory it may write the file too, to name itself in it.
TEST(OutputLock, LockFileIsOpenToTheDirectorysGroup) {
    struct Case {
        fs::perms directory;
        mode_t umask;
        fs::perms file;
    };
    using fs::perms;
    const perms rwx = perms::owner_all;
    const perms group_rx = perms::group_read | perms::group_exec;
    const perms owner_rw = perms::owner_read | perms::owner_write;
    // Owner read and write are always set, and group read is set even under umask 077. Group write
    // comes only where the directory grants it, and others read only in the last case, where the
    // directory grants it and the umask is 022. Directory rwxrwx--- with umask 077 gives
    // rw-rw----.
    const std::vector<Case> cases = {
        {rwx | group_rx, 077, owner_rw | perms::group_read},
        {rwx | perms::group_all, 077, owner_rw | perms::group_read | perms::group_write},
        {rwx | perms::group_all | perms::others_read | perms::others_exec, 022,
         owner_rw | perms::group_read | perms::group_write | perms::others_read},
    };
    for (const Case& c : cases) {
        // The mask is printed in decimal, so 077 shows as 63 and 022 as 18.
        SCOPED_TRACE(c.umask);
        TempDir dir;
        fs::permissions(dir.path(), c.directory);
        // umask returns the previous mask, which is restored once the lock is destroyed so later
        // tests keep their mask.
        const mode_t saved = umask(c.umask);
        {
            OutputLock lock;
            EXPECT_EQ(lock.try_lock(dir.file("run.lock")), Result::taken);
            // The mode is read while the lock still holds the file; it is removed when the scope
            // ends.
            EXPECT_EQ(fs::status(dir.file("run.lock")).permissions(), c.file);
        }
        umask(saved);
    }
}

}  // namespace
