// The output-file opener (plain and gzip) and checked completion of a file.
#include "common/output_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <regex>
#include <set>
#include <stdexcept>

#include "common/exceptions.h"
#include "common/worker_pool.h"
#include "support/test_files.h"

using namespace vorlan2;

namespace {

namespace fs = std::filesystem;

using Names = std::set<std::string>;

// The gzip choice rests only on the final path component ending in a lowercase ".gz": "run.GZ" and
// "run.gzip" are plain, "dir.gz/run.txt" is plain because ".gz" belongs to a directory, and a bare
// ".gz" still counts.
TEST(OutputFileTest, GzipOnlyWhenTheLastComponentEndsInDotGz) {
    const std::vector<std::pair<std::string, bool>> cases = {{"run.gz", true},
                                                             {"out/run.controls.haps.gz", true},
                                                             {"run.GZ", false},
                                                             {"run.gz/file", false},
                                                             {"run.gzip", false},
                                                             {"run", false},
                                                             {".gz", true},
                                                             {"a.b.gz", true},
                                                             {"dir.gz/run.txt", false}};
    // The name is streamed into a failure message, so a failing case says which path broke.
    for (const auto& [name, gzip] : cases) EXPECT_EQ(is_gzip_name(name), gzip) << name;
}

TEST(OutputFileTest, PlainFileIsWrittenAndLogged) {
    TempDir dir;
    std::ostringstream log;
    // This overload takes a log stream, so the announcement of the file can be compared exactly.
    auto stream = open_output_file(dir.file("a.txt"), log, std::ios::out);
    *stream << "hello\n";
    stream->commit();
    EXPECT_EQ(read_file(dir.file("a.txt")), "hello\n");
    // The log line is written by the opener itself, and a plain file gets no mode note.
    EXPECT_EQ(log.str(), "writing output file " + dir.file("a.txt") + "\n");
}

TEST(OutputFileTest, GzipFileHasDefaultHeaderAndDecompresses) {
    TempDir dir;
    std::ostringstream log;
    auto stream = open_output_file(dir.file("a.gz"), log, std::ios::out);
    std::string content;
    for (int i = 0; i < 10000; ++i) content += std::to_string(i) + " 0 1 0\n";
    *stream << content;
    stream->commit();
    // The gzip note includes a trailing space before the newline, so the expected string must
    // match it byte for byte.
    EXPECT_EQ(log.str(), "writing output file " + dir.file("a.gz") + " (in gzip mode) \n");
    const std::string bytes = read_file(dir.file("a.gz"));
    // A gzip member has a 10-byte header and an 8-byte trailer, so more than 18 bytes means a
    // deflate body was written between them.
    ASSERT_GT(bytes.size(), 18u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x8b);
    EXPECT_EQ(bytes[2], 8);                               // deflate
    EXPECT_EQ(bytes[3], 0);                               // no name, no comment
    // A zero modification time keeps the bytes independent of when the file was written, which
    // lets later tests compare two gzip files byte for byte.
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0'));  // modification time 0
    EXPECT_EQ(read_gzip_file(dir.file("a.gz")), content);
}

TEST(OutputFileTest, LargeAndEmptyGzipContentDecompressesWhole) {
    TempDir dir;
    std::string large;
    // This grows the text until it is at least 13u << 20 bytes (13 MiB). The i * 7919 % 100003
    // varies the names so the text is not one repeated line.
    for (long long i = 0; large.size() < (13u << 20); ++i)
        large += "snp_" + std::to_string(i * 7919 % 100003) + " 0 1 0\n";
    // The empty string is included because an empty gzip file must still be a complete, valid
    // stream, not zero bytes.
    for (const std::string& text : {large, std::string()}) {
        auto stream = open_output_file(dir.file("b.gz"), std::ios::out);
        // The text goes in 100000-byte pieces; substr clamps the last piece, so a 250000-byte text
        // is written as 100000, 100000 and 50000.
        for (std::size_t at = 0; at < text.size(); at += 100000) *stream << text.substr(at, 100000);
        stream->commit();
        EXPECT_EQ(read_gzip_file(dir.file("b.gz")), text);
        // The external gzip -t check validates the stream and its trailer independently of this
        // library's own reader; std::system returns 0 only when the check passes.
        EXPECT_EQ(std::system(("gzip -t " + dir.file("b.gz")).c_str()), 0);
    }
}

TEST(OutputFileTest, AppendModeAppendsAndOutputModeTruncates) {
    TempDir dir;
    write_file(dir.file("a.txt"), "old\n");
    auto stream = open_output_file(dir.file("a.txt"), std::ios::app);
    *stream << "new\n";
    stream->commit();
    EXPECT_EQ(read_file(dir.file("a.txt")), "old\nnew\n");
    // The earlier stream was already committed, so replacing it here leaves "old\nnew\n" in place
    // until the new stream is opened.
    stream = open_output_file(dir.file("a.txt"), std::ios::out);
    // Committing with nothing written still truncates, so out mode yields an empty file rather
    // than the old content.
    stream->commit();
    EXPECT_EQ(read_file(dir.file("a.txt")), "");
}

// The reason text is the system's error string. The log line is written before the open is
// attempted, so it appears even when the open fails.
TEST(OutputFileTest, UnopenableFileRaisesWithTheSystemsReasonAfterLogging) {
    TempDir dir;
    fs::create_directory(dir.path() / "directory");
    write_file(dir.file("file"), "");
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"missing/a.txt", "No such file or directory"},
        {"directory", "Is a directory"},
        {"file/a.txt", "Not a directory"},
    };
    // Both out and app modes are checked, because append opens the file in place while out goes
    // through another path; each must report the same reasons.
    for (const auto mode : {std::ios::out, std::ios::app}) {
        for (const auto& c : cases) {
            const std::string path = dir.file(c.name);
            std::ostringstream log;
            try {
                open_output_file(path, log, mode);
                ADD_FAILURE() << "opened " << path;
            } catch (const badfilename& e) {
                EXPECT_EQ(e.message, "Error reading file " + path + ": can't open file (" + c.reason + ").");
            }
            EXPECT_EQ(log.str(), "writing output file " + path + "\n");
        }
    }
    // The failed opens must leave no half-made temporary files in the directory.
    EXPECT_EQ(file_names_in(dir.path()), (Names{"directory", "file"}));
}

