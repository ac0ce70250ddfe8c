// The memory plan of a run, made before the generator is seeded: what the
// run holds and will take, part by part in the order it takes them, each
// part checked against the room that the parts before it leave of the memory
// the run may use, so that a run that cannot fit is refused before any work,
// naming the part that does not fit and what helps.
#pragma once

#include <cstddef>

namespace vorlan2 {

struct MemoryNeeds {
    // the memory the run may use
    std::size_t usable = 0;   // what the process may still take (usable_memory_bytes()), the panel held
    std::size_t machine = 0;  // the machine's memory, which what the process holds does not lessen
    // the parts, in the order the run takes them
    std::size_t panel = 0;        // held already: the panel's SNPs, their packed rows, the genetic map
    std::size_t haplotypes = 0;   // the Haplotype set and the phenotypes
    std::size_t individuals = 0;  // the case model's data that grows with the candidates, at the least
    std::size_t runs_least = 0;   // of which the codes and counts of one run of loci, at their worst
    std::size_t tables = 0;       // the least the case model must be given for what grows with the loci
    std::size_t tables_most = 0;  // the most it may be given, whatever the memory
    std::size_t writers = 0;      // writing the files
    std::size_t runs_wanted = 0;  // for more runs kept beside runs_least: only out of what is left
    // the run, as a refusal names it
    long long panel_haplotypes = 0;
    long long snps = 0;
    long long simulated_haplotypes = 0;
    long long candidates = 0;  // panel and simulated haplotypes
    long long disease_loci = 0;
};

struct MemoryPlan {
    std::size_t tables = 0;  // what the case model's tables may hold: tables_most, or less when less is left
    std::size_t runs = 0;    // what runs of loci may take where it is more than their quarter of the tables
};

// Checks the panel, the simulated haplotypes, the case model's data for the
// individuals, its tables and the writers in turn, each against what the
// memory the run may use (usable and the panel held, at most the machine's)
// leaves after the parts before it. A part that does not fit raises
// GenericErrorException naming it, its size and the room left for it, with
// the remedy: fewer individuals, a narrower interval ("-int"), fewer disease
// loci; the panel is named instead (with "-int") when it holds at least as
// much as the other parts need together. Runs of loci get, beyond
// runs_least, at most runs_wanted and half of what is left after every part.
MemoryPlan plan_memory(const MemoryNeeds& needs);

}  // namespace vorlan2
