// A line without end for a reader to meet: a FIFO in a scratch directory
// that gives text without a line end, 'x' after 'x', until its reader stops.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "support/test_files.h"

class EndlessLine {
public:
    EndlessLine();
    // Lets a writer that no reader came for go, and waits for it.
    ~EndlessLine();
    EndlessLine(const EndlessLine&) = delete;
    EndlessLine& operator=(const EndlessLine&) = delete;

    // The FIFO's name, for one reader.
    const std::string& path() const { return path_; }

private:
    TempDir dir_;
    std::string path_;
    std::atomic<bool> written_{false};  // the writer has ended
    std::thread writer_;
};
