// Reading, checking, summarising and explaining the command line.
#include "simulator/parameters.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>

#include "common/exceptions.h"
#include "simulator/number_parsing.h"
#include "simulator/output_names.h"

using namespace vorlan2;

namespace {

// The words after a flag, read by their position on the command line.
class FlagValues {
public:
    // Keeps argc, argv and the flag's index; flag_ holds the flag word, so every error raised for
    // a missing or bad value names the flag itself.
    FlagValues(int argc, char** argv, int flag_index)
        : argc_(argc), argv_(argv), flag_index_(flag_index), flag_(argv[flag_index]) {}

    // An offset counts words after the flag: with the flag at index 3, offset 1 needs argc above
    // 4.
    bool has(int offset) const { return flag_index_ + offset < argc_; }

    // Any word present is taken as the value, even one that begins with '-'; a missing word raises
    // BadInputValueException naming the flag.
    std::string word(int offset) const {
        if (!has(offset)) throw BadInputValueException(flag_);
        return argv_[flag_index_ + offset];
    }

    // A word that parse_integer_token rejects raises the same exception as a missing word.
    long long integer(int offset) const {
        const auto value = parse_integer_token(word(offset));
        if (!value) throw BadInputValueException(flag_);
        return *value;
    }

    // The value is read as a long long first, so a value beyond int's range, such as 3000000000,
    // is refused instead of being truncated.
    int int32(int offset) const {
        const long long value = integer(offset);
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            throw BadInputValueException(flag_);
        return static_cast<int>(value);
    }

    // Infinite and not-a-number values are refused, as well as words that do not parse.
    double finite_real(int offset) const {
        const auto value = parse_real_token(word(offset));
        if (!value || !std::isfinite(*value)) throw BadInputValueException(flag_);
        return *value;
    }

private:
    int argc_;
    char** argv_;
    int flag_index_;
    std::string flag_;
};

// A value word such as -1 also counts, so process_parameters records it as a flag, and a -dl list
// of groups ends at it.
bool begins_with_dash(const char* word) { return word[0] == '-'; }

// Reads the "-dl" groups into the loci, keeping the words of each position's
// group for the warning about a later group of that position.
class DiseaseLociReader {
public:
    // Holds references to the parameters' dl and repeated_dl, so the reader must not outlive them;
    // words_at_ belongs to the reader.
    DiseaseLociReader(std::map<double, DiseaseLocus>& dl, std::vector<RepeatedDiseaseLocus>& repeated)
        : dl_(dl), repeated_(repeated) {}

    // The first group of a position is used; a later one is still checked.
    void read(int argc, char** argv, int flag_index) {
        const FlagValues values(argc, argv, flag_index);
        // Groups are four words (position, allele, rr1, rr2) starting at offsets 1, 5, 9 and so
        // on, until the words run out or one begins with '-'; for example, -dl 100 1 1.5 2 200 0 1
        // 1 gives two groups.
        for (int group = 1; values.has(group) && !begins_with_dash(argv[flag_index + group]); group += 4) {
            // The group's last word is read first, so a group that is cut short raises the
            // exception before any locus is stored.
            const double rr2 = values.finite_real(group + 3);
            const double rr1 = values.finite_real(group + 2);
            // A risk of zero is accepted; only negative risks are refused.
            if (rr1 < 0.0 || rr2 < 0.0) throw BadInputValueException(argv[flag_index]);
            const int allele = values.int32(group + 1);
            const DiseaseLocus locus(allele, rr1, rr2);
            const double position = values.finite_real(group);
            // The four words are joined with single spaces, as they were typed, for the summary's
            // warning.
            std::string words = argv[flag_index + group];
            for (int k = 1; k < 4; ++k) words += std::string(" ") + argv[flag_index + group + k];
            // emplace keeps the first locus of a position. Positions compare as doubles, so 100
            // and 100.0 are the same locus, and the later group's words go to repeated_ beside the
            // first group's words kept in words_at_.
            if (dl_.emplace(position, locus).second)
                words_at_.emplace(position, std::move(words));
            else
                repeated_.push_back({words_at_.at(position), std::move(words)});
        }
    }

private:
    std::map<double, DiseaseLocus>& dl_;
    std::vector<RepeatedDiseaseLocus>& repeated_;
    std::map<double, std::string> words_at_;
};

// Label lines of the summary: the label right-aligned in 60 characters.
std::ostream& label(std::ostream& out, const char* text) { return out << std::right << std::setw(60) << text; }

// Pads the flag, left-aligned, to 40 characters before its description.
void help_row(std::ostream& out, const char* flag, const char* description) {
    out << std::left << std::setw(40) << flag << description;
}

}  // namespace

