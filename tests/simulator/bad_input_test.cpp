// Bad input to the whole program, as a table: for each command line (and
// each output file that cannot be written), the exit status, the exact
// message, and the files that the run leaves behind.
#include <gtest/gtest.h>

#include <vector>

#include "simulator/support/whole_program_cases.h"

namespace {

using namespace whole_program;

// Entries built with words_are give the whole command line. The two of them that leave -o out, or
// give it no value, expect the summary under vorlan2.summary rather than summary_only. The "-dl
// allele 2" value parses, yet the disease locus rejects it with its own message instead of
// bad_value. In the directory-under-a-file entry, afile is an empty regular file, so afile/sub
// cannot be made, the summary under it cannot be opened either, and no file is left.
std::vector<Case> command_line_cases() {
    // The group "2000 1 2 4" in the first -dl warning is not among that entry's words, so it comes
    // from the command line that with extends, and it wins as the earlier group. In the next
    // entry, 3e3 counts as position 3000, yet the warning quotes it as written.
    return {
        Case("no -o")
            .words_are({"-h", "panel.haps", "-l", "panel.legend", "-m", "map.txt"})
            .fails(missing("-o"))
            .creates({"vorlan2.summary"}),
        Case("no -m")
            .words_are({"-h", "panel.haps", "-l", "panel.legend", "-o", "run"})
            .fails(missing("-m"))
            .creates(summary_only),
        Case("-o last")
            .words_are({"-h", "panel.haps", "-l", "panel.legend", "-m", "map.txt", "-o"})
            .fails(bad_value("-o"))
            .creates({"vorlan2.summary"}),
        Case("-h last").with({"-h"}).fails(bad_value("-h")).creates(summary_only),
        Case("-l last").with({"-l"}).fails(bad_value("-l")).creates(summary_only),
        Case("-m last").with({"-m"}).fails(bad_value("-m")).creates(summary_only),
        Case("-t last").with({"-t"}).fails(bad_value("-t")).creates(summary_only),
        Case("-n one count").with({"-n", "5"}).fails(bad_value("-n")).creates(summary_only),
        Case("-n not a count").with({"-n", "5", "x"}).fails(bad_value("-n")).creates(summary_only),
        Case("-n beyond any count")
            .with({"-n", "990990101835287", "6901018352876901214"})
            .fails(bad_value("-n"))
            .creates(summary_only),
        Case("-n negative").with({"-n", "-1", "5"}).fails(bad_value("-n")).creates(summary_only),
        Case("-int one end").with({"-int", "1000"}).fails(bad_value("-int")).creates(summary_only),
        Case("-int beyond 32 bits").with({"-int", "0", "3000000000"}).fails(bad_value("-int")).creates(summary_only),
        Case("-dl short group").with({"-dl", "1000", "1", "2"}).fails(bad_value("-dl")).creates(summary_only),
        Case("-dl negative risk").with({"-dl", "1000", "1", "-2", "4"}).fails(bad_value("-dl")).creates(summary_only),
        Case("-dl allele 2")
            .with({"-dl", "1000", "2", "1", "1"})
            .fails("Error encountered, program terminated: Disease allele must be 0 or 1 but got 2 in DiseaseLocus. \n")
            .creates(summary_only),
        Case("-Ne not a number").with({"-Ne", "lots"}).fails(bad_value("-Ne")).creates(summary_only),
        Case("-theta infinite").with({"-theta", "inf"}).fails(bad_value("-theta")).creates(summary_only),
        Case("-Ne out of range").with({"-Ne", "40000"}).notes("Error: Ne needs to be set", true),
        Case("unknown flag").with({"-x"}).notes("    -x", false),
        Case("-dl position again in another -dl")
            .with({"-dl", "2000", "0", "5", "9"})
            .notes("WARNING!! Disease locus 2000 was given more than once: the group \"2000 1 2 4\" is used, \"2000 0 "
                   "5 9\" is not.",
                   false),
        Case("-dl position twice in one -dl")
            .with({"-dl", "3000", "1", "1.5", "2.25", "3e3", "0", "5", "9"})
            .notes("WARNING!! Disease locus 3000 was given more than once: the group \"3000 1 1.5 2.25\" is used, "
                   "\"3e3 0 5 9\" is not.",
                   false),
        Case("output directory under a file")
            .words_are({"-h", "panel.haps", "-l", "panel.legend", "-m", "map.txt", "-o", "afile/sub/run"})
            .file("afile", "")
            .fails("Error: filesystem error: cannot create directories: Not a directory [afile/sub]")
            .errors_with(bad_file("afile/sub/run.summary", "can't open file (Not a directory).") + "\n")
            .creates({}),
    };
}

// Each creates list names the outputs finished before the failing one. With a .gz output the
// legend stays run.legend, uncompressed. The summary that cannot be opened is a directory holding
// a file, so it is not an empty directory, and the run leaves no file.
std::vector<Case> output_cases() {
    // /dev/full can be opened, but each write to it fails for want of space, so any output linked
    // to it fails once its bytes are written.
    const std::string full = "can't write file (No space left on device).";
    // Expected where file_size_limit caps the size of a written file: 256 << 10 is 262144 bytes,
    // 160 << 10 is 163840 and 16 << 10 is 16384. With -n 30000 2 the controls' haplotypes are the
    // large file; with -n 2 8000 the cases' genotypes reach the limit instead.
    const std::string too_large = "can't write file (File too large).";
    return {
        Case("directory in the way")
            .directory("run.cases.gen")
            .fails(bad_file("run.cases.gen", "can't open file (Is a directory)."))
            .creates({"run.summary", "run.controls.haps", "run.cases.haps", "run.legend", "run.controls.gen"}),
        // A link at an output name is replaced, not followed.
        Case("output name linked into a vanished directory")
            .link("run.legend", "gone/run.legend")
            .creates(without(all_outputs, "run.legend")),
        Case("full device under a haplotype file")
            .link("run.controls.haps", "/dev/full")
            .fails(bad_file("run.controls.haps", full))
            .creates(summary_only),
        Case("full device under a sample file")
            .link("run.cases.sample", "/dev/full")
            .fails(bad_file("run.cases.sample", full))
            .creates(without(all_outputs, "run.cases.sample")),
        Case("full device under a tag file")
            .with({"-t", "tags.txt"})
            .link("run.controls.tags.gen", "/dev/full")
            .fails(bad_file("run.controls.tags.gen", full))
            .creates(up_to_genotypes),
        Case("full device under a compressed file")
            .with({"-o", "run.gz"})
            .link("run.cases.gen.gz", "/dev/full")
            .fails(bad_file("run.cases.gen.gz", full))
            .creates(
                {"run.gz.summary", "run.controls.haps.gz", "run.cases.haps.gz", "run.legend", "run.controls.gen.gz"}),
        // A file that reaches the limit is neither left under its name nor
        // under a temporary one; the files before it are whole.
        Case("file size limit in the first file")
            .with({"-n", "30000", "2"})
            .file_size_limit(256 << 10)
            .fails(bad_file("run.controls.haps", too_large))
            .creates(summary_only),
        Case("file size limit in a later file")
            .with({"-n", "2", "8000"})
            .file_size_limit(160 << 10)
            .fails(bad_file("run.cases.gen", too_large))
            .creates({"run.summary", "run.controls.haps", "run.cases.haps", "run.legend", "run.controls.gen"}),
        Case("file size limit in a compressed file")
            .with({"-o", "run.gz", "-n", "30000", "2"})
            .file_size_limit(16 << 10)
            .fails(bad_file("run.controls.haps.gz", too_large))
            .creates({"run.gz.summary"}),
        Case("summary file cannot be opened")
            .directory("run.summary")
            .file("run.summary/keep", "")
            .fails(bad_file("run.summary", "can't open file (Is a directory)."))
            .errors_with(bad_file("run.summary", "can't open file (Is a directory).") + "\n")
            .creates({}),
    };
}

TEST(BadInputTest, CommandLine) {
    for (const Case& c : command_line_cases()) check_case(c);
}

// A position given again changes nothing but the transcript's warning: the
// outputs are those of the run given each position once.
TEST(BadInputTest, RepeatedDiseaseLocusRunsAsIfGivenOnce) {
    // Each run gets a directory of its own, so both can write run.* and be compared file by file.
    const RunDirectory once;
    const RunDirectory repeated;
    const ProgramRun first = once.run(words_with({"-dl", "3000", "1", "1.5", "2.25"}));
    // The first -dl gives 3000 and 2000. Position 2000 repeats the group already on the command
    // line that words_with extends, and the second -dl repeats 3000. Only the first group of each
    // position counts.
    const ProgramRun second = repeated.run(
        words_with({"-dl", "3000", "1", "1.5", "2.25", "2000", "0", "5", "9", "-dl", "3000", "0", "1", "1"}));
    // Both runs must succeed before their files are compared; on failure the transcript is shown.
    ASSERT_EQ(first.status, 0) << first.out;
    ASSERT_EQ(second.status, 0) << second.out;
    // Every output but the summary must match byte for byte, as the repeats only add warnings to
    // the transcript.
    for (const std::string& name : without(all_outputs, "run.summary"))
        EXPECT_EQ(repeated.file(name), once.file(name)) << name;

    // One warning per repeated position, 2000 before 3000, then a blank line ahead of the rest of
    // the transcript.
    const std::string warnings =
        "WARNING!! Disease locus 2000 was given more than once: the group \"2000 1 2 4\" is used, \"2000 0 5 9\" is "
        "not.\n"
        "WARNING!! Disease locus 3000 was given more than once: the group \"3000 1 1.5 2.25\" is used, \"3000 0 1 1\" "
        "is not.\n\n";
    // The transcripts from the parameter summary's first section on, and
    // without the elapsed-time line.
    const auto body = [](const std::string& text) {
        // Skips to the first blank line after the command-line echo, which differs between the two
        // runs, and starts just past it.
        const std::size_t start = text.find("\n\n", text.find("Command line input is:")) + 2;
        // Stops at the last elapsed-time line, whose seconds differ from run to run.
        return text.substr(start, text.rfind("VORLAN took") - start);
    };
    // Both the summary file and the console transcript must equal the single run's, with the
    // warnings placed in front.
    EXPECT_EQ(body(repeated.file("run.summary")), warnings + body(once.file("run.summary")));
    EXPECT_EQ(body(second.out), warnings + body(first.out));
}

TEST(BadInputTest, OutputFiles) {
    for (const Case& c : output_cases()) check_case(c);
}

}  // namespace
