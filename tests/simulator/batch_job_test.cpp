// The whole program as a batch job runs it: closed standard streams, a
// signal or a CPU-time limit while the files are written, two runs on one
// output name (of one user or of two), what a killed run leaves to the next,
// lock and output names that are not what they seem, and output names at
// the file system's limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "simulator/support/whole_program_cases.h"

namespace {

namespace fs = std::filesystem;
using namespace whole_program;

const std::string banner_line = "  Welcome to VORLAN_v2.2.0 (01/04/2011)\n";

std::string at_zero_seconds(const std::string& text) {
    static const std::regex elapsed("VORLAN took [0-9.e+]+ seconds");
    return std::regex_replace(text, elapsed, "VORLAN took 0 seconds");
}

int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

bool is_temporary(const std::string& name) { return name.rfind("vorlan2.part", 0) == 0; }

// The regular files of a directory by name, with their bytes; the program
// runner's own files left out.
std::map<std::string, std::string> files_in(const fs::path& directory) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.rfind(".program.", 0) != 0) files[name] = read_file(entry.path().string());
    }
    return files;
}

// The refusal of a run whose output `output` another run, process `holder`, holds.
std::string held_by(const std::string& output, pid_t holder) {
    return "Error encountered, program terminated: the output " + output +
           " is being written by another run (process " + std::to_string(holder) +
           "); choose another output name with -o, or wait until that run has ended.\n";
}

TEST(BatchJob, ClosedStandardStreams) {
    const std::string message = "Error: can't write standard output: Bad file descriptor.";
    struct Case {
        const char* name;
        std::vector<int> closed;
        bool finishes;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"standard input", {STDIN_FILENO}, true, ""},
        {"standard error", {STDERR_FILENO}, true, ""},
        {"all three but standard output", {STDIN_FILENO, STDERR_FILENO}, true, ""},
        {"standard output", {STDOUT_FILENO}, false, message + "\n"},
        {"standard output and error", {STDOUT_FILENO, STDERR_FILENO}, false, ""},
    };
    const RunDirectory reference;
    const ProgramRun usual = reference.run(base_words);
    ASSERT_EQ(usual.status, 0) << tail(usual.out);
    const auto usual_files = files_in(reference.path());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunDirectory dir;
        const std::vector<int> closed = c.closed;
        const ProgramRun run = run_vorlan2_program(base_words, dir.path(), [closed] {
            for (const int descriptor : closed) close(descriptor);
        });
        const auto files = files_in(dir.path());
        const std::string summary = files.count("run.summary") != 0 ? files.at("run.summary") : "";
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(count_of(summary, banner_line), 1) << summary;
        if (c.finishes) {
            EXPECT_EQ(run.status, 0) << tail(summary);
            EXPECT_EQ(at_zero_seconds(run.out), at_zero_seconds(usual.out));
            ASSERT_EQ(files.size(), usual_files.size());
            for (const auto& [name, content] : usual_files)
                EXPECT_EQ(at_zero_seconds(files.at(name)), at_zero_seconds(content)) << name;
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            // Stopped at the first flush, before any output file.
            EXPECT_TRUE(ends_with_error(summary, message)) << summary;
            EXPECT_EQ(count_of(summary, message), 1) << summary;
            EXPECT_EQ(files.count("run.controls.haps"), 0u);
        }
    }
}

// A run of the example panel long enough to be caught writing its files, on
// one CPU so that it is not over before the test looks.
const fs::path examples_in_checkout = fs::path(VORLAN2_SOURCE_DIR) / "examples";

// The example panel where a run as another user may read it.
fs::path examples_for_any_user() {
    for (const char* name : {"example.haps", "example.legend"}) copy_readable_by_any_user(examples_in_checkout / name);
    return copy_readable_by_any_user(examples_in_checkout / "example.map").parent_path();
}

std::vector<std::string> large_run(const std::string& output, const fs::path& examples = examples_in_checkout) {
    return {"-h",      (examples / "example.haps").string(),
            "-l",      (examples / "example.legend").string(),
            "-m",      (examples / "example.map").string(),
            "-o",      output,
            "-n",      "1500",
            "1500",    "-dl",
            "1500000", "1",
            "1.5",     "2.25",
            "-nrs"};
}

// Signals that end a run, with its files removed.
std::vector<int> ending_signals() {
    return {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGXCPU, SIGPROF, SIGPWR, SIGRTMIN};
}

