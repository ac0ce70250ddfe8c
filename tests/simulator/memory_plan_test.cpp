// The run's memory plan: each part (the panel, the simulated haplotypes, the
// case model's data for the individuals, its tables, the writers) checked in
// turn against the room the parts before it leave; a refusal names the part
// that does not fit, a need that reads larger than the room, and the remedy.
#include "simulator/memory_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "common/exceptions.h"
#include "simulator/support/simulator_fixture.h"
#include "simulator/support/whole_program_cases.h"
#include "simulator/vorlanerator.h"
#include "support/test_files.h"

using namespace vorlan2;
using whole_program::needs_read_larger_than_rooms;

namespace {

constexpr std::size_t MB = std::size_t{1} << 20;
constexpr std::size_t GB = std::size_t{1} << 30;

// A run that fits in 1 GB with room to spare: a 20 MB panel, 400 MB of
// haplotypes, the case model's 10 MB for the individuals (8 MB of them a
// run's codes) and 1 MB of tables, 256 MB for the writers.
MemoryNeeds fitting_run() {
    MemoryNeeds needs;
    needs.usable = GB;
    needs.machine = 64 * GB;
    needs.panel = 20 * MB;
    needs.haplotypes = 400 * MB;
    needs.individuals = 10 * MB;
    needs.runs_least = 8 * MB;
    needs.tables = MB;
    needs.tables_most = 256 * MB;
    needs.writers = 256 * MB;
    needs.panel_haplotypes = 600;
    needs.snps = 23670;
    needs.simulated_haplotypes = 1000000;
    needs.candidates = 1000600;
    needs.disease_loci = 3;
    return needs;
}

// The refusal's reason, or none when the plan is made.
std::optional<std::string> refusal(const MemoryNeeds& needs, MemoryPlan* plan = nullptr) {
    try {
        const MemoryPlan made = plan_memory(needs);
        if (plan != nullptr) *plan = made;
        return std::nullopt;
    } catch (const GenericErrorException& e) {
        EXPECT_EQ(e.first, "Error encountered, program terminated: ");
        return e.second;
    }
}

TEST(MemoryPlan, EachPartThatDoesNotFitIsNamedWithItsSizeTheRoomAndTheRemedy) {
    const struct {
        const char* name;
        void (*change)(MemoryNeeds&);
        const char* reason;  // a pattern of the whole reason
    } cases[] = {
        {"haplotypes", [](MemoryNeeds& n) { n.haplotypes = 2 * GB; },
         "the 1000000 simulated haplotypes of 23670 SNPs would take 2\\.00 GB, more than the 1\\.00 GB of memory this "
         "run may use for them; simulate fewer individuals or a narrower interval \\(\"-int\"\\)\\.\n"},
        {"individuals", [](MemoryNeeds& n) { n.haplotypes = GB - 4 * MB; },
         "the case model's data for the 1000600 candidate haplotypes at the 3 disease loci would take 10\\.0 MB, more "
         "than the 4\\.0 MB of memory left for it after the simulated haplotypes; simulate fewer individuals\\.\n"},
        {"tables beyond their most", [](MemoryNeeds& n) { n.tables = 300 * MB; },
         "the case model's tables for these 3 disease loci would need 300 MB, more than the 256 MB it may hold; use "
         "fewer disease loci\\.\n"},
        {"tables beyond the memory left",
         [](MemoryNeeds& n) {
             n.haplotypes = 900 * MB;
             n.tables = 200 * MB;
         },
         "the case model's tables for these 3 disease loci would need 200 MB, more than the 114 MB of memory left for "
         "them after the simulated haplotypes and the case model's data for the individuals; simulate fewer "
         "individuals or use fewer disease loci\\.\n"},
        {"writers", [](MemoryNeeds& n) { n.haplotypes = 800 * MB; },
         "writing the files would take 256 MB, more than the 213 MB of memory left for it after the simulated "
         "haplotypes and the case model; simulate fewer individuals or a narrower interval \\(\"-int\"\\)\\.\n"},
        // 2,000 haplotypes x 50,000 SNPs under a small limit, for 20 individuals.
        {"panel",
         [](MemoryNeeds& n) {
             n = MemoryNeeds{};
             n.usable = MB / 5;
             n.machine = 64 * GB;
             n.panel = 118 * MB;
             n.haplotypes = 40 * 782 * 8;
             n.writers = 6 * MB;
             n.tables_most = 256 * MB;
             n.panel_haplotypes = 2000;
             n.snps = 50000;
             n.simulated_haplotypes = 40;
         },
         "the reference panel \\(2000 haplotypes, 50000 SNPs in the interval\\) holds 118 MB of the 119 MB of memory "
         "this run may use; the rest of the run \\(the simulated haplotypes, the case model and the writing of the "
         "files\\) would need 6\\.24 MB, more than the 0\\.19 MB left; use a narrower interval \\(\"-int\"\\) for "
         "fewer "
         "SNPs\\.\n"},
        // The machine's memory bounds the panel held and the room together.
        {"panel counted within the machine",
         [](MemoryNeeds& n) {
             n.machine = GB;
             n.usable = GB;
             n.haplotypes = 750 * MB;
         },
         "writing the files would take 256 MB, more than the 243 MB of memory left for it after the simulated "
         "haplotypes and the case model; simulate fewer individuals or a narrower interval \\(\"-int\"\\)\\.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryNeeds needs = fitting_run();
        c.change(needs);
        const std::optional<std::string> reason = refusal(needs);
        ASSERT_TRUE(reason);
        EXPECT_TRUE(std::regex_match(*reason, std::regex(c.reason))) << *reason;
        EXPECT_TRUE(needs_read_larger_than_rooms(*reason)) << *reason;
    }
}

TEST(MemoryPlan, TablesMayHoldTheirMostAndRunsMoreOnlyOutOfWhatIsLeft) {
    const struct {
        const char* name;
        std::size_t usable, runs_wanted;
        std::size_t tables, runs;
    } cases[] = {
        // 1 GB less 667 MB of parts leaves 357 MB: the tables may hold their 256 MB.
        {"room to spare", GB, 0, 256 * MB, 8 * MB},
        {"runs get what they want", GB, 20 * MB, 256 * MB, 28 * MB},
        // 102 MB left after the tables' most: half of it.
        {"runs get half of what is left", GB, 100 * MB, 256 * MB, 8 * MB + 51 * MB},
        // 700 MB less 667 MB: the tables hold what is left and runs nothing more.
        {"tables hold what is left", 700 * MB, 100 * MB, 34 * MB, 8 * MB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryNeeds needs = fitting_run();
        needs.usable = c.usable;
        needs.runs_wanted = c.runs_wanted;
        MemoryPlan plan;
        ASSERT_FALSE(refusal(needs, &plan));
        EXPECT_EQ(plan.tables, c.tables);
        EXPECT_EQ(plan.runs, c.runs);
    }
}

// The needs of a run of the simulator, from its panel and its parameters.
struct PlannedRun {
    TempDir dir;
    Vorlanerator sim;

    PlannedRun(int snps, int panel_haplotypes, int individuals, const std::vector<int>& loci, double gap)
        : sim(make_parameters(dir.path(), individuals, individuals, 0.5), panel(snps, panel_haplotypes, gap)) {
        for (const int j : loci) sim.params.dl.emplace(1000.0 * (j + 1), DiseaseLocus(1, 1.5, 2.25));
    }

    // SNPs of allele frequency 1/2, each `gap` from the one before.
    static Data panel(int snps, int haplotypes, double gap) {
        std::vector<std::vector<int>> alleles(static_cast<std::size_t>(snps), std::vector<int>(haplotypes));
        std::vector<double> genetic;
        for (int j = 0; j < snps; ++j) {
            for (int q = 0; q < haplotypes; ++q) alleles[j][q] = (q >> (j % 6)) & 1;
            genetic.push_back(gap * j);
        }
        return make_panel(alleles, genetic);
    }
};

TEST(MemoryPlan, OneLocusRunBeyondAQuarterOfTheTablesIsTakenWhereMemoryAllows) {
    // 500,000 + 500,000 individuals on a 600-haplotype panel: the codes of a
    // run of the locus take 4 bytes for each of 2,000,600 candidates, more
    // than a quarter of tables limited to 16 MB.
    PlannedRun run(40, 600, 500000, {5}, 0.01);
    run.sim.limit_case_model(16 * MB);
    MemoryNeeds needs = run.sim.memory_needs();
    EXPECT_EQ(needs.candidates, 2000600);
    EXPECT_EQ(needs.disease_loci, 1);
    EXPECT_GT(needs.runs_least, 4 * MB);
    EXPECT_GE(needs.individuals, needs.runs_least + 2000600 / 8);
    EXPECT_LE(needs.tables, 16 * MB);

    const std::size_t parts = needs.haplotypes + needs.individuals + needs.tables + needs.writers;
    needs.usable = parts + 16 * MB;
    MemoryPlan plan;
    EXPECT_FALSE(refusal(needs, &plan));
    EXPECT_EQ(plan.tables, 16 * MB);
    EXPECT_GE(plan.runs, needs.runs_least);

    // Short of its data for the individuals, the run is refused naming them.
    needs.usable = needs.haplotypes + needs.individuals / 2;
    const std::optional<std::string> reason = refusal(needs);
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->find("the case model's data for the 2000600 candidate haplotypes at the 1 disease loci would "
                           "take "),
              0u)
        << *reason;
    EXPECT_TRUE(needs_read_larger_than_rooms(*reason)) << *reason;
}

TEST(MemoryPlan, SpreadLociWhoseTablesCannotBeHeldAreRefusedNamingTheTables) {
    // 24 loci, each where a switch can part it from the next: 2^24 vectors a strand.
    std::vector<int> loci;
    for (int j = 0; j < 24; ++j) loci.push_back(j);
    PlannedRun run(24, 64, 100, loci, 0.01);
    const MemoryNeeds needs = run.sim.memory_needs();
    EXPECT_GT(needs.tables, 256 * MB);
    const std::optional<std::string> reason = refusal(needs);
    ASSERT_TRUE(reason);
    EXPECT_TRUE(std::regex_match(*reason, std::regex("the case model's tables for these 24 disease loci would need "
                                                     "[0-9.]+ GB, more than the 0\\.25 GB it may hold; use fewer "
                                                     "disease loci\\.\n")))
        << *reason;
    EXPECT_TRUE(needs_read_larger_than_rooms(*reason)) << *reason;

    // Linked, the same loci fall into one segment: one table of 64 vectors.
    PlannedRun linked(24, 64, 100, loci, 0.0);
    EXPECT_LT(linked.sim.memory_needs().tables, MB);
}

TEST(MemoryPlan, PanelHeldCountsItsSnpsRowsAndMap) {
    PlannedRun run(1000, 2000, 10, {5}, 0.01);
    const MemoryNeeds needs = run.sim.memory_needs();
    // A byte per allele as read and a bit per allele in the packed rows, and more for each SNP.
    EXPECT_GT(needs.panel, std::size_t{1000} * 2000 * 9 / 8);
    EXPECT_LT(needs.panel, std::size_t{1000} * (2000 * 9 / 8 + 400));
    EXPECT_EQ(needs.panel_haplotypes, 2000);
    EXPECT_EQ(needs.snps, 1000);
}

}  // namespace