// reset_parameters sets the members again and is called by its qualified name; the recognised
// flags are filled only here, because reset_parameters leaves them alone.
VorlanParameters::VorlanParameters() : lower(0), ncontrols(1), ncases(1), Ne(11418.0), theta(-1.0), upper(500000000) {
    VorlanParameters::reset_parameters();
    specify_recognised_parameters();
}

// Restores the defaults before each parse: the files as "NULL", the interval [0, 500000000], one
// control and one case, Ne 11418, theta -1, and the four required flags.
void VorlanParameters::reset_parameters() {
    summary_file = std::string("vorlan2") + summary_suffix;
    command_line.clear();
    haplotype_file = "NULL";
    legend_file = "NULL";
    genetic_map_file = "NULL";
    lower = 0;
    theta = -1.0;
    ncontrols = 1;
    ncases = 1;
    Ne = 11418.0;
    upper = 500000000;
    dl.clear();
    repeated_dl.clear();
    required_flags = {"-h", "-l", "-m", "-o"};
    flag_dependencies.clear();
}

void VorlanParameters::specify_recognised_parameters() {
    // Flags outside this set are still accepted, but they are listed as unrecognised in the
    // summary; process_parameters reads no value for -nrs or for the output switches.
    recognised_flags = {"-help",
                        "-h",
                        "-l",
                        "-m",
                        "-o",
                        "-dl",
                        "-int",
                        "-n",
                        "-t",
                        "-theta",
                        "-Ne",
                        "-nrs",
                        "-no_gens_output",
                        "-no_haps_output",
                        "-output_snp_summary"};
}

// Every word, the program name included, goes into command_line. Values are passed over because
// they lack a leading dash, and each flag reads its values by offset. A repeated flag overwrites
// the earlier one, except -dl, whose groups accumulate.
void VorlanParameters::process_parameters(int argc, char** argv) {
    reset_parameters();
    DiseaseLociReader disease_loci(dl, repeated_dl);
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        command_line += word + " ";
        if (!begins_with_dash(argv[i])) continue;
        given_flags.insert(word);
        const FlagValues values(argc, argv, i);
        if (word == "-help") {
            // -help stops parsing at once, before the required flags are checked.
            throw HelpException();
        } else if (word == "-h") {
            haplotype_file = values.word(1);
        } else if (word == "-l") {
            legend_file = values.word(1);
        } else if (word == "-m") {
            genetic_map_file = values.word(1);
        } else if (word == "-o") {
            output_file = values.word(1);
            // The summary file follows the output name; for example, -o results/run gives
            // output_directory results and a summary named results/run plus the suffix.
            summary_file = values.word(1) + summary_suffix;
            output_directory = output_file.parent_path();
        } else if (word == "-dl") {
            disease_loci.read(argc, argv, i);
        } else if (word == "-int") {
            lower = values.int32(1);
            // A negative lower becomes 0 and a negative upper becomes 500000000.
            if (lower < 0) lower = 0;
            upper = values.int32(2);
            if (upper < 0) upper = 500000000;
        } else if (word == "-n") {
            // Controls come first on the command line, then cases.
            const long long controls = values.integer(1);
            const long long cases = values.integer(2);
            // Every simulated haplotype is indexed by an int.
            constexpr long long most_people = std::numeric_limits<int>::max() / 2;
            // At most 1073741823 people keeps twice that within an int; 600000000 controls with
            // 500000000 cases sum past it and are refused.
            if (controls < 0 || cases < 0 || controls > most_people || cases > most_people ||
                controls + cases > most_people)
                throw BadInputValueException(word);
            ncontrols = static_cast<int>(controls);
            ncases = static_cast<int>(cases);
        } else if (word == "-t") {
            tag_file = values.word(1);
        } else if (word == "-theta") {
            theta = values.finite_real(1);
        } else if (word == "-Ne") {
            Ne = values.finite_real(1);
        }
    }

    for (const auto& flag : given_flags)
        if (recognised_flags.count(flag) == 0) unrecognised_flags.insert(flag);

    // A command line with no word beginning with '-' shows the help.
    if (given_flags.empty()) throw HelpException();

    // An Ne outside [0, 30000] only prints a message; the run goes on with that value.
    if (Ne < 0.0 || Ne > 30000.0) std::cout << "Error: Ne needs to be set" << std::endl;

    // A missing required flag raises MissingFlagException naming it.
    for (const auto& flag : required_flags)
        if (!flag_given(flag)) throw MissingFlagException(flag);

    // A flag that is given brings in its listed dependencies, and each of those must be given too.
    for (const auto& [flag, needed] : flag_dependencies) {
        if (!flag_given(flag)) continue;
        for (const auto& other : needed)
            if (!flag_given(other)) throw MissingFlagException(other);
    }

    // When -o names no directory, output_directory is empty, so the message prints with no name
    // and nothing is created; create_directories throws if it fails.
    if (output_directory.empty() || !std::filesystem::exists(output_directory)) {
        std::cout << "Creating directory " << output_directory.string() << std::endl;
        if (!output_directory.empty()) std::filesystem::create_directories(output_directory);
    }
}

