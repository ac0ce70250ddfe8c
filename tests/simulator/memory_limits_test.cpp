// The whole program within the memory a batch job may use: under a cgroup
// memory limit or an address-space limit, a run that cannot fit, a panel that
// cannot and a line without end are refused with a message naming the
// memory, never killed; a run that fits gives the bytes it gives without a
// limit, and more memory never makes a compressed run fail.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "simulator/support/endless_line.h"
#include "simulator/support/memory_cgroup.h"
#include "simulator/support/whole_program_cases.h"

namespace {

namespace fs = std::filesystem;
using namespace whole_program;

constexpr std::size_t MB = std::size_t{1} << 20;
const fs::path examples = fs::path(VORLAN2_SOURCE_DIR) / "examples";

// The example panel (100 haplotypes, 2,000 SNPs) with its tag file.
std::vector<std::string> example_words(int individuals, const std::string& output) {
    const std::string n = std::to_string(individuals);
    return {"-h",  (examples / "example.haps").string(),
            "-l",  (examples / "example.legend").string(),
            "-m",  (examples / "example.map").string(),
            "-t",  (examples / "example.tags").string(),
            "-o",  output,
            "-n",  n,
            n,     "-nrs",
            "-dl", "1500000",
            "1",   "1.5",
            "2.25"};
}

void limit_address_space(std::size_t bytes) {
    const rlimit value{bytes, bytes};
    if (setrlimit(RLIMIT_AS, &value) != 0) _exit(126);
}

// Fills the cgroup of the calling process with file cache: a file larger
// than its limit, written and synced.
void fill_with_file_cache(std::size_t bytes) {
    static char block[1 << 20];
    const int file = open("cache.fill", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) _exit(126);
    for (std::size_t done = 0; done < bytes; done += sizeof block)
        if (write(file, block, sizeof block) != static_cast<ssize_t>(sizeof block)) _exit(126);
    if (fsync(file) != 0 || close(file) != 0 || unlink("cache.fill") != 0) _exit(126);
}

// The transcript's last lines refuse the run for want of memory.
bool refused_for_memory(const std::string& transcript, const std::string& haplotypes, const std::string& megabytes) {
    const std::regex message("\nError encountered, program terminated: the " + haplotypes +
                             " simulated haplotypes of 2000 SNPs would take " + megabytes +
                             " MB, more than the [0-9]+ MB of memory this run may use for them; simulate fewer "
                             "individuals or a narrower interval \\(\"-int\"\\)\\.\n\n\n\nVORLAN took [0-9]+ seconds");
    return std::regex_search(transcript, message) && needs_read_larger_than_rooms(transcript) &&
           ends_with_elapsed_line(transcript);
}

struct MemoryLimit {
    const char* name;
    bool cgroup;  // a cgroup memory limit; otherwise RLIMIT_AS
    std::size_t bytes;
};

// Runs of the program under one memory limit: a cgroup's, or RLIMIT_AS.
class LimitedRun : public ::testing::TestWithParam<MemoryLimit> {
protected:
    void SetUp() override {
        if (GetParam().cgroup) {
            cgroup_.emplace(GetParam().bytes);
            if (!cgroup_->unavailable().empty()) GTEST_SKIP() << cgroup_->unavailable();
        } else {
#if defined(__SANITIZE_ADDRESS__)
            GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
        }
    }

    // Runs the program in the directory under the limit; `before` runs in
    // its process first, inside the limit.
    ProgramRun run(const std::vector<std::string>& words, const fs::path& directory,
                   void (*before)(std::size_t) = nullptr) const {
        const MemoryLimit limit = GetParam();
        const MemoryCgroup* cgroup = cgroup_ ? &*cgroup_ : nullptr;
        return run_vorlan2_program(words, directory, [limit, cgroup, before] {
            if (cgroup != nullptr) {
                cgroup->join();
            } else {
                limit_address_space(limit.bytes);
            }
            if (before != nullptr) before(limit.bytes + 64 * MB);
        });
    }