void on_one_cpu() {
    if (!pin_to_first_cpu()) _exit(126);
    // The test decides what the signals do, not whoever started it; a
    // signal that dumps core leaves none in the test's directory.
    for (const int signal : ending_signals()) std::signal(signal, SIG_DFL);
    const rlimit no_core = {0, 0};
    if (setrlimit(RLIMIT_CORE, &no_core) != 0) _exit(126);
}

// True when a temporary file is in the directory and `written` is complete
// (any time when it is empty).
bool writing_in(const fs::path& directory, const std::string& written) {
    if (!fs::exists(directory)) return false;
    bool writing = false;
    for (const auto& entry : fs::directory_iterator(directory))
        writing = writing || is_temporary(entry.path().filename().string());
    return writing && (written.empty() || fs::exists(directory / written));
}

// Starts the program and holds it still (SIGSTOP) while it writes a
// temporary file in the directory after `written` is complete. A run that
// ends before it is caught so, on a busy machine, is started again after the
// directory is emptied. Returns the stopped run's process id, 0 when none
// was caught.
pid_t start_stopped_while_writing(const std::vector<std::string>& words, const fs::path& run_directory,
                                  const fs::path& directory, const std::string& written,
                                  const std::function<void()>& in_child) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const pid_t child = start_vorlan2_program(words, run_directory, in_child);
        for (int status = 0; waitpid(child, &status, WNOHANG) != child;) {
            if (writing_in(directory, written)) {
                kill(child, SIGSTOP);
                waitpid(child, &status, WUNTRACED);
                // Not caught between two files.
                if (writing_in(directory, written)) return child;
                kill(child, SIGCONT);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        finish_vorlan2_program(child, run_directory);
        fs::remove_all(directory);
    }
    return 0;
}

TEST(BatchJob, TerminationSignalWhileWritingLeavesOnlyWholeFiles) {
    struct Case {
        std::string name;
        int signal;
        std::string output;
        std::string written;  // complete when the signal is sent
    };
    std::vector<Case> cases = {
        {"SIGTERM on the first file", SIGTERM, "out/sim", ""},
        {"SIGINT after the first compressed file", SIGINT, "out/sim.gz", "sim.controls.haps.gz"},
        {"SIGHUP after the legend", SIGHUP, "out/sim", "sim.legend"},
        {"SIGTERM after the controls' compressed genotypes", SIGTERM, "out/sim.gz", "sim.controls.gen.gz"},
    };
    // A batch system's notice or time limit, a timer, a user's quit.
    for (const int signal : ending_signals())
        if (signal != SIGTERM && signal != SIGINT && signal != SIGHUP)
            cases.push_back({strsignal(signal), signal, "out/sim", "sim.controls.haps"});
    std::map<std::string, std::map<std::string, std::string>> finished;
    for (const std::string output : {"out/sim", "out/sim.gz"}) {
        TempDir dir;
        const ProgramRun run = run_vorlan2_program(large_run(output), dir.path(), on_one_cpu);
        ASSERT_EQ(run.status, 0) << tail(run.out);
        finished[output] = files_in(dir.path() / "out");
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " (" + std::to_string(c.signal) + ")");
        TempDir dir;
        const pid_t child =
            start_stopped_while_writing(large_run(c.output), dir.path(), dir.path() / "out", c.written, on_one_cpu);
        ASSERT_NE(child, 0) << "no run was caught writing";
        kill(child, c.signal);
        kill(child, SIGCONT);
        const ProgramRun run = finish_vorlan2_program(child, dir.path());

        EXPECT_EQ(run.status, 128 + c.signal);
        EXPECT_EQ(run.err,
                  "Interrupted by signal " + std::to_string(c.signal) + "; the files being written were removed.\n");
        const auto files = files_in(dir.path() / "out");
        if (!c.written.empty()) {
            EXPECT_EQ(files.count(c.written), 1u);
        }
        const auto& whole = finished.at(c.output);
        for (const auto& [name, content] : files) {
            EXPECT_FALSE(is_temporary(name)) << name;
            EXPECT_NE(name, "sim.lock");
            if (name.find(".summary") != std::string::npos) continue;
            ASSERT_EQ(whole.count(name), 1u) << name;
            EXPECT_TRUE(content == whole.at(name)) << name << " is not whole";
        }
    }
}