TEST(OutputFileTest, ProtectedFileOrDirectoryIsNotReplaced) {
    TempDir dir;
    write_file(dir.file("read-only.txt"), "kept\n");
    // Only read bits remain, so the file itself cannot be opened for writing.
    fs::permissions(dir.file("read-only.txt"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(dir.path() / "locked");
    write_file(dir.file("locked/a.txt"), "kept\n");
    // a.txt itself stays fully writable; only the directory's missing write bits stand in the way,
    // which shows that replacing a name needs a new file created in its directory.
    fs::permissions(dir.file("locked/a.txt"), fs::perms::all);
    fs::permissions(dir.path() / "locked",
                    fs::perms::all & ~(fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write));
    {
        // The attempts are made while an Unprivileged object is alive in this block, since a
        // process with root's bypass would not be stopped by these permission bits.
        const Unprivileged user;
        for (const char* name : {"read-only.txt", "locked/a.txt"}) {
            try {
                open_output_file(dir.file(name), std::ios::out);
                ADD_FAILURE() << "replaced " << name;
            } catch (const badfilename& e) {
                EXPECT_EQ(e.message, "Error reading file " + dir.file(name) + ": can't open file (Permission denied).");
            }
        }
    }
    // Write permission is restored so the directory can be listed, and so TempDir can remove it.
    fs::permissions(dir.path() / "locked", fs::perms::all);
    EXPECT_EQ(read_file(dir.file("read-only.txt")), "kept\n");
    EXPECT_EQ(file_names_in(dir.path() / "locked"), (Names{"a.txt"}));
}

TEST(OutputFileTest, FileTakesItsNameOnlyWhenCommitted) {
    TempDir dir;
    for (const std::string name : {"a.txt", "a.gz"}) {
        write_file(dir.file(name), "an earlier run's file\n");
        auto stream = open_output_file(dir.file(name), std::ios::out);
        *stream << "new\n";
        // Flushing pushes the bytes out, so the file checks below see written data and not only
        // buffered data.
        stream->flush();
        // Written under a temporary name beside it; the earlier file untouched.
        EXPECT_EQ(read_file(dir.file(name)), "an earlier run's file\n");
        // Two names exist at this point: the earlier file and the one being written beside it.
        EXPECT_EQ(file_names_in(dir.path()).size(), 2u);
        stream->commit();
        // Commit renames the written file over the earlier one, so only one name remains and no
        // temporary is left.
        EXPECT_EQ(file_names_in(dir.path()), (Names{name}));
        // Content is read through the gzip reader only for the .gz name.
        EXPECT_EQ(name == "a.gz" ? read_gzip_file(dir.file(name)) : read_file(dir.file(name)), "new\n");
        fs::remove(dir.file(name));
    }
}

TEST(OutputFileTest, LongestFileNameIsWrittenUnderAShortTemporaryName) {
    TempDir dir;
    // The temporary name is fixed and short: a dot-separated prefix, this process's id, a dash and
    // a number, so it never depends on the length of the final name.
    const std::regex temporary("vorlan2\\.part" + std::to_string(getpid()) + "-[0-9]+");
    // Both names are 255 characters long (252 + ".gz"), the usual upper limit for one name
    // component, so any suffix added to them would not fit.
    for (const std::string& name : {std::string(255, 'n'), std::string(252, 'z') + ".gz"}) {
        auto stream = open_output_file(dir.file(name), std::ios::out);
        *stream << "content\n";
        stream->flush();
        const Names during = file_names_in(dir.path());
        // The final name does not exist yet, so the only entry in the directory is the temporary.
        ASSERT_EQ(during.size(), 1u);
        EXPECT_TRUE(std::regex_match(*during.begin(), temporary)) << *during.begin();
        stream->commit();
        EXPECT_EQ(file_names_in(dir.path()), (Names{name}));
        fs::remove(dir.file(name));
    }
}

// Both streams are destroyed without a commit while the exception unwinds. Destruction alone must
// remove their temporaries: the 5 << 20 bytes (5 MiB) of fresh.gz and the half-written
// replacement.
TEST(OutputFileTest, UncommittedFileIsRemovedAndTheEarlierOneKept) {
    TempDir dir;
    write_file(dir.file("kept.txt"), "an earlier run's file\n");
    try {
        auto fresh = open_output_file(dir.file("fresh.gz"), std::ios::out);
        auto replacing = open_output_file(dir.file("kept.txt"), std::ios::out);
        *fresh << std::string(5 << 20, 'x');
        *replacing << "half a file";
        throw std::runtime_error("the writer failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(file_names_in(dir.path()), (Names{"kept.txt"}));
    // The earlier file survives untouched, because the uncommitted replacement never took its
    // name.
    EXPECT_EQ(read_file(dir.file("kept.txt")), "an earlier run's file\n");
}

// A link at the name is never followed: the file takes the link's place in
// the name's directory, with the permissions a new file has, and whatever
// the link leads to is left as it was. A link to a device or pipe is the
// exception, written through, unless another user left it in a shared
// sticky directory.
TEST(OutputFileTest, LinkAtTheNameIsReplacedNotFollowed) {
    TempDir dir;
    fs::create_directory(dir.path() / "elsewhere");
    write_file(dir.file("elsewhere/file"), "kept\n");
    // The target is given 0600, so a new file that merely copied it would differ from one made
    // fresh.
    const auto owner_only = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(dir.file("elsewhere/file"), owner_only);
    const struct {
        const char* name;
        std::string target;
    } cases[] = {
        {"link to a file", "elsewhere/file"},       {"absolute link to a file", dir.file("elsewhere/file")},
        {"dangling link", "elsewhere/missing/new"}, {"link to itself", "run.txt"},
        {"link to a directory", "elsewhere"},
    };
    // With umask 022 a fresh file gets 0666 & ~022 = 0644, which is owner read and write plus
    // group and others read. That is the value expected below, unlike the target's 0600.
    const mode_t mask = umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "link to itself" makes a loop at run.txt, and "dangling link" points into a directory
        // that does not exist; neither may be followed or created through.
        fs::create_symlink(c.target, dir.path() / "run.txt");
        auto stream = open_output_file(dir.file("run.txt"), std::ios::out);
        *stream << "new\n";
        stream->commit();
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "run.txt")));
        EXPECT_EQ(read_file(dir.file("run.txt")), "new\n");
        EXPECT_EQ(fs::status(dir.file("run.txt")).permissions(),
                  owner_only | fs::perms::group_read | fs::perms::others_read);
        // Each case leaves only the new regular file and the untouched "elsewhere" directory, with
        // no file made at the link's target.
        EXPECT_EQ(file_names_in(dir.path()), (Names{"elsewhere", "run.txt"}));
        EXPECT_EQ(file_names_in(dir.path() / "elsewhere"), (Names{"file"}));
        EXPECT_EQ(read_file(dir.file("elsewhere/file")), "kept\n");
        EXPECT_EQ(fs::status(dir.file("elsewhere/file")).permissions(), owner_only);
        // The result is removed so the next case can plant a new link at the same name.
        fs::remove(dir.path() / "run.txt");
    }
    // The process umask is restored so later tests see the value they started with.
    umask(mask);

    // Appending through a link would add to whatever it leads to.
    fs::create_symlink("elsewhere/file", dir.path() / "run.summary");
    // Appending cannot go through the replace-by-rename path, so a link at the name is refused
    // outright rather than followed.
    try {
        open_output_file(dir.file("run.summary"), std::ios::app);
        ADD_FAILURE() << "appended through a link";
    } catch (const badfilename& e) {
        EXPECT_EQ(e.message, "Error reading file " + dir.file("run.summary") +
                                 ": can't append to a symbolic link (links are not followed); remove it.");
    }
    EXPECT_EQ(read_file(dir.file("elsewhere/file")), "kept\n");
    // The refusal leaves the link itself in place and does not remove it.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "run.summary"));
}

