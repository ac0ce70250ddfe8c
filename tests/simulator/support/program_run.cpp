// Runs of the vorlan2 binary in a child process.
#include "simulator/support/program_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "support/test_files.h"

namespace {

// The program the runs start.
std::string& program() {
    // Kept as a function-local static so that run_program_copy_for_any_user can point it at
    // another binary; the new path holds for every run started after that call, and runs already
    // started keep the binary they exec'd.
    static std::string path = VORLAN2_BINARY;
    return path;
}

std::filesystem::path out_path(const std::filesystem::path& directory) { return directory / ".program.out"; }
std::filesystem::path err_path(const std::filesystem::path& directory) { return directory / ".program.err"; }

}  // namespace

// Blocks until the child has ended, because it is start_vorlan2_program followed at once by
// finish_vorlan2_program in the same directory.
ProgramRun run_vorlan2_program(const std::vector<std::string>& words, const std::filesystem::path& directory,
                               const std::function<void()>& in_child) {
    return finish_vorlan2_program(start_vorlan2_program(words, directory, in_child), directory);
}

pid_t start_vorlan2_program(const std::vector<std::string>& words, const std::filesystem::path& directory,
                            const std::function<void()>& in_child) {
    const auto out = out_path(directory);
    const auto err = err_path(directory);
    // In the child, each step that fails before execv ends the child with status 127, and
    // finish_vorlan2_program then reports that as the run's status.
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(directory.c_str()) != 0) _exit(127);
        // Both streams are reopened with "w", so each run truncates the two files in the run
        // directory. in_child runs after this, so anything it prints lands in those files too.
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
        if (in_child) in_child();
        std::vector<char*> argv;
        // execv takes non-const char*, so the path and the words are copied into strings whose
        // buffers stay alive and writable until execv.
        std::string path = program();
        argv.push_back(path.data());
        std::vector<std::string> copies(words);
        for (auto& word : copies) argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    return child;
}

ProgramRun finish_vorlan2_program(pid_t child, const std::filesystem::path& directory) {
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal is reported the way a shell does it: SIGKILL (9) gives 128 + 9 =
    // 137.
    ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                   read_file(out_path(directory).string()), read_file(err_path(directory).string())};
    // Deleting both files after reading them leaves the directory holding only what the program
    // made, and check_case compares exactly that.
    std::filesystem::remove(out_path(directory));
    std::filesystem::remove(err_path(directory));
    return run;
}

std::filesystem::path copy_readable_by_any_user(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    // The directory is created once and lives until the process exits. Its permissions are set
    // again on every call.
    static const TempDir shared;
    fs::permissions(shared.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    const fs::path copy = shared.path() / file.filename();
    // A name that was already copied is not copied again, so a later call with another file of the
    // same name returns the first copy.
    if (!fs::exists(copy)) {
        fs::copy_file(file, copy);
        fs::permissions(copy, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    }
    return copy;
}

void run_program_copy_for_any_user() { program() = copy_readable_by_any_user(VORLAN2_BINARY).string(); }
