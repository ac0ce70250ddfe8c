// The files a signal that ends the process removes, in a child process that
// installs the handler and is then signalled: which signals are handled,
// which files go, what standard error says, and how the process ends.
#include "common/signal_cleanup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/test_files.h"

using namespace vorlan2;

namespace {

namespace fs = std::filesystem;

using Names = std::set<std::string>;

// The file is made in the child with O_EXCL, so it must be new. On any failure the child exits
// with 126, a status no case expects.
void create(int directory, const char* name) {
    const int file = openat(directory, name, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (file < 0 || close(file) != 0) _exit(126);
}

// One signal scenario; ignored_before and handled decide which of the three outcomes the parent
// checks.
struct Case {
    std::string name;
    int signal;
    bool from_another_thread;
    bool ignored_before;  // as under nohup
    bool handled;         // else it keeps its default action
};

TEST(SignalCleanup, SignalThatEndsTheProcessRemovesTheListedFilesAndEndsIt) {
    std::vector<Case> cases = {
        {"SIGTERM to the main thread", SIGTERM, false, false, true},
        {"SIGINT to a worker thread", SIGINT, true, false, true},
        {"SIGHUP to a worker thread", SIGHUP, true, false, true},
        {"SIGHUP ignored before", SIGHUP, false, true, false},
        {"SIGXCPU ignored before", SIGXCPU, false, true, false},
        {"SIGUSR1 to a worker thread", SIGUSR1, true, false, true},
        {"SIGRTMIN to a worker thread", SIGRTMIN, true, false, true},
        // A fault of the process itself: the files are left to the next run.
        {"SIGSEGV", SIGSEGV, false, false, false},
        {"SIGABRT", SIGABRT, false, false, false},
        {"SIGBUS", SIGBUS, false, false, false},
    };
    // Further signals whose default action ends the process are each expected to be handled;
    // strsignal supplies the case's name.
    for (const int signal : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGSTKFLT, SIGPWR,
                             SIGRTMIN, SIGRTMIN + 5, SIGRTMAX})
        cases.push_back({strsignal(signal), signal, false, false, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " (" + std::to_string(c.signal) + ")");
        TempDir dir;
        const std::string err = dir.file("err.txt");
        const pid_t child = fork();
        if (child == 0) {
            // The child's standard error goes to a file so the parent can read the handler's
            // message.
            if (!freopen(err.c_str(), "w", stderr)) _exit(126);
            const rlimit no_core = {0, 0};
            // A zero core limit keeps the fault signals from writing core files.
            setrlimit(RLIMIT_CORE, &no_core);
            // SIG_IGN set before installation must stay in force afterwards, so the raise then
            // returns.
            std::signal(c.signal, c.ignored_before ? SIG_IGN : SIG_DFL);
            remove_files_on_termination_signals();
            // This O_PATH directory descriptor is what create and set resolve names against.
            const int directory = open(dir.path().c_str(), O_PATH | O_DIRECTORY);
            SignalRemovedFile first;
            SignalRemovedFile second;
            SignalRemovedFile cleared;
            // This entry names a file that never exists, so removal in the handler must cope with
            // a missing file.
            SignalRemovedFile not_yet_created;
            create(directory, "first");
            create(directory, "second");
            create(directory, "cleared");
            create(directory, "unlisted");
            if (!first.set(directory, "first") || !second.set(directory, "second") ||
                !cleared.set(directory, "cleared") || !not_yet_created.set(directory, "not yet created"))
                _exit(126);
            // clear takes the entry off the list, so "cleared" must survive the signal.
            cleared.clear();
            if (c.from_another_thread) {
                std::thread worker([&] { raise(c.signal); });
                worker.join();
            } else {
                raise(c.signal);
            }
            // This is reached only when the signal did not end the child; for an ignored signal it
            // gives exit status 0.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.ignored_before) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(file_names_in(dir.path()), (Names{"first", "second", "cleared", "unlisted", "err.txt"}));
            EXPECT_EQ(read_file(err), "");
        } else if (!c.handled) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), c.signal);
            EXPECT_EQ(file_names_in(dir.path()), (Names{"first", "second", "cleared", "unlisted", "err.txt"}));
            EXPECT_EQ(read_file(err), "");
        } else {
            // The handler removes the files, then ends the child by the same signal, so the parent
            // sees that signal as the cause.
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), c.signal);
            // Only the listed, uncleared files go; "unlisted" and the cleared file stay.
            EXPECT_EQ(file_names_in(dir.path()), (Names{"cleared", "unlisted", "err.txt"}));
            EXPECT_EQ(read_file(err), "Interrupted by signal " + std::to_string(c.signal) +
                                          "; the files being written were removed.\n");
        }
    }
}

TEST(SignalCleanup, NameTooLongForTheTableIsRefused) {
    SignalRemovedFile entry;
    // set reports through its result whether the name fits: 255 characters fit, one more is
    // refused.
    EXPECT_TRUE(entry.set(AT_FDCWD, std::string(255, 'a')));
    EXPECT_FALSE(entry.set(AT_FDCWD, std::string(256, 'a')));
}

}  // namespace
