// The parts of the plan taken one after another out of what is left, and the
// refusal of the first that does not fit, in the words of its part.
#include "simulator/memory_plan.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "common/exceptions.h"
#include "simulator/saturating.h"
#include "simulator/size_text.h"

namespace vorlan2 {

namespace {

[[noreturn]] void refuse(const std::string& reason) {
    throw GenericErrorException{"Error encountered, program terminated: ", reason + "\n"};
}

// "the NEED ... more than the ROOM", as the part's own words put it.
std::string need_more_than_room(std::size_t need, std::size_t room, const std::string& between) {
    const SizeAgainstRoom sizes = size_against_room(need, room);
    return sizes.need + ", more than the " + sizes.room + between;
}

[[noreturn]] void refuse_for_panel(const MemoryNeeds& needs, std::size_t total, std::size_t rest) {
    const std::size_t left = total > needs.panel ? total - needs.panel : 0;
    // Both written so that the part shows less than the whole.
    const SizeAgainstRoom held = size_against_room(total, needs.panel);
    std::ostringstream reason;
    reason << "the reference panel (" << needs.panel_haplotypes << " haplotypes, " << needs.snps
           << " SNPs in the interval) holds " << held.room << " of the " << held.need
           << " of memory this run may use; the rest of the run (the simulated haplotypes, the case model and the "
              "writing of the files) would need "
           << need_more_than_room(rest, left, " left; use a narrower interval (\"-int\") for fewer SNPs.");
    refuse(reason.str());
}

}  // namespace

MemoryPlan plan_memory(const MemoryNeeds& needs) {
    const std::size_t total = std::min(saturating_add(needs.usable, needs.panel), needs.machine);
    const std::size_t rest = saturating_add(saturating_add(needs.haplotypes, needs.individuals),
                                            saturating_add(needs.tables, needs.writers));
    // Where the panel holds most of the memory, fewer individuals would not help.
    const bool panel_most = needs.panel >= rest;
    std::size_t left = total > needs.panel ? total - needs.panel : 0;
    const auto take = [&](std::size_t need, const std::string& what_then_remedy) {
        if (need <= left) {
            left -= need;
            return;
        }
        if (panel_most) refuse_for_panel(needs, total, rest);
        refuse(what_then_remedy);
    };

    take(needs.haplotypes, "the " + std::to_string(needs.simulated_haplotypes) + " simulated haplotypes of " +
                               std::to_string(needs.snps) + " SNPs would take " +
                               need_more_than_room(needs.haplotypes, left,
                                                   " of memory this run may use for them; simulate fewer individuals "
                                                   "or a narrower interval (\"-int\")."));
    take(needs.individuals,
         "the case model's data for the " + std::to_string(needs.candidates) + " candidate haplotypes at the " +
             std::to_string(needs.disease_loci) + " disease loci would take " +
             need_more_than_room(needs.individuals, left,
                                 " of memory left for it after the simulated haplotypes; simulate fewer individuals."));
    const std::string tables = "the case model's tables for these " + std::to_string(needs.disease_loci) +
                               " disease loci would need ";
    if (needs.tables > needs.tables_most)
        refuse(tables + need_more_than_room(needs.tables, needs.tables_most, " it may hold; use fewer disease loci."));
    take(needs.tables,
         tables + need_more_than_room(needs.tables, left,
                                      " of memory left for them after the simulated haplotypes and the "
                                      "case model's data for the individuals; simulate fewer individuals or "
                                      "use fewer disease loci."));
    take(needs.writers,
         "writing the files would take " +
             need_more_than_room(needs.writers, left,
                                 " of memory left for it after the simulated haplotypes and the case model; simulate "
                                 "fewer individuals or a narrower interval (\"-int\")."));

    // The tables may hold up to their most out of what is left; runs of
    // loci may keep more, out of half of what is left after that.
    MemoryPlan plan;
    plan.tables = std::min(needs.tables_most, saturating_add(left, needs.tables));
    const std::size_t spare = saturating_add(left, needs.tables) - plan.tables;
    plan.runs = saturating_add(needs.runs_least, std::min(needs.runs_wanted, spare / 2));
    return plan;
}

}  // namespace vorlan2