// What another user left at an output's name in a sticky directory that
// anyone may write to (as /tmp): a pipe or a link to a device is replaced,
// never written into, and a pipe is not appended to; the process's own pipe
// there is written into.
TEST(OutputFileTest, WhatAnotherUserLeftInAStickyDirectoryIsReplaced) {
    // lchown to another owner needs root, so the test is skipped otherwise.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to leave files as another user";
    TempDir dir;
    const fs::path shared = dir.path() / "shared";
    fs::create_directory(shared);
    // This gives mode 1777: anyone may create entries, and the sticky bit marks the directory as
    // shared.
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    // This is any owner other than the running root user; it stands for another user.
    constexpr uid_t other_user = 4321;
    struct Case {
        const char* name;
        bool fifo;  // else a link to /dev/full
        bool planted;
        std::ios::openmode mode;
        bool replaced;
        std::string error;
    };
    // In each case, replaced says whether a regular file ends up at the name, and error is the
    // expected message suffix; an empty error means commit must succeed.
    const std::vector<Case> cases = {
        {"planted link to a device", false, true, std::ios::out, true, ""},
        {"planted pipe", true, true, std::ios::out, true, ""},
        {"planted pipe appended to", true, true, std::ios::app, false, "can't open file (Permission denied)."},
        {"own pipe", true, false, std::ios::out, false, ""},
        {"own link to a device", false, false, std::ios::out, false, "can't write file (No space left on device)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path name = shared / "run.txt";
        if (c.fifo) {
            ASSERT_EQ(mkfifo(name.c_str(), 0666), 0);
        } else {
            fs::create_symlink("/dev/full", name);
        }
        if (c.planted) {
            // Only planted cases change the owner; the other cases keep the process's own
            // ownership.
            ASSERT_EQ(lchown(name.c_str(), other_user, other_user), 0);
        }
        // A reader, so that a pipe wrongly written into does not block.
        const int reader = c.fifo ? open(name.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        try {
            auto stream = open_output_file(name, c.mode);
            *stream << "new\n";
            stream->commit();
            EXPECT_EQ(c.error, "");
        } catch (const badfilename& e) {
            EXPECT_EQ(e.message, "Error reading file " + name.string() + ": " + c.error);
        }
        // When a name was not replaced, the pipe or link must still be there, so the check is
        // against a regular file.
        EXPECT_EQ(fs::is_regular_file(fs::symlink_status(name)), c.replaced);
        if (c.replaced) {
            EXPECT_EQ(read_file(name.string()), "new\n");
        }
        if (reader >= 0) {
            char bytes[16] = {};
            // With O_NONBLOCK, read returns -1 or 0 when nothing was written, so a non-positive
            // length is treated as no bytes.
            const ssize_t length = read(reader, bytes, sizeof bytes);
            EXPECT_EQ(std::string(bytes, length > 0 ? static_cast<std::size_t>(length) : 0),
                      c.fifo && !c.planted ? "new\n" : "");
            close(reader);
        }
        fs::remove(name);
        // After the name is removed the directory must be empty, so no temporary from a
        // replacement remains.
        EXPECT_EQ(file_names_in(shared), Names{});
    }
}

TEST(OutputFileTest, FullDeviceIsWrittenInPlaceAndIsAFailure) {
    // /dev/full accepts opens but fails every write with no space left, which is what this test
    // relies on.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // A device is written in place, not through a temporary file and a rename.
    auto stream = open_output_file("/dev/full", std::ios::out);
    *stream << std::string(1 << 20, 'x');
    try {
        // One MiB may still sit in a buffer after the insertion, so the failure is expected to
        // surface at commit.
        stream->commit();
        FAIL() << "a write to /dev/full passed";
    } catch (const badfilename& e) {
        EXPECT_EQ(e.message, "Error reading file /dev/full: can't write file (No space left on device).");
    }
}

TEST(OutputFileTest, FileTooLargeIsAFailureThatLeavesNoFile) {
    TempDir dir;
    // Hard to compress, so that the gzip file too passes the limit.
    std::mt19937 random(17);
    std::string content;
    while (content.size() < (6u << 20)) content += std::to_string(random()) + "\n";
    for (const std::string name : {"big.txt", "big.gz"}) {
        write_file(dir.file(name), "an earlier run's file\n");
        {
            // This caps the file at 1 << 20 bytes (1 MiB) for this scope, against about 6 MiB of
            // content written.
            const FileSizeLimit limit(1 << 20);
            auto stream = open_output_file(dir.file(name), std::ios::out);
            *stream << content;
            try {
                stream->commit();
                ADD_FAILURE() << name << " passed the file size limit";
            } catch (const badfilename& e) {
                EXPECT_EQ(e.message, "Error reading file " + dir.file(name) + ": can't write file (File too large).");
            }
        }
        // The failed commit removes its temporary and keeps the earlier file under the name.
        EXPECT_EQ(file_names_in(dir.path()), (Names{name}));
        EXPECT_EQ(read_file(dir.file(name)), "an earlier run's file\n");
        fs::remove(dir.file(name));
    }
}

// Compressed on workers, a file has the bytes it has when compressed on the
// writing thread; too large, it fails the same way and leaves no file; never
// committed, it goes with its blocks in flight.
TEST(OutputFileTest, CompressedOnWorkersAsOnTheWritingThread) {
    TempDir dir;
    std::mt19937 random(29);
    std::string content;
    while (content.size() < (6u << 20)) content += std::to_string(random()) + "\n";
    // This file, compressed on the writing thread, is the byte-for-byte reference for the pooled
    // runs.
    auto alone = open_output_file(dir.file("alone.gz"), std::ios::out);
    *alone << content;
    alone->commit();
    // One worker and eight workers both must give identical bytes, so the block order on output
    // cannot depend on which worker finishes first.
    for (const int count : {1, 8}) {
        WorkerPool workers(count);
        std::ostringstream log;
        // Passing the pool sends compression to its workers, and the log line is the same as for
        // the single-thread case.
        auto stream = open_output_file(dir.file("workers.gz"), log, std::ios::out, &workers);
        *stream << content;
        stream->commit();
        EXPECT_EQ(log.str(), "writing output file " + dir.file("workers.gz") + " (in gzip mode) \n");
        EXPECT_EQ(read_file(dir.file("workers.gz")), read_file(dir.file("alone.gz"))) << count << " workers";
        {
            const FileSizeLimit limit(1 << 20);
            auto big = open_output_file(dir.file("big.gz"), log, std::ios::out, &workers);
            *big << content;
            try {
                big->commit();
                ADD_FAILURE() << "passed the file size limit on " << count << " workers";
            } catch (const badfilename& e) {
                EXPECT_EQ(e.message,
                          "Error reading file " + dir.file("big.gz") + ": can't write file (File too large).");
            }
        }
        {
            // gone is destroyed without a commit while its blocks may still be compressing.
            // Leaving the block must remove the file without waiting for a result that is never
            // written.
            auto gone = open_output_file(dir.file("gone.gz"), log, std::ios::out, &workers);
            *gone << content;
        }
        // Neither big.gz nor gone.gz nor any temporary remains; the pool is rebuilt on the next
        // pass.
        EXPECT_EQ(file_names_in(dir.path()), (Names{"alone.gz", "workers.gz"})) << count << " workers";
    }
}

TEST(OutputFileTest, FileThatVanishesWhileWrittenIsAFailure) {
    TempDir dir;
    for (const std::string name : {"a.txt", "a.gz"}) {
        const std::string path = dir.file(name);
        auto stream = open_output_file(path, std::ios::out);
        *stream << "lost\n";
        // Before commit the only entry in the directory is the temporary file, so this deletes the
        // file being written.
        for (const auto& temporary : file_names_in(dir.path())) fs::remove(dir.path() / temporary);
        try {
            stream->commit();
            FAIL() << "a vanished " << name << " passed";
        } catch (const badfilename& e) {
            EXPECT_EQ(e.message, "Error reading file " + path + ": file vanished while it was written.");
        }
        // The failed commit does not create the final name from the lost data.
        EXPECT_FALSE(fs::exists(path));
        // A file appended to is written in place: removing it loses it.
        write_file(path, "");
        // Assigning the new stream destroys the failed one first, before the append-mode checks
        // begin.
        stream = open_output_file(path, std::ios::app);
        fs::remove(path);
        // Only the exception type is checked here, not its message.
        EXPECT_THROW(stream->commit(), badfilename) << name;
    }
}

}  // namespace
