// What a signal that ends the process (SIGTERM, SIGINT, SIGHUP, SIGXCPU,
// SIGUSR1 and the others that are sent to it) leaves behind: the files being
// written are removed, from a table that the signal handler can read without
// allocating or locking, and the process then ends with the signal's usual
// status.
#pragma once

#include <string>

namespace vorlan2 {

// One entry of the table: a file, named by a directory descriptor and a name
// in that directory, that a signal removes from set() until clear() or the
// end of the entry. The entry neither opens, closes nor removes anything by
// itself.
class SignalRemovedFile {
public:
    SignalRemovedFile() = default;
    ~SignalRemovedFile();
    SignalRemovedFile(const SignalRemovedFile&) = delete;
    SignalRemovedFile& operator=(const SignalRemovedFile&) = delete;

    // The name has no '/' and at most 255 bytes. Returns false, and the
    // entry is clear, when the table is full or the name too long.
    bool set(int directory, const std::string& name);
    void clear();

private:
    int slot_ = -1;
};

// Installs the handler of every signal whose default action ends the
// process, but for SIGKILL, which cannot be handled, SIGPIPE and SIGXFSZ,
// which the program ignores to fail the write, and the faults of the
// process itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS),
// which keep their default action. A signal that is not at its default
// action (ignored, as under nohup) is left as it is. The handler removes
// every file of the table, writes "Interrupted by signal N; the files being
// written were removed." to standard error and raises the signal again with
// its default action. Signals that reach another thread are passed to the
// calling thread (the one that creates and renames the files), so that no
// file is created while the table is read. Call once, from the main thread,
// before any other thread starts.
void remove_files_on_termination_signals();

}  // namespace vorlan2
