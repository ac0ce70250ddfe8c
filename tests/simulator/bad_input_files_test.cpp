// Bad input files, as a table: every reader error of the genetic map, the
// panel and the tag file, the notices, byte-order marks, compressed and
// binary files and lone carriage returns, with the exit status, the exact
// message and the files that the run leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "simulator/support/compressed_files.h"
#include "simulator/support/whole_program_cases.h"
#include "support/test_files.h"

namespace {

using namespace whole_program;

// Expected for both the gzip and the bgzip cases, whose message names gunzip; the xz, bzip2, zstd
// and lz4 cases build theirs with compressed_with.
const std::string compressed = "the file is compressed; unpack it first (for example with gunzip).";

// Builds the message for a named format and its tool: compressed_with("xz", "unxz") gives "the
// file is compressed with xz; unpack it first (for example with unxz).", and the lz4 case passes
// "lz4 -d" as the tool.
std::string compressed_with(const std::string& format, const std::string& tool) {
    return "the file is compressed with " + format + "; unpack it first (for example with " + tool + ").";
}

std::string not_text(int line, const std::string& what) {
    return "not a text file: line " + std::to_string(line) + " holds " + what + "; give the file as plain text.";
}

// Bytes of no format, as the first 600 of a random file.
std::string random_bytes() {
    // std::mt19937 with a fixed seed yields the same sequence on every standard library, so the
    // haplotype and tag cases that use these bytes always meet the same first control character;
    // each draw keeps only its low eight bits.
    std::mt19937 bytes(11);
    std::string text;
    while (text.size() < 600) text += static_cast<char>(bytes() & 0xff);
    // Six hundred bytes, so the reader meets non-text bytes well inside its first read.
    return text;
}

std::string lone_carriage_return(int line) {
    return "line " + std::to_string(line) +
           " ends in a lone carriage return (old Mac line ends); convert the file to Unix line ends first (for "
           "example with mac2unix).";
}

// Appended after the reader's own "line N has position P, below the Q of line M; " text, both in
// the positions-going-down case and for the reversed example map.
const std::string sorted_wrong_way = "map positions must not decrease (is the map sorted the wrong way?).";
const std::string cM_going_down =
    "the third column must be the genetic position in cM, which never decreases along the map.";

// The example map with its data lines in reverse order, as
// (head -1; tail -n +2 | tac) makes it, and the message it gets.
std::pair<std::string, std::string> reversed_example_map() {
    // The case rests on the example map in the source tree, so its expected message follows
    // whatever positions that file holds. The table calls this function twice, once for the text
    // and once for the message, and each call reads the file again.
    std::istringstream in(read_file(std::string(VORLAN2_SOURCE_DIR) + "/examples/example.map"));
    std::string header;
    // The header stays first, as head -1 keeps it; only the data lines are reversed.
    std::getline(in, header);
    std::vector<std::string> lines;
    // Every remaining line is a data line. A last line without a newline is still read, and it
    // gets one below.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string text = header + "\n";
    // Walks the data lines from last to first, each with its newline put back, so the text ends in
    // a newline.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) text += *line + "\n";
    // The position is the text before the first space, kept as written so that the expected
    // message shows the digits of the file. A line with no space would give the whole line.
    const auto position = [](const std::string& line) { return line.substr(0, line.find(' ')); };
    return {text, "line 3 has position " + position(lines[lines.size() - 2]) + ", below the " + position(lines.back()) +
                      " of line 2; " + sorted_wrong_way};
}

// The same text with "\r" in place of every "\n".
std::string mac(std::string text) {
    // Every line end, the last one included, becomes a lone carriage return, so the text holds no
    // line feed at all.
    std::replace(text.begin(), text.end(), '\n', '\r');
    return text;
}

std::vector<Case> reader_cases() {
    // Three entries call neither fails nor notes: equal neighbouring map positions, byte-order
    // marks on the map and legend headers, and UTF-8 identifiers with tabs and byte-order marks.
    // These inputs are expected to be accepted. A byte-order mark on a map or legend data line, on
    // the first haplotype line or in a tag file is rejected instead.
    return {
        Case("map missing")
            .with({"-m", "nomap.txt"})
            .fails(bad_file("nomap.txt", "can't open file."))
            .creates(summary_only),
        Case("map is a directory")
            .with({"-m", "mapdir"})
            .directory("mapdir")
            .fails(bad_file("mapdir", "can't read file."))
            .creates(summary_only),
        Case("map blank line")
            .file("map.txt", "position rate cM\n1000 1 0\n\n5000 1 0.01\n")
            .fails(bad_file("map.txt", "bad line in rates file on line 3"))
            .creates(summary_only),
        Case("map two numbers")
            .file("map.txt", "position rate cM\n1000 1\n")
            .fails(bad_file("map.txt", "bad line in rates file on line 2"))
            .creates(summary_only),
        Case("map junk number")
            .file("map.txt", "position rate cM\n1000 1 0\n5000 1 0.0l\n")
            .fails(bad_file("map.txt", "bad line in rates file on line 3"))
            .creates(summary_only),
        Case("map infinite cM")
            .file("map.txt", "position rate cM\n1000 1 inf\n")
            .fails(bad_file("map.txt", "bad line in rates file on line 2"))
            .creates(summary_only),
        Case("map cM beyond the double range once scaled")
            .file("map.txt", "position rate cM\n1000 1 0\n5000 1 1e306\n")
            .fails(bad_file("map.txt", "bad line in rates file on line 3"))
            .creates(summary_only),
        Case("Ne beyond the double range once scaled")
            .with({"-Ne", "1e308"})
            .fails(bad_file("map.txt", "bad line in rates file on line 2"))
            .creates(summary_only),
        Case("map with a chromosome column")
            .file("map.txt", "chr position rate cM\n1 1000 1 0\n1 5000 1 0.01\n")
            .notes("Warning: no SNP in the interval lies inside the range of the genetic map.", false),
        Case("map header only")
            .file("map.txt", "position rate cM\n")
            .fails(bad_file("map.txt", "no rates found in file."))
            .creates(summary_only),
        Case("map empty")
            .file("map.txt", "")
            .fails(bad_file("map.txt", "no rates found in file."))
            .creates(summary_only),
        Case("map positions going down")
            .file("map.txt", "position rate cM\n1000 1 0\n5000 1 0.01\n3000 1 0.02\n")
            .fails(bad_file("map.txt", "line 4 has position 3000, below the 5000 of line 3; " + sorted_wrong_way))
            .creates(summary_only),
        Case("map cM negated")
            .file("map.txt", "position rate cM\n1000 1 -0.000\n5000 1 -0.010\n")
            .fails(bad_file("map.txt",
                            "line 3 has genetic position -0.010 cM, below the -0.000 cM of line 2; " + cM_going_down))
            .creates(summary_only),
        Case("map with equal neighbours")
            .file("map.txt", "position rate cM\n1000 1 0\n3000 1 0.004\n3000 1 0.006\n3000 1 0.006\n5000 1 0.01\n"),
        Case("example map sorted the wrong way")
            .file("map.txt", reversed_example_map().first)
            .fails(bad_file("map.txt", reversed_example_map().second))
            .creates(summary_only),
        Case("haplotypes missing")
            .with({"-h", "nothing.haps"})
            .fails(bad_file("nothing.haps", "can't open haplotype file."))
            .creates(summary_only),
        Case("haplotypes are a directory")
            .with({"-h", "hapsdir"})
            .directory("hapsdir")
            .fails(bad_file("hapsdir", "can't read file."))
            .creates(summary_only),
        Case("legend missing")
            .with({"-l", "nothing.legend"})
            .fails(bad_file("nothing.legend", "can't open legend file."))
            .creates(summary_only),
        Case("legend three fields")
            .file("panel.legend", "rs pos a0 a1\nrs1 1000 A G\nrs2 2000 C\n")
            .fails(bad_file("panel.legend", "bad format detected in legend file on line 3."))
            .creates(summary_only),
        Case("legend fractional position")
            .file("panel.legend", "rs pos a0 a1\nrs1 1000 A G\nrs2 2000.5 C T\n")
            .fails(bad_file("panel.legend", "bad format detected in legend file on line 3."))
            .creates(summary_only),
        Case("legend position beyond 32 bits")
            .file("panel.legend", "rs pos a0 a1\nrs1 3000000000 A G\n")
            .fails(bad_file("panel.legend", "bad format detected in legend file on line 2."))
            .creates(summary_only),
        Case("haplotype letter")
            .file("panel.haps", "0 1 0 1 1 0 0 1\n1 1 0 0 1 0 x 1\n")
            .fails(bad_file("panel.haps", "bad format detected in haplotype file on line 2."))
            .creates(summary_only),
        Case("haplotype allele 2")
            .file("panel.haps", "0 1 0 1 1 0 0 1\n1 1 0 0 1 0 1 1\n0 0 0 0 1 1 2 1\n")
            .fails(bad_file("panel.haps", "bad format detected in haplotype file on line 3."))
            .creates(summary_only),
        Case("haplotype first line empty")
            .file("panel.haps", "\n\n\n\n")
            .fails(bad_file("panel.haps", "bad format detected in haplotype file on line 1."))
            .creates(summary_only),
        Case("haplotype count differs")
            .file("panel.haps", "0 1 0 1 1 0 0 1\n1 1 0 0 1 0 1 1\n0 0 0 0 1 1 1\n")
            .fails(bad_file("panel.haps", "different number of haplotypes found in haplotype file (8 and 7 on line 3."))
            .creates(summary_only),
        Case("no SNP in the interval")
            .with({"-int", "5000", "9000"})
            .fails(bad_file("panel.haps", "No SNPs in the interval in haplotype file!"))
            .creates(summary_only),
        Case("haplotype file longer")
            .file("panel.haps", haps_text + "0 0 0 0 0 0 0 1\n")
            .notes("Warning: haplotype file contained more lines than legend file, only those SNPs with a line in the "
                   "legend file were read.",
                   true),
        Case("legend longer")
            .file("panel.legend", legend_text + "rs5 4500 A C\n")
            .notes("Warning: legend file contained more lines than haplotype file, only those SNPs with a line in the "
                   "haplotype file were read.",
                   true),
        Case("byte-order marks on the header lines")
            .file("map.txt", bom + map_text)
            .file("panel.legend", bom + legend_text),
        Case("byte-order mark on the first haplotype line")
            .file("panel.haps", bom + haps_text)
            .fails(bad_file("panel.haps", "bad format detected in haplotype file on line 1."))
            .creates(summary_only),
        Case("byte-order mark on a legend data line")
            .file("panel.legend", "rs pos a0 a1\n" + bom + "rs1 1000 A G\n")
            .fails(bad_file("panel.legend", "bad format detected in legend file on line 2."))
            .creates(summary_only),
        Case("byte-order mark on a map data line")
            .file("map.txt", "position rate cM\n" + bom + "1000 1 0\n")
            .fails(bad_file("map.txt", "bad line in rates file on line 2"))
            .creates(summary_only),
        Case("haplotype file longer by a line without a line end")
            .file("panel.haps", haps_text + "0 0 0 0 0 0 0 1")
            .notes("Warning: haplotype file contained more lines than legend file, only those SNPs with a line in the "
                   "legend file were read.",
                   true),
        Case("legend without its header")
            .file("panel.legend", legend_text.substr(legend_text.find('\n') + 1))
            .fails(bad_file("panel.legend",
                            "the first line must be a header such as \"rs pos X0 X1\", but line 1 is a SNP line."))
            .creates(summary_only),
        Case("two SNPs at one position")
            .file("panel.legend", "rs pos a0 a1\nrs1 1000 A G\nrs2 2000 C T\nrs3 2000 C G\nrs4 4000 T C\n")
            .notes("Warning: 1 SNPs share a base-pair position with an earlier SNP and were not used.", false),
        Case("map gzip")
            .file("map.txt", compressed_files().at("gzip"))
            .fails(bad_file("map.txt", compressed))
            .creates(summary_only),
        Case("haplotypes bgzip")
            .file("panel.haps", compressed_files().at("bgzip"))
            .fails(bad_file("panel.haps", compressed))
            .creates(summary_only),
        Case("legend xz")
            .file("panel.legend", compressed_files().at("xz"))
            .fails(bad_file("panel.legend", compressed_with("xz", "unxz")))
            .creates(summary_only),
        Case("haplotypes bzip2")
            .file("panel.haps", compressed_files().at("bzip2"))
            .fails(bad_file("panel.haps", compressed_with("bzip2", "bunzip2")))
            .creates(summary_only),
        Case("tag file zstd")
            .with({"-t", "tags.txt"})
            .file("tags.txt", compressed_files().at("zstd"))
            .fails(bad_file("tags.txt", compressed_with("zstd", "unzstd")))
            .creates(summary_only),
        Case("haplotypes zip")
            .file("panel.haps", compressed_files().at("zip"))
            .fails(bad_file("panel.haps", "the file is a zip archive; unpack it first (for example with unzip)."))
            .creates(summary_only),
        Case("map zip")
            .file("map.txt", compressed_files().at("zip"))
            .fails(bad_file("map.txt", "the file is a zip archive; unpack it first (for example with unzip)."))
            .creates(summary_only),
        Case("haplotypes lz4")
            .file("panel.haps", compressed_files().at("lz4"))
            .fails(bad_file("panel.haps", compressed_with("lz4", "lz4 -d")))
            .creates(summary_only),
        Case("haplotypes random bytes")
            .file("panel.haps", random_bytes())
            .fails(bad_file("panel.haps", not_text(1, "the control character 0x18")))
            .creates(summary_only),
        Case("legend NUL on a later line")
            .file("panel.legend", "rs pos a0 a1\nrs1 1000 A G\nrs2 2000 C T\nrs3 3000 G A\n" + std::string(4, '\0'))
            .fails(bad_file("panel.legend", not_text(5, "a NUL byte")))
            .creates(summary_only),
        Case("map control character")
            .file("map.txt", "position rate cM\n1000 1 0\x1a\n")
            .fails(bad_file("map.txt", not_text(2, "the control character 0x1A")))
            .creates(summary_only),
        Case("tag file random bytes")
            .with({"-t", "tags.txt"})
            .file("tags.txt", random_bytes())
            .fails(bad_file("tags.txt", not_text(1, "the control character 0x18")))
            .creates(summary_only),
        Case("haplotypes from a device of NUL bytes")
            .with({"-h", "/dev/zero"})
            .fails(bad_file("/dev/zero", not_text(1, "a NUL byte")))
            .creates(summary_only),
        Case("haplotypes UTF-16")
            .file("panel.haps", std::string("\xff\xfe\x30\x00\x0a\x00", 6))
            .fails(bad_file("panel.haps",
                            "the file is UTF-16 text; convert it to UTF-8 first (for example with iconv "
                            "-f UTF-16 -t UTF-8)."))
            .creates(summary_only),
        Case("byte-order mark, UTF-8 identifiers and tabs")
            .file("map.txt", bom + "position\trate\tcM\n1000\t1\t0\n5000\t1\t0.01\n")
            .file("panel.legend", bom + "rs\tpos\ta0\ta1\nrs1\xc3\xa9\t1000\tA\tG\nrs2\xce\xb1\t2000\tC\tT\nrs3\t3000\t"
                                        "G\tA\nrs4\t4000\tT\tC\n"),
        Case("haplotypes with Mac line ends")
            .file("panel.haps", mac(haps_text))
            .fails(bad_file("panel.haps", lone_carriage_return(1)))
            .creates(summary_only),
        Case("legend with Mac line ends")
            .file("panel.legend", mac(legend_text))
            .fails(bad_file("panel.legend", lone_carriage_return(1)))
            .creates(summary_only),
        Case("map with one Mac line end")
            .file("map.txt", "position rate cM\n1000 1 0\r5000 1 0.01\n")
            .fails(bad_file("map.txt", lone_carriage_return(2)))
            .creates(summary_only),
        Case("tag file with Mac line ends")
            .with({"-t", "tags.txt"})
            .file("tags.txt", "2000\r1000\r")
            .fails(bad_file("tags.txt", lone_carriage_return(1)))
            .creates(summary_only),
        Case("tag file missing")
            .with({"-t", "notags.txt"})
            .fails(bad_file("notags.txt", "can't open file."))
            .creates(summary_only),
        Case("tag file is a directory")
            .with({"-t", "tagdir"})
            .directory("tagdir")
            .fails(bad_file("tagdir", "can't read file."))
            .creates(summary_only),
        Case("tag file junk token")
            .with({"-t", "tags.txt"})
            .file("tags.txt", "1000\n2000 3000x\n4000\n")
            .fails(bad_file("tags.txt", "bad tag position on line 2."))
            .creates(summary_only),
        Case("tag file byte-order mark")
            .with({"-t", "tags.txt"})
            .file("tags.txt", bom + "1000\n")
            .fails(bad_file("tags.txt", "bad tag position on line 1."))
            .creates(summary_only),
    };
}

// All reader cases run inside this one test, each through check_case in the table's order.
TEST(BadInputFilesTest, Readers) {
    for (const Case& c : reader_cases()) check_case(c);
}

}  // namespace
