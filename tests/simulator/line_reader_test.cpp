// The line reader's refusals: a line that cannot be held in memory (with the
// memory check made small so that the limit is reached in a test), a lone
// carriage return, a compressed file, a file that is not text.
#include "simulator/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "common/exceptions.h"
#include "simulator/support/compressed_files.h"
#include "support/test_files.h"

using namespace vorlan2;

namespace {

// Stands in for the memory check: a request is allowed up to 1048576 bytes, so a line's buffer
// reaches the limit in a small file instead of in real memory.
bool within_one_megabyte(std::size_t bytes) { return bytes <= (std::size_t{1} << 20); }

// Every line of the file, or the message that ended the reading.
std::string read_lines(const std::string& path) {
    LineReader reader(path, within_one_megabyte);
    std::string lengths;
    std::string_view line;
    try {
        while (reader.next(line)) lengths += std::to_string(line.size()) + " ";
    } catch (const badfilename& e) {
        return lengths + e.message;
    }
    return lengths;
}

TEST(LineReaderTest, LineLongerThanMemoryAllowsIsRefusedByItsNumber) {
    TempDir dir;
    const std::string path = dir.file("lines.txt");
    // Growing from 512 kB to 1 MB would hold 1.5 MB at once.
    const std::size_t most = 512 << 10;
    struct Case {
        std::string content;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"ab\n" + std::string(most - 1, 'x') + "\nc", "2 524287 1 "},
        {"ab\n" + std::string(most - 1, 'x'), "2 524287 "},
        {"ab\ncd\n" + std::string(most, 'x') + "\n",
         "2 2 Error reading file " + path + ": line 3 is too long to fit in memory."},
        {std::string(3 << 20, 'z'), "Error reading file " + path + ": line 1 is too long to fit in memory."},
    };
    for (const auto& c : cases) {
        write_file(path, c.content);
        EXPECT_EQ(read_lines(path), c.expected);
    }
}

TEST(LineReaderTest, LoneCarriageReturnIsRefusedByItsLine) {
    TempDir dir;
    const std::string path = dir.file("lines.txt");
    // Each expected refusal is this prefix, then the line number, then the reason.
    const std::string refused = "Error reading file " + path + ": line ";
    const std::string reason =
        " ends in a lone carriage return (old Mac line ends); convert the file to Unix line ends first (for "
        "example with mac2unix).";
    // The first block read holds 64 kB: a line end can straddle two blocks.
    const std::string block_less_one(65535, 'x');
    struct Case {
        std::string content;
        std::string expected;
    };
    // A carriage return followed by a newline is a normal line end, even when the two bytes fall
    // in different blocks: 65535 'x' then "\r" fills the first block exactly. A carriage return
    // followed by anything else, or at the end of the file, is refused.
    const std::vector<Case> cases = {
        {"ab\r\ncd\r\n\r\nef", "2 2 0 2 "},
        {"ab\rcd\ref\r", refused + "1" + reason},
        {"ab\ncd\ref\n", "2 " + refused + "2" + reason},
        {"ab\ncd\r", "2 " + refused + "2" + reason},
        {"ab\r\r\n", refused + "1" + reason},
        {block_less_one + "\r\nab\n", "65535 2 "},
        {block_less_one + "\rab\n", refused + "1" + reason},
        {block_less_one + "\r" + std::string(3 << 20, 'y'), refused + "1" + reason},
        {"ab\n" + block_less_one + "\r", "2 " + refused + "2" + reason},
        // Refused at its first block, not once it has filled the memory.
        {[] {
             // The file is more than 3 MB of "0 1 1 0\r" records with no newline, so it has no
             // line end other than the lone carriage returns.
             std::string mac;
             while (mac.size() < (3u << 20)) mac += "0 1 1 0\r";
             return mac;
         }(),
         refused + "1" + reason},
    };
    for (const auto& c : cases) {
        write_file(path, c.content);
        EXPECT_EQ(read_lines(path), c.expected) << c.content.substr(0, 20);
    }
}

