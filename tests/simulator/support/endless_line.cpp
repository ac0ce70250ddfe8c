// The FIFO's writer is a thread of the test: it opens the FIFO when a reader
// does and writes until the reader has closed it (the write then fails with
// EPIPE: SIGPIPE is blocked in that thread alone).
#include "simulator/support/endless_line.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

void write_until_the_reader_stops(const std::string& path, std::atomic<bool>& written) {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        const std::vector<char> text(1 << 16, 'x');
        while (write(fd, text.data(), text.size()) > 0) {
        }
        close(fd);
    }
    written = true;
}

}  // namespace

EndlessLine::EndlessLine() : path_(dir_.file("endless")) {
    if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("can't make the FIFO " + path_);
    writer_ = std::thread(write_until_the_reader_stops, path_, std::ref(written_));
}

EndlessLine::~EndlessLine() {
    // A reader for a moment, until the writer has met one: its open returns,
    // and its write fails once the reader is gone.
    while (!written_) {
        const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    writer_.join();
}
