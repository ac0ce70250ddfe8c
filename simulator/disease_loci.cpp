// Matching the run's disease loci to the panel SNPs.
#include <cstdlib>
#include <map>
#include <sstream>

#include "simulator/summary_file.h"
#include "simulator/vorlanerator.h"

namespace {

// The SNP index of every panel SNP by its position.
std::map<double, int> snp_indices_by_position(const vorlan2::snps_map& snps) {
    std::map<double, int> snp_index_at;
    int index = 0;
    for (const auto& [position, panel_snp] : snps) snp_index_at.emplace(position, index++);
    return snp_index_at;
}

// A locus is used where the panel has a SNP that is not fixed.
bool fixed(double frequency) { return frequency == 0.0 || frequency == 1.0; }

}  // namespace

// Applies the same filter as process_dl, but leaves params.dl as it is and writes nothing to the
// summary file; the indices come back in params.dl's order.
std::vector<int> Vorlanerator::usable_disease_snps() const {
    const std::map<double, int> snp_index_at = snp_indices_by_position(panel_data.snps_data);
    std::vector<int> snp_indices;
    for (const auto& [position, locus] : params.dl) {
        // A locus is dropped when no panel SNP sits at its position, or when that SNP is fixed;
        // for example, frequency 1.0 is dropped and 0.5 is kept.
        const auto found = snp_index_at.find(position);
        if (found == snp_index_at.end() || fixed(panel_data.snps_data.at(static_cast<int>(position)).frequency))
            continue;
        snp_indices.push_back(found->second);
    }
    return snp_indices;
}

// Removes unusable loci from params.dl and logs why each one went. Each kept locus goes into
// dl_indices as its position, panel SNP index and locus value.
void Vorlanerator::process_dl() {
    std::ostringstream buffer;
    buffer << "\nProcessing disease loci ... ";
    update_summary_file(params, buffer, std::ios::app);

    const std::map<double, int> snp_index_at = snp_indices_by_position(panel_data.snps_data);
    for (auto locus = params.dl.begin(); locus != params.dl.end();) {
        const double position = locus->first;
        const auto found = snp_index_at.find(position);
        if (found == snp_index_at.end()) {
            buffer << "\ncannot find snp information for position " << position
                   << ", so it has been removed from the set of disease loci.\n";
            update_summary_file(params, buffer, std::ios::app);
            // erase returns the next locus, so the loop moves on without ++locus.
            locus = params.dl.erase(locus);
            continue;
        }
        const double frequency = panel_data.snps_data.at(static_cast<int>(position)).frequency;
        if (fixed(frequency)) {
            buffer << "\nsnp at position " << position << " has frequency " << frequency
                   << ", so it has been removed from the set of disease loci.\n";
            locus = params.dl.erase(locus);
            continue;
        }
        dl_indices.push_back({position, found->second, locus->second});
        // The iterator advances only for kept loci; an erased locus has already moved it.
        ++locus;
    }

    buffer << "done \n\n";
    update_summary_file(params, buffer, std::ios::app);

    // The run stops with status 1 here, so any code after process_dl can count on at least one
    // disease locus.
    if (params.dl.empty()) {
        buffer << "No suitable disease loci. Program terminated.\n";
        update_summary_file(params, buffer, std::ios::app);
        std::exit(1);
    }
}