TEST(BatchJob, SecondRunOnAnOutputBeingWrittenIsRefused) {
    TempDir dir;
    const std::string output = dir.file("out/sim");
    // Held still while the others try, so that it is sure to be running.
    const pid_t first = start_stopped_while_writing(large_run(output), dir.path(), dir.path() / "out", "", on_one_cpu);
    ASSERT_NE(first, 0) << "no run was caught writing";
    // A ".gz" output of the same name writes the same legend and sample files.
    for (const std::string& same : {output, output + ".gz"}) {
        SCOPED_TRACE(same);
        TempDir elsewhere;
        const ProgramRun second = run_vorlan2_program(large_run(same), elsewhere.path());
        EXPECT_EQ(second.status, 1);
        EXPECT_TRUE(ends_with_error(second.out, held_by(same, first))) << tail(second.out);
    }
    kill(first, SIGCONT);
    const ProgramRun run = finish_vorlan2_program(first, dir.path());
    EXPECT_EQ(run.status, 0);
    // The first run's transcript alone, as its console showed it after the
    // notice of the directory it created.
    const std::string notice = "Creating directory " + dir.file("out") + "\n";
    ASSERT_EQ(run.out.rfind(notice, 0), 0u);
    EXPECT_EQ(read_file(output + ".summary"), run.out.substr(notice.size()));
    EXPECT_FALSE(fs::exists(output + ".gz.summary"));
    EXPECT_FALSE(fs::exists(output + ".lock"));
}

// Holds the lock on the file as another run would, from this process, named
// in it by its process id.
class HeldLock {
public:
    explicit HeldLock(const fs::path& path) : file_(open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666)) {
        const std::string holder = std::to_string(getpid()) + "\n";
        if (file_ < 0 || flock(file_, LOCK_EX | LOCK_NB) != 0 ||
            write(file_, holder.data(), holder.size()) != static_cast<ssize_t>(holder.size()))
            throw std::runtime_error("cannot lock " + path.string());
    }
    // The file stays, as a killed run's does.
    ~HeldLock() { close(file_); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int file_;
};

TEST(BatchJob, OutputLockedByAnotherRunRefusesTheRunBeforeItWritesAnything) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        std::string lock_file;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"same output", base_words, "run.lock", held_by("run", getpid())},
        {"gzip output of the same name", words_with({"-o", "run.gz"}), "run.lock", held_by("run.gz", getpid())},
        {"in a directory", words_with({"-o", "out/run"}), "out/run.lock", held_by("out/run", getpid())},
        {"bad command line", {"-h", "panel.haps", "-o", "run"}, "run.lock", missing("-l")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunDirectory dir;
        fs::create_directory(dir.path() / "out");
        for (const char* summary : {"run.summary", "run.gz.summary", "out/run.summary"})
            dir.write(summary, "the other run's transcript\n");
        const auto before = files_in(dir.path());
        const auto before_in_out = files_in(dir.path() / "out");
        // Any file of it that this process closes lets the lock go: the
        // files are read before and after.
        auto other_run = std::make_unique<HeldLock>(dir.path() / c.lock_file);

        const ProgramRun run = dir.run(c.words);

        other_run.reset();
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(ends_with_error(run.out, c.message)) << tail(run.out);
        auto after = files_in(dir.path());
        auto after_in_out = files_in(dir.path() / "out");
        // The other run's lock file is left to it.
        EXPECT_EQ((c.lock_file == "run.lock" ? after : after_in_out).erase(fs::path(c.lock_file).filename()), 1u);
        EXPECT_EQ(after, before);
        EXPECT_EQ(after_in_out, before_in_out);
    }

    // A lock file left by a run that ended, however it ended, is taken over.
    const RunDirectory dir;
    { const HeldLock ended_run(dir.path() / "run.lock"); }
    const ProgramRun run = dir.run(base_words);
    EXPECT_EQ(run.status, 0) << tail(run.out);
    EXPECT_FALSE(fs::exists(dir.path() / "run.lock"));
}

