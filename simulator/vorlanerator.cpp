// The simulator's lifetime: reading the panel, the run with its installed
// generator, and the default mutation parameter.
#include "simulator/vorlanerator.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sstream>

#include "common/exceptions.h"
#include "common/output_file.h"
#include "common/parallel_gzip.h"
#include "random/mt.h"
#include "random/random.h"
#include "simulator/saturating.h"
#include "simulator/snp_lines.h"
#include "simulator/summary_file.h"
#include "simulator/tag_file.h"
#include "simulator/usable_memory.h"

using namespace vorlan2;

namespace {

Data read_panel(const VorlanParameters& parameters) {
    Data data;
    data.params = parameters;
    data.read_genetic_map();
    data.read_haplotype_data();
    return data;
}

// Runs started in the same second (the jobs of a batch array) must differ:
// the clock's seconds, the process id and a high-resolution clock are mixed.
unsigned int clock_seed() {
    const auto ticks = static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::seed_seq mixed{static_cast<std::uint32_t>(std::time(nullptr)), static_cast<std::uint32_t>(getpid()),
                        static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
    std::uint32_t seed = 0;
    mixed.generate(&seed, &seed + 1);
    return seed;
}

double run_seed(const VorlanParameters& params) {
    if (params.flag_given("-nrs")) return 0.12345;
    srandom(clock_seed());
    return static_cast<double>(rand()) / 2147483647.0;
}

// What writing the files holds besides the Haplotype set: the text in flight
// and, compressed, its blocks and members. A small run's longest file (a
// genotype file: six characters per individual and a SNP's fields per line)
// bounds it first, the writers' own bound then.
std::size_t writing_memory(const VorlanParameters& params, std::size_t snps) {
    const auto individuals = static_cast<std::size_t>(std::max(params.ncontrols, params.ncases));
    const std::size_t text = saturating_mul(snps, 6 * individuals + 64);
    const bool compressed = is_gzip_name(params.output_file);
    const std::size_t bound = SnpLineLimits{}.most_memory() + (compressed ? ParallelGzipWriter::most_memory() : 0);
    return std::min(bound, saturating_mul(text, compressed ? 2 : 1));
}

}  // namespace

Vorlanerator::Vorlanerator(const VorlanParameters& parameters)
    : panel_data(read_panel(parameters)), params(parameters) {
    if (params.flag_given("-t")) read_tag_snps();
    index_panel();
    limit_case_model(most_case_model_bytes);
}

Vorlanerator::Vorlanerator(const VorlanParameters& parameters, const Data& data)
    : panel_data(data), params(parameters) {
    index_panel();
    limit_case_model(most_case_model_bytes);
}

void Vorlanerator::read_tag_snps() { tag_snps = tag_snp_indices(params.tag_file, panel_data.snps_data); }

MemoryNeeds Vorlanerator::memory_needs() const {
    MemoryNeeds needs;
    const std::size_t snps = panel_data.snps_data.size();
    const auto haplotypes = static_cast<std::size_t>(params.simulated_haplotype_count());
    const auto panel_haplotypes = static_cast<std::size_t>(std::max(panel_data.n_haplotypes, 0));
    needs.panel = panel_data.bytes_held() + panel_rows_.bytes() + genetic_gaps_.capacity() * sizeof(double) +
                  (tag_snps ? tag_snps->capacity() * sizeof(int) : 0);
    // The rows, a phenotype per individual, and per SNP the working state
    // of a strand: its copying states, its packed alleles, a floor per SNP.
    needs.haplotypes = saturating_add(saturating_mul(haplotypes, ((snps + 63) / 64) * sizeof(HaplotypeSet::Word)),
                                      haplotypes / 2 * sizeof(int) + snps * (2 * sizeof(int) + sizeof(std::uint32_t)));
    add_case_model_needs(usable_disease_snps(), needs);
    needs.tables_most = case_model_most_;
    needs.writers = writing_memory(params, snps);
    needs.panel_haplotypes = static_cast<long long>(panel_haplotypes);
    needs.snps = static_cast<long long>(snps);
    needs.simulated_haplotypes = static_cast<long long>(haplotypes);
    needs.candidates = static_cast<long long>(panel_haplotypes + haplotypes);
    needs.usable = usable_memory_bytes();
    needs.machine = machine_memory_bytes();
    return needs;
}

void Vorlanerator::simulate_haplotypes() {
    // Refused before the seed is drawn: the run would otherwise be killed
    // after its simulation, or part-way through it.
    const MemoryPlan plan = plan_memory(memory_needs());
    std::ostringstream buffer;
    num_simulated_haps = 0;
    const double seed = run_seed(params);
    // Installed for this run only: its destructor puts the placeholder back,
    // also when a later step raises.
    MT generator(seed);
    Random::Set(generator);
    buffer << "\nRandom seed set to " << seed << "\n";
    update_summary_file(params, buffer, std::ios::app);

    // With no panel haplotype the first strand would have no candidate to copy.
    if (panel_data.n_haplotypes < 1)
        throw GenericErrorException{"Error encountered, program terminated: ",
                                    "the reference panel holds no haplotypes, so there is nothing to copy.\n"};
    if (params.theta < 0.0) set_theta();
    process_dl();
    share_case_model_memory(plan.tables, plan.runs);
    simulate_all_alleles();
    output_haplotypes();
}

void Vorlanerator::set_theta() {
    const int n = panel_data.n_haplotypes;
    double theta = 1.0;
    if (n != 1) {
        double sum = 0.0;
        for (int k = 1; k <= n; ++k) sum += 1.0 / k;
        theta = 1.0 / sum;
    }
    params.theta = theta;
    std::ostringstream buffer;
    buffer << "theta not set, so setting to a default value of " << theta << "\n";
    update_summary_file(params, buffer, std::ios::app);
}

HaplotypeSet Vorlanerator::return_simulated_haplotypes() const { return simulated_haplotypes; }