    std::optional<MemoryCgroup> cgroup_;
};

class UnderLimit : public LimitedRun {};

TEST_P(UnderLimit, TooLargeRunIsRefusedBeforeTheWork) {
    const TempDir dir;
    // 1,200,000 individuals on the example panel: 591 MB of haplotypes with their phenotypes.
    const ProgramRun run = this->run(example_words(600000, "run"), dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(refused_for_memory(run.out, "2400000", "591")) << tail(run.out);
    EXPECT_EQ(run.out.find("Simulating haplotypes"), std::string::npos);
    EXPECT_TRUE(refused_for_memory(read_file(dir.file("run.summary")), "2400000", "591"));
}

TEST_P(UnderLimit, LineWithoutEndIsRefusedForEveryInput) {
    for (const char* flag : {"-h", "-l", "-m", "-t"}) {
        SCOPED_TRACE(flag);
        const TempDir dir;
        const EndlessLine endless;
        std::vector<std::string> words = example_words(20, "run");
        words.insert(words.end(), {flag, endless.path()});
        const ProgramRun run = this->run(words, dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(ends_with_error(run.out, bad_file(endless.path(), "line 1 is too long to fit in memory.")))
            << tail(run.out);
    }
}

TEST_P(UnderLimit, FittingRunGivesTheBytesOfAnUnlimitedRun) {
    const TempDir dir;
    for (const std::string output : {"plain/run", "gzip/run.gz"}) {
        SCOPED_TRACE(output);
        const ProgramRun free_run = run_vorlan2_program(example_words(2000, "free/" + output), dir.path());
        ASSERT_EQ(free_run.status, 0) << tail(free_run.out);
        // The first run in the cgroup finds it full of the cache of a file
        // written before it, which the kernel reclaims as the run needs it.
        const bool first = output == "plain/run";
        const ProgramRun run = this->run(example_words(2000, "limited/" + output), dir.path(),
                                         first && GetParam().cgroup ? fill_with_file_cache : nullptr);
        ASSERT_EQ(run.status, 0) << tail(run.out);
        const fs::path free_files = (dir.path() / "free" / output).parent_path();
        int compared = 0;
        for (const auto& entry : fs::directory_iterator(free_files)) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 8 && name.compare(name.size() - 8, 8, ".summary") == 0) continue;
            EXPECT_EQ(read_file(entry.path().string()),
                      read_file((dir.path() / "limited" / fs::path(output).parent_path() / name).string()))
                << name;
            ++compared;
        }
        EXPECT_EQ(compared, 9);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, UnderLimit,
                         ::testing::Values(MemoryLimit{"Cgroup256MB", true, 256 * MB},
                                           MemoryLimit{"Cgroup512MB", true, 512 * MB},
                                           MemoryLimit{"AddressSpace512MB", false, 512 * MB}),
                         [](const ::testing::TestParamInfo<MemoryLimit>& info) { return info.param.name; });

// A panel of 2,000 haplotypes x 30,000 SNPs (a 120 MB haplotype file, about
// 71 MB held) written once for the suite, and runs of 10 + 10 individuals on
// it under limits it cannot fit in.
class PanelBeyondLimit : public LimitedRun {
protected:
    static void SetUpTestSuite() {
        panel_ = new TempDir;
        constexpr int haplotypes = 2000, snps = 30000;
        std::string line(2 * haplotypes, ' ');
        line.back() = '\n';
        std::string legend = "rs pos a0 a1\n";
        {
            std::ofstream haps(panel_->file("panel.haps"), std::ios::binary);
            std::uint32_t state = 7;
            for (int j = 0; j < snps; ++j) {
                // Allele 1 with a frequency of 1/8 to 7/8.
                const std::uint32_t below = 1 + j % 7;
                for (int q = 0; q < haplotypes; ++q) {
                    state = state * 1664525u + 1013904223u;
                    line[2 * q] = (state >> 29) < below ? '1' : '0';
                }
                haps << line;
                legend += "rs" + std::to_string(j) + " " + std::to_string(position(j)) + " A G\n";
            }
        }
        write_file(panel_->file("panel.legend"), legend);
        write_file(panel_->file("panel.map"),
                   "position rate cM\n1000000 1 0\n" + std::to_string(position(snps)) + " 1 15\n");
    }
    static void TearDownTestSuite() {
        delete panel_;
        panel_ = nullptr;
    }
    static int position(int snp) { return 1000000 + 500 * snp; }

    static TempDir* panel_;
};

TempDir* PanelBeyondLimit::panel_ = nullptr;

TEST_P(PanelBeyondLimit, IsRefusedNamingThePanelAndInterval) {
    const TempDir dir;
    const std::string haps = panel_->file("panel.haps");
    const std::vector<std::string> words = {"-h",  haps,
                                            "-l",  panel_->file("panel.legend"),
                                            "-m",  panel_->file("panel.map"),
                                            "-o",  "out/sim",
                                            "-n",  "10",
                                            "10",  "-nrs",
                                            "-dl", std::to_string(position(100)),
                                            "1",   "1.5",
                                            "2.25"};
    fs::create_directory(dir.path() / "out");
    const ProgramRun run = this->run(words, dir.path());
    EXPECT_EQ(run.status, 1) << tail(run.out);
    // Refused as it is read, or by the plan once it is held.
    const std::regex refused(
        "\n(Reading haplotype and legend files: [^\n]* \\.\\.\\. Error reading file " + haps +
        ": the panel does not fit in the memory this run may use: with [0-9]+ SNPs of the interval read, of 2000 "
        "haplotypes each, it would need [0-9.]+ MB, more than the [0-9.]+ MB it may use; use a narrower interval "
        "\\(\"-int\"\\) for fewer SNPs\\.|Error encountered, program terminated: the reference panel \\(2000 "
        "haplotypes, 30000 SNPs in the interval\\) holds [^\n]* would need [0-9.]+ [kM]B, more than the [0-9.]+ [kM]B "
        "left; use a narrower interval \\(\"-int\"\\) for fewer SNPs\\.)\n\n\n");
    EXPECT_TRUE(std::regex_search(run.out, refused)) << tail(run.out);
    EXPECT_TRUE(needs_read_larger_than_rooms(run.out)) << tail(run.out);
    EXPECT_TRUE(ends_with_elapsed_line(run.out)) << tail(run.out);
    EXPECT_EQ(file_names_in(dir.path() / "out"), (std::set<std::string>{"sim.summary"}));
}

INSTANTIATE_TEST_SUITE_P(Limits, PanelBeyondLimit,
                         ::testing::Values(MemoryLimit{"Cgroup48MB", true, 48 * MB},
                                           MemoryLimit{"Cgroup64MB", true, 64 * MB},
                                           MemoryLimit{"AddressSpace64MB", false, 64 * MB},
                                           MemoryLimit{"AddressSpace80MB", false, 80 * MB}),
                         [](const ::testing::TestParamInfo<MemoryLimit>& info) { return info.param.name; });

TEST(MemoryLimits, LineWithoutEndWithoutLimitEndsBeforeAQuarterOfTheMachine) {
    const TempDir dir;
    const EndlessLine endless;
    std::vector<std::string> words = example_words(20, "run");
    words.insert(words.end(), {"-h", endless.path()});
    const ProgramRun run = run_vorlan2_program(words, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(ends_with_error(run.out, bad_file(endless.path(), "line 1 is too long to fit in memory.")))
        << tail(run.out);
    // The largest resident set of the children waited for: the program's in
    // a test run alone, as CTest runs it.
    rusage children{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
    const double machine_kib = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE) / 1024;
    EXPECT_LT(static_cast<double>(children.ru_maxrss), machine_kib / 4);
}

// Where a compressed run could finish in less address space, it finishes in
// more, with the same bytes: the writers fall back to fewer blocks in flight
// when buffers run short instead of failing.
TEST(MemoryLimits, CompressedRunFinishesInAnyAddressSpaceAboveTheLeastItNeeds) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    const TempDir dir;
    const ProgramRun free_run = run_vorlan2_program(example_words(2000, "free/run.gz"), dir.path());
    ASSERT_EQ(free_run.status, 0) << tail(free_run.out);
    const std::regex memory_message(
        "\n(Error: not enough memory to complete the run\\.|Error reading file [^\n]*: can't write file \\(Cannot "
        "allocate memory\\)\\.|Error encountered, program terminated: [^\n]*, more than the [^\n]* of memory "
        "[^\n]*)\n\n\nVORLAN took");
    std::optional<std::size_t> least;
    for (std::size_t megabytes = 64; megabytes <= 320; megabytes += 32) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        const std::string output = "limited" + std::to_string(megabytes) + "/run.gz";
        const ProgramRun run = run_vorlan2_program(example_words(2000, output), dir.path(),
                                                   [megabytes] { limit_address_space(megabytes * MB); });
        if (run.status != 0) {
            EXPECT_FALSE(least) << "failed with more than the " << *least << " MB it finished in";
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(std::regex_search(run.out, memory_message)) << tail(run.out);
            continue;
        }
        if (!least) least = megabytes;
        for (const char* name : {"run.controls.haps.gz", "run.cases.gen.gz", "run.cases.tags.gen.gz"})
            EXPECT_EQ(read_file(dir.file("free/" + std::string(name))),
                      read_file(dir.file("limited" + std::to_string(megabytes) + "/" + name)))
                << name;
        fs::remove_all(dir.path() / fs::path(output).parent_path());
    }
    EXPECT_TRUE(least) << "no limit up to 320 MB let the run finish";
}

}  // namespace