TEST(BatchJob, CpuTimeLimitEndsTheRunWithoutItsFiles) {
    TempDir dir;
    std::vector<std::string> words = large_run("out/sim");
    // Long enough to pass a second of CPU time before it writes its files.
    words.insert(words.end(), {"-n", "200000", "200000", "-no_haps_output", "-no_gens_output"});
    const ProgramRun run = run_vorlan2_program(words, dir.path(), [] {
        on_one_cpu();
        const rlimit one_second = {1, 60};
        if (setrlimit(RLIMIT_CPU, &one_second) != 0) _exit(126);
    });
    if (run.status == 0) GTEST_SKIP() << "the run took less than a second of CPU time";
    EXPECT_EQ(run.status, 128 + SIGXCPU) << tail(run.out);
    EXPECT_EQ(run.err,
              "Interrupted by signal " + std::to_string(SIGXCPU) + "; the files being written were removed.\n");
    for (const auto& name : file_names_in(dir.path() / "out")) EXPECT_EQ(name, "sim.summary");
}

// A run killed where no handler runs (SIGKILL, as the OOM killer and the
// hard limits of batch systems send it) leaves its lock file and temporary
// files; the next run on that output takes the lock over and removes them,
// but only those of that process, and only while no process has its id.
TEST(BatchJob, KilledRunsFilesAreRemovedByTheNextRun) {
    struct Case {
        const char* name;
        bool id_reused;  // the lock file names this test's process instead
        std::string note;
    };
    const std::vector<Case> cases = {
        {"as the killed run left them", false,
         "which has ended: its lock is taken over, the temporary file it left is removed."},
        {"its process id now another process's", true,
         "which has ended: its lock is taken over, its temporary files are kept, as its process id is another "
         "process's now."},
    };
    TempDir whole;
    ASSERT_EQ(run_vorlan2_program(large_run("out/sim"), whole.path(), on_one_cpu).status, 0);
    const auto finished = files_in(whole.path() / "out");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path out = dir.path() / "out";
        const pid_t killed = start_stopped_while_writing(large_run("out/sim"), dir.path(), out, "", on_one_cpu);
        ASSERT_NE(killed, 0) << "no run was caught writing";
        kill(killed, SIGKILL);
        finish_vorlan2_program(killed, dir.path());
        Names left;
        for (const auto& name : file_names_in(out))
            if (is_temporary(name)) left.insert(name);
        ASSERT_EQ(left.size(), 1u);
        ASSERT_EQ(left.begin()->rfind("vorlan2.part" + std::to_string(killed) + "-", 0), 0u) << *left.begin();
        const std::string lock = read_file((out / "sim.lock").string());
        ASSERT_EQ(lock.rfind(std::to_string(killed) + "\n", 0), 0u) << lock;
        pid_t named = killed;
        if (c.id_reused) {
            named = getpid();
            write_file((out / "sim.lock").string(), std::to_string(named) + lock.substr(lock.find('\n')));
            write_file((out / ("vorlan2.part" + std::to_string(named) + "-1")).string(), "this process's\n");
        }

        const ProgramRun run = run_vorlan2_program(large_run("out/sim"), dir.path(), on_one_cpu);
        EXPECT_EQ(run.status, 0) << tail(run.out);
        const std::string note = "The output out/sim was locked by process " + std::to_string(named) + ", " + c.note;
        EXPECT_EQ(count_of(run.out, "\n" + note + "\n\nCommand line input is:\n"), 1) << run.out.substr(0, 600);
        const auto files = files_in(out);
        for (const auto& [name, content] : finished)
            EXPECT_TRUE(files.count(name) != 0 && (name == "sim.summary" || files.at(name) == content)) << name;
        Names kept;
        for (const auto& [name, content] : files)
            if (is_temporary(name)) kept.insert(name);
        const Names expected_kept = c.id_reused ? Names{"vorlan2.part" + std::to_string(named) + "-1", *left.begin()}
                                                : Names{};
        EXPECT_EQ(kept, expected_kept);
        EXPECT_EQ(files.count("sim.lock"), 0u);
    }
}