void VorlanParameters::parameters_summary(std::ostream& out) const {
    out << "Command line input is:\n" << command_line << "\n\n";

    if (!unrecognised_flags.empty()) {
        out << "WARNING!! The following specified parameters were not recognised:"
            << "\n";
        for (const auto& flag : unrecognised_flags) out << "    " << flag << "\n";
        out << "\n";
    }

    if (!repeated_dl.empty()) {
        for (const auto& group : repeated_dl)
            out << "WARNING!! Disease locus " << group.used.substr(0, group.used.find(' '))
                << " was given more than once: the group \"" << group.used << "\" is used, \"" << group.ignored
                << "\" is not.\n";
        out << "\n";
    }

    out << "FILE INPUTS"
        << "\n";
    label(out, "haplotype file: ") << haplotype_file.string() << "\n";
    label(out, "legend file: ") << legend_file << "\n";
    label(out, "genetic map file: ") << genetic_map_file << "\n";
    label(out, "tag snps file: ");
    if (flag_given("-t")) out << tag_file.string();
    out << "\n";

    out << "FILE OUTPUTS"
        << "\n";
    label(out, "output file: ") << output_file.string() << "\n";
    label(out, "summary file: ") << summary_file << "\n";

    out << "PARAMETER INPUTS"
        << "\n";
    label(out, "no. controls to simulate: ") << ncontrols << "\n";
    label(out, "no. cases to simulate: ") << ncases << "\n";

    label(out, "disease loci: ");
    int k = 1;
    // std::map keeps the loci in ascending position, so the numbers (1), (2) and so on match
    // across the three lines; positions print with no decimals.
    for (const auto& [position, locus] : dl)
        out << "(" << k++ << ") " << std::fixed << std::setprecision(0) << position << " ";
    out << "\n";

    label(out, "disease alleles: ");
    k = 1;
    for (const auto& [position, locus] : dl) out << "(" << k++ << ") " << locus.allele << " ";
    out << "\n";

    label(out, "heterozygote/homozygote risks: ");
    k = 1;
    // Risks print with two decimals.
    for (const auto& [position, locus] : dl)
        out << std::fixed << std::setprecision(2) << "(" << k++ << ") " << locus.rr1 << "/" << locus.rr2 << " ";
    out << "\n";

    label(out, "lower: ") << std::fixed << std::setprecision(0) << lower << "\n";
    label(out, "upper: ") << std::fixed << std::setprecision(0) << upper << "\n";
    label(out, "Ne: ") << Ne << "\n";
    label(out, "theta: ") << theta << "\n";
    out << "\n";
}

// Lists each flag in a 40-character column beside its description; -n takes controls before cases.
void VorlanParameters::parameters_help(std::ostream& out) const {
    out << "Help Menu"
        << "\n\n";
    out << "Essential flags are:\n";
    help_row(out, "-h <file> ", ": the reference panel (e.g. HapMap) file\n");
    help_row(out, "-l <file> ", ": the legend file to the reference panel\n");
    help_row(out, "-m <file> ", ": the recombinaion rate file\n");
    help_row(out, "-o <file> ", ": the output file\n");
    help_row(out, "-dl <pos1> <allele1> <rr11> <rr12> ... ",
             ": the list of positions, risk allele, heterozygote risk and homozygote risks for each disease locus\n");
    help_row(out, "-int <pos1> <pos2> ", ": the physical position interval of interest (pos2>pos1) \n");
    out << "\n";
    out << "Optional flags are:\n";
    help_row(out, "-n <m> <n>", ": the number of cases (n) and controls (m) individuals to simulate\n");
    help_row(out, "-Ne <n>", ": the effective population side, defaults to 11418\n");
    help_row(out, "-theta <n>", ": the mutation rate\n");
    help_row(out, "-t <file> ",
             ": the physical positions of snps where the data will be written to the .tag.gen the output file\n");
    help_row(out, "-no_gens_output ", ": genotype files will not be written to file\n");
    help_row(out, "-no_haps_output ", ": haplotype files will not be written to file\n");
    help_row(out, "-output_snp_summary ",
             ": output pvalues and effect size estimates for the simulated disease SNPs\n");
}