TEST(LineReaderTest, CompressedFileIsRefusedAtItsFirstReadNamingATool) {
    TempDir dir;
    const std::string path = dir.file("panel.haps");
    // Builds the reason text from what the file is and a tool that unpacks it.
    const auto unpack = [](const std::string& what, const std::string& tool) {
        return "the file is " + what + "; unpack it first (for example with " + tool + ").";
    };
    const std::map<std::string, std::string> reasons = {
        {"gzip", unpack("compressed", "gunzip")},
        {"bgzip", unpack("compressed", "gunzip")},
        {"xz", unpack("compressed with xz", "unxz")},
        {"bzip2", unpack("compressed with bzip2", "bunzip2")},
        {"bzip2 empty", unpack("compressed with bzip2", "bunzip2")},
        {"zstd", unpack("compressed with zstd", "unzstd")},
        {"lz4", unpack("compressed with lz4", "lz4 -d")},
        {"lz4 legacy", unpack("compressed with lz4", "lz4 -d")},
        {"zip", unpack("a zip archive", "unzip")},
        {"zip empty", unpack("a zip archive", "unzip")},
    };
    // Every format that compressed_files() yields must have a key in reasons; reasons.at throws
    // for a format with no entry, and the test fails.
    for (const auto& [format, bytes] : compressed_files()) {
        write_file(path, bytes);
        EXPECT_EQ(read_lines(path), "Error reading file " + path + ": " + reasons.at(format)) << format;
    }
    // Text that begins like a magic number but is none.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"BZh9 pos a0 a1\nrs1 1 A G\n", "14 9 "},
        {"BZh91AY&SX\n", "10 "},
        {"(\xb5/\n", "3 "},
        {"PK 1 2\n", "6 "},
    };
    // Each of these texts is read as ordinary lines, so only a full signature is refused; for
    // example "BZh9 pos a0 a1" gives 14.
    for (const auto& [content, lengths] : texts) {
        write_file(path, content);
        EXPECT_EQ(read_lines(path), lengths) << content;
    }
}

TEST(LineReaderTest, BinaryFileIsRefusedAsNotTextByItsLine) {
    TempDir dir;
    const std::string path = dir.file("panel.haps");
    const std::string refused = "Error reading file " + path + ": ";
    const std::string give_text = "; give the file as plain text.";
    // 65536 bytes is one full first block, so anything after it lands in the second block.
    const std::string block(65536, 'x');
    std::string random_bytes;
    // The fixed seed gives the same 1000 bytes on every run, so the first control character found,
    // and the message that names it, stay the same.
    std::mt19937 bytes(7);
    while (random_bytes.size() < 1000) random_bytes += static_cast<char>(bytes() & 0xff);
    struct Case {
        std::string name;
        std::string content;
        std::string expected;
    };
    // A fault in the first block is refused before any line is returned, so its message comes with
    // no lengths; a fault past that block lets earlier lines through first, as the "2 " shows.
    // Line numbers count carriage-return-and-newline lines like plain ones, and a UTF-16
    // byte-order mark is refused as a whole file, with no line number.
    const std::vector<Case> cases = {
        {"random bytes", random_bytes,
         refused + "not a text file: line 1 holds the control character 0x19" + give_text},
        {"NUL on the first line", std::string("0 1\0 1\n", 8),
         refused + "not a text file: line 1 holds a NUL byte" + give_text},
        {"NUL on a later line", "0 1\r\n1 0\r\n" + std::string("1\0", 2) + " 1\n",
         refused + "not a text file: line 3 holds a NUL byte" + give_text},
        {"NUL after the first block", "ab\n" + block + "\ncd\n" + std::string("e\0", 2),
         "2 " + refused + "not a text file: line 4 holds a NUL byte" + give_text},
        {"NUL at the start of the second block", block + std::string(1, '\0'),
         refused + "not a text file: line 1 holds a NUL byte" + give_text},
        {"escape on the first line", "0 1\x1b[0m\n",
         refused + "not a text file: line 1 holds the control character 0x1B" + give_text},
        {"delete on the second line", "0 1\n1\x7f\n",
         refused + "not a text file: line 2 holds the control character 0x7F" + give_text},
        {"UTF-16 little-endian",
         std::string("\xff\xfe"
                     "0\0 \0"
                     "1\0\n\0",
                     10),
         refused + "the file is UTF-16 text; convert it to UTF-8 first (for example with iconv -f UTF-16 -t UTF-8)."},
        {"UTF-16 big-endian",
         std::string("\xfe\xff"
                     "\0"
                     "0\0\n",
                     6),
         refused + "the file is UTF-16 text; convert it to UTF-8 first (for example with iconv -f UTF-16 -t UTF-8)."},
        // Beyond the first block only a NUL is looked for.
        {"escape after the first block", block + "\n\x1b\n", "65536 1 "},
        {"byte-order mark, UTF-8, tabs, vertical tab and form feed",
         "\xef\xbb\xbfrs pos\ta0\ta1\nrs\xc3\xa9 1 \xce\xb1 G\v\f\n", "15 13 "},
        {"Latin-1", "rs\xe9 1 A G\n", "9 "},
    };
    // Each case rewrites the same path, and its name labels any failure.
    for (const auto& c : cases) {
        write_file(path, c.content);
        EXPECT_EQ(read_lines(path), c.expected) << c.name;
    }
}

}  // namespace