// A lock name that holds something other than a lock file, or a directory
// where none can be made, refuses the run before it removes or writes
// anything, naming the lock file and what to do.
TEST(BatchJob, LockThatCannotBeHadRefusesTheRunBeforeItWritesAnything) {
    const std::string cannot = "Error encountered, program terminated: the output out/run cannot be locked: ";
    const std::string other_name = "; remove it, or choose another output name with -o.\n";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;  // in the directory "out"
        bool as_nobody;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a directory", [](const fs::path& out) { fs::create_directory(out / "run.lock"); }, false,
         cannot + "its lock file out/run.lock is a directory" + other_name},
        {"a dangling link", [](const fs::path& out) { fs::create_symlink("nowhere/lock", out / "run.lock"); }, false,
         cannot + "its lock file out/run.lock is a symbolic link" + other_name},
        {"a link to a file",
         [](const fs::path& out) {
             write_file((out / "notes").string(), "kept\n");
             fs::create_symlink("notes", out / "run.lock");
         },
         false, cannot + "its lock file out/run.lock is a symbolic link" + other_name},
        {"a named pipe", [](const fs::path& out) { mkfifo((out / "run.lock").c_str(), 0666); }, false,
         cannot + "its lock file out/run.lock is a named pipe" + other_name},
        {"a directory the run may not write",
         [](const fs::path& out) {
             fs::permissions(out, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
         },
         true,
         cannot +
             "its lock file out/run.lock cannot be created (Permission denied); choose an output name with -o in a "
             "directory you may write to.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunDirectory dir;
        const fs::path out = dir.path() / "out";
        fs::create_directory(out);
        dir.write("out/run.summary", "an earlier run's transcript\n");
        c.make(out);
        const auto before = file_names_in(out);
        const auto summary = read_file((out / "run.summary").string());
        if (c.as_nobody && geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
        if (c.as_nobody) run_program_copy_for_any_user();
        const ProgramRun run = run_vorlan2_program(words_with({"-o", "out/run"}), dir.path(), [&c] {
            if (c.as_nobody && !become_user(65534, 65534, 0)) _exit(126);
        });
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(ends_with_error(run.out, c.message)) << tail(run.out);
        EXPECT_EQ(file_names_in(out), before);
        // The refused run's transcript is added to the summary file, which
        // it did not remove, where it may write it.
        const std::string now = read_file((out / "run.summary").string());
        EXPECT_EQ(now, c.as_nobody ? summary : summary + run.out);
        EXPECT_EQ(run.err,
                  c.as_nobody ? "Error reading file out/run.summary: can't open file (Permission denied).\n" : "");
        if (fs::exists(out / "notes")) {
            EXPECT_EQ(read_file((out / "notes").string()), "kept\n");
        }
    }
}

// Two users who share a group and a directory of it (setgid, as a project
// directory is), each with a umask of its own: the second run is refused
// while the first writes; once the first is killed, the second takes its
// lock over and removes its temporary file.
TEST(BatchJob, OutputLockHoldsBetweenTwoUsersOfAGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as two users";
    constexpr unsigned group = 4300, first_user = 4301, second_user = 4302;
    struct Case {
        const char* name;
        mode_t first_umask;
        mode_t second_umask;
    };
    const std::vector<Case> cases = {
        {"umask 022 for both", 022, 022},
        {"umask 077 for the first", 077, 022},
        {"umask 077 for both", 077, 077},
    };
    const auto as_user = [](unsigned user, mode_t mask) {
        return [user, mask] {
            on_one_cpu();
            if (!become_user(user, user, group)) _exit(126);
            umask(mask);
        };
    };
    // Each run in a directory of its own, where it leaves its console output.
    const auto run_directory = [] {
        auto dir = std::make_unique<TempDir>();
        fs::permissions(dir->path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
        return dir;
    };
    run_program_copy_for_any_user();
    const fs::path examples = examples_for_any_user();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = run_directory();
        const auto first_dir = run_directory();
        const auto second_dir = run_directory();
        const fs::path project = dir->path() / "project";
        fs::create_directory(project);
        ASSERT_EQ(chown(project.c_str(), 0, group), 0);
        fs::permissions(project, fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid |
                                     fs::perms::others_read | fs::perms::others_exec);
        const std::string output = (project / "sim").string();

        const pid_t first = start_stopped_while_writing(large_run(output, examples), first_dir->path(), project, "",
                                                        as_user(first_user, c.first_umask));
        ASSERT_NE(first, 0) << "no run was caught writing";
        struct stat lock = {};
        ASSERT_EQ(stat((project / "sim.lock").c_str(), &lock), 0);
        EXPECT_EQ(lock.st_uid, first_user);
        EXPECT_EQ(lock.st_gid, group);
        EXPECT_EQ(lock.st_mode & 0060, 0060u);
        const auto while_first_runs = files_in(project);

        const ProgramRun second =
            run_vorlan2_program(large_run(output, examples), second_dir->path(), as_user(second_user, c.second_umask));
        EXPECT_EQ(second.status, 1);
        EXPECT_TRUE(ends_with_error(second.out, held_by(output, first))) << tail(second.out);
        EXPECT_EQ(files_in(project), while_first_runs);

        kill(first, SIGKILL);
        finish_vorlan2_program(first, first_dir->path());
        const ProgramRun after =
            run_vorlan2_program(large_run(output, examples), second_dir->path(), as_user(second_user, c.second_umask));
        EXPECT_EQ(after.status, 0) << tail(after.out);
        EXPECT_EQ(count_of(after.out, "The output " + output + " was locked by process " + std::to_string(first) +
                                          ", which has ended: its lock is taken over, the temporary file it left is "
                                          "removed.\n"),
                  1)
            << after.out.substr(0, 600);
        for (const auto& name : file_names_in(project)) {
            EXPECT_FALSE(is_temporary(name)) << name;
            EXPECT_NE(name, "sim.lock");
        }
    }
}

// Another user's links and pipe at the output names in a sticky directory
// that anyone may write to (as /tmp): the run replaces them with its files
// and leaves what the links lead to as it was.
TEST(BatchJob, WhatAnotherUserPlantedInAStickyDirectoryIsReplacedNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to plant files as another user";
    constexpr unsigned other_user = 4310;
    const RunDirectory reference;
    ASSERT_EQ(reference.run(base_words).status, 0);
    const auto whole = files_in(reference.path());

    const RunDirectory dir;
    const fs::path shared = dir.path() / "shared";
    const fs::path private_files = dir.path() / "private";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    fs::create_directory(private_files);
    fs::permissions(private_files, fs::perms::owner_all);
    write_file((private_files / "secret").string(), "root's own file\n");
    fs::permissions(private_files / "secret", fs::perms::owner_read | fs::perms::owner_write);

    const std::map<std::string, std::string> links = {
        {"run.legend", (private_files / "secret").string()},
        {"run.controls.haps", (private_files / "new").string()},
        {"run.cases.gen", "/dev/full"},
    };
    const pid_t planter = fork();
    if (planter == 0) {
        if (!become_user(other_user, other_user, 0)) _exit(126);
        for (const auto& [name, target] : links)
            if (symlink(target.c_str(), (shared / name).c_str()) != 0) _exit(126);
        if (mkfifo((shared / "run.cases.sample").c_str(), 0666) != 0) _exit(126);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(planter, &status, 0), planter);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "cannot plant as user " << other_user;

    const ProgramRun run = dir.run(words_with({"-o", "shared/run"}));
    EXPECT_EQ(run.status, 0) << tail(run.out);
    const auto files = files_in(shared);
    EXPECT_EQ(files.size(), all_outputs.size());
    for (const std::string name :
         {"run.legend", "run.controls.haps", "run.cases.gen", "run.cases.sample", "run.controls.gen"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shared / name))) << name;
        ASSERT_EQ(files.count(name), 1u) << name;
        EXPECT_EQ(files.at(name), whole.at(name)) << name;
    }
    EXPECT_EQ(read_file((private_files / "secret").string()), "root's own file\n");
    EXPECT_EQ(fs::status(private_files / "secret").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(file_names_in(private_files), Names{"secret"});
}

TEST(BatchJob, OutputNamesUpToTheFileSystemLimitWork) {
    struct Case {
        std::string output;
        std::string longest;  // 255 bytes at most
    };
    const std::vector<Case> cases = {
        {"out/" + std::string(226, 'a'), std::string(226, 'a') + ".controls.tags.gen"},
        {"out/" + std::string(237, 'b'), std::string(237, 'b') + ".controls.tags.gen"},
        {"out/" + std::string(234, 'c') + ".gz", std::string(234, 'c') + ".controls.tags.gen.gz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longest.size());
        ASSERT_LE(c.longest.size(), 255u);
        const RunDirectory dir;
        const ProgramRun run = dir.run(words_with({"-o", c.output, "-t", "tags.txt"}));
        EXPECT_EQ(run.status, 0) << tail(run.out);
        const auto files = files_in(dir.path() / "out");
        EXPECT_EQ(files.count(c.longest), 1u);
        for (const auto& [name, content] : files) EXPECT_FALSE(is_temporary(name)) << name;
        EXPECT_EQ(files.size(), 10u);
    }
}

}  // namespace
