// Reading the genetic map and the haplotype and legend files of the panel.
#include "simulator/panel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>

#include "common/exceptions.h"
#include "simulator/genetic_map.h"
#include "simulator/line_reader.h"
#include "simulator/number_parsing.h"
#include "simulator/saturating.h"
#include "simulator/size_text.h"
#include "simulator/summary_file.h"
#include "simulator/usable_memory.h"

using namespace vorlan2;

namespace {

// The next field, when it is a finite number; `text` is the field as written.
std::optional<double> finite_field(FieldSplitter& fields, std::string_view& text) {
    if (!fields.next(text)) return std::nullopt;
    const auto value = parse_real_token(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

// A map line whose position or genetic position is below the line before's
// (a map sorted the wrong way, cM negated, another column in the third
// place) would give the SNPs genetic positions out of order, which the
// copying model takes for no recombination at all. Equal neighbours are a
// map's steps: where several points share a position the last one applies.
class MapOrder {
public:
    explicit MapOrder(const std::string& file) : file_(file) {}

    // Raises badfilename for data line `count` (file line count + 1) when it
    // goes down from the line before.
    void check(int count, double position, std::string_view position_text, double cM, std::string_view cM_text) {
        if (count > 1 && position < position_)
            throw below(count, "position " + std::string(position_text), previous_position_text_,
                        "map positions must not decrease (is the map sorted the wrong way?).");
        if (count > 1 && cM < cM_)
            throw below(count, "genetic position " + std::string(cM_text) + " cM", previous_cM_text_ + " cM",
                        "the third column must be the genetic position in cM, which never decreases along the map.");
        position_ = position;
        cM_ = cM;
        previous_position_text_.assign(position_text);
        previous_cM_text_.assign(cM_text);
    }

private:
    badfilename below(int count, const std::string& what, const std::string& previous, const char* rule) const {
        return badfilename(file_, "line " + std::to_string(count + 1) + " has " + what + ", below the " + previous +
                                      " of line " + std::to_string(count) + "; " + rule);
    }

    const std::string& file_;
    double position_ = 0.0;
    double cM_ = 0.0;
    std::string previous_position_text_;
    std::string previous_cM_text_;
};

// A map read with a chromosome number for its positions (a PLINK .map) puts
// every SNP outside it, where no switch is ever placed.
bool some_snp_inside_map(const snps_map& snps, const std::vector<double>& map_positions) {
    const double lowest = map_positions.front();
    const double highest = map_positions.back();
    return std::any_of(snps.begin(), snps.end(), [lowest, highest](const auto& entry) {
        const double position = entry.first;
        return lowest < position && position < highest;
    });
}

struct LegendLine {
    std::string rs_id;
    int position;
    std::string allele0;
    std::string allele1;
};

// A byte-order mark is skipped with the header line; on a data line (files
// joined together) it would become part of an identifier.
bool begins_with_byte_order_mark(std::string_view line) { return line.substr(0, 3) == "\xEF\xBB\xBF"; }

std::optional<LegendLine> parse_legend_line(std::string_view line) {
    if (begins_with_byte_order_mark(line)) return std::nullopt;
    FieldSplitter fields(line);
    std::string_view rs_id, position, allele0, allele1;
    if (!fields.next(rs_id) || !fields.next(position) || !fields.next(allele0) || !fields.next(allele1))
        return std::nullopt;
    const auto value = parse_integer_token(position);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return LegendLine{std::string(rs_id), static_cast<int>(*value), std::string(allele0), std::string(allele1)};
}

// A panel allele is 0 or 1; anything else would corrupt every output. The
// usual line, single digits between blanks, is read one character at a time.
bool parse_haplotype_line(std::string_view line, std::vector<std::uint8_t>& alleles) {
    alleles.clear();
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end) {
        if (FieldSplitter::is_blank(*p)) {
            ++p;
            continue;
        }
        if ((*p == '0' || *p == '1') && (p + 1 == end || FieldSplitter::is_blank(p[1]))) {
            alleles.push_back(static_cast<std::uint8_t>(*p - '0'));
            ++p;
            continue;
        }
        const char* token_end = p;
        while (token_end < end && !FieldSplitter::is_blank(*token_end)) ++token_end;
        const auto value = parse_integer_token(std::string_view(p, static_cast<std::size_t>(token_end - p)));
        if (!value || (*value != 0 && *value != 1)) return false;
        alleles.push_back(static_cast<std::uint8_t>(*value));
        p = token_end;
    }
    return true;
}

double allele_frequency(const std::vector<std::uint8_t>& alleles) {
    long long sum = 0;
    for (const auto allele : alleles) sum += allele;
    return static_cast<double>(sum) / static_cast<double>(alleles.size());
}

void label(std::ostream& out, const char* text) { out << std::right << std::setw(60) << text; }

// A heap allocation's header in the C library, rounded up.
constexpr std::size_t allocation_header = 16;

std::size_t text_bytes(const std::string& text) {
    return text.capacity() > std::string().capacity() ? text.capacity() + 1 + allocation_header : 0;
}

// The panel's memory counted as it is read: the SNPs stored and the packed
// rows the copying model makes of them once the panel is read. What the run
// may still take is read again each time they have grown by a step, a
// sixteenth of it (at least 1 MB): reading the limits costs a few files.
// Going on needs room for the rows still to be made and two steps more.
class PanelMemory {
public:
    explicit PanelMemory(const std::string& path) : path_(path) {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) file_bytes_ = std::filesystem::file_size(path, error);
        if (error) file_bytes_ = 0;
    }

    // Counts a SNP of the given haplotypes stored, taking `bytes`, after
    // `read` bytes of the file and `snps` SNPs stored. Raises badfilename
    // when the panel could not go on in the memory the run may use.
    void stored(std::size_t bytes, int haplotypes, std::size_t read, std::size_t snps) {
        stored_ += bytes;
        rows_ += (static_cast<std::size_t>(haplotypes) + 7) / 8;
        if (stored_ + rows_ >= next_check_) check(haplotypes, read, snps);
    }

private:
    void check(int haplotypes, std::size_t read, std::size_t snps) {
        const std::size_t room = usable_memory_bytes();
        const std::size_t step = std::max(room / 16, std::size_t{1} << 20);
        next_check_ = saturating_add(stored_ + rows_, step);
        const std::size_t least = saturating_add(stored_ + rows_, 2 * step);
        // What the panel holds is room given back, but within the machine's
        // memory, which it does not lessen.
        const std::size_t may_use = std::min(saturating_add(room, stored_), machine_memory_bytes());
        if (least <= may_use) return;
        // The rest of the file stored as the part read so far was.
        std::size_t projected = least;
        if (file_bytes_ > read && read > 0)
            projected = std::max(
                projected, static_cast<std::size_t>(static_cast<double>(stored_ + rows_) *
                                                    static_cast<double>(file_bytes_) / static_cast<double>(read)));
        const SizeAgainstRoom sizes = size_against_room(projected, may_use);
        throw badfilename(path_, "the panel does not fit in the memory this run may use: with " + std::to_string(snps) +
                                     " SNPs of the interval read, of " + std::to_string(haplotypes) +
                                     " haplotypes each, it would need " + sizes.need + ", more than the " + sizes.room +
                                     " it may use; use a narrower interval (\"-int\") for fewer SNPs.");
    }

    std::string path_;
    std::size_t file_bytes_ = 0;  // 0 when the file is not a regular file
    std::size_t stored_ = 0;      // the SNPs stored
    std::size_t rows_ = 0;        // the packed rows to be made of them
    std::size_t next_check_ = 0;
};

}  // namespace

std::size_t vorlan2::stored_snp_bytes(const snp& stored) {
    // A map node holds its links (four words) beside the key and the SNP.
    return sizeof(snps_map::value_type) + 4 * sizeof(void*) + allocation_header + stored.panel_alleles.capacity() +
           allocation_header + text_bytes(stored.rs_id) + text_bytes(stored.allele0) + text_bytes(stored.allele1);
}

std::size_t Data::bytes_held() const {
    std::size_t bytes = (map_values.capacity() + map_positions.capacity()) * sizeof(double);
    for (const auto& entry : snps_data) bytes += stored_snp_bytes(entry.second);
    return bytes;
}

void Data::read_genetic_map() {
    std::ostringstream buffer;
    buffer << "Reading genetic map file ... ";
    update_summary_file(params, buffer, std::ios::app);

    LineReader map(params.genetic_map_file);
    if (!map.is_open()) throw badfilename(params.genetic_map_file, "can't open file.");

    std::string_view line;
    map.next(line);
    MapOrder order(params.genetic_map_file);
    int count = 0;
    while (map.next(line)) {
        ++count;
        FieldSplitter fields(line);
        std::string_view position_text, unused_text, cM_text;
        const auto position = finite_field(fields, position_text);
        const auto unused = position ? finite_field(fields, unused_text) : std::nullopt;
        const auto cM = unused ? finite_field(fields, cM_text) : std::nullopt;
        const auto bad_line = [&] {
            return badfilename(params.genetic_map_file, "bad line in rates file on line " + std::to_string(count + 1));
        };
        if (!cM) throw bad_line();
        // Infinite or not a number after the scaling, the value would leave
        // every genetic position without meaning. A finite one is at most a
        // hundredth of the largest double: interpolation and differences of
        // such values stay finite.
        const double value = 4.0 * params.Ne * *cM / 100.0;
        if (!std::isfinite(value)) throw bad_line();
        order.check(count, *position, position_text, *cM, cM_text);
        map_positions.push_back(*position);
        map_values.push_back(value);
    }

    buffer << "done\n";
    update_summary_file(params, buffer, std::ios::app);
    label(buffer, "number of rates read: ");
    buffer << count << "\n\n";
    update_summary_file(params, buffer, std::ios::app);

    // Every SNP's genetic position is interpolated from at least one map point.
    if (map_positions.empty()) throw badfilename(params.genetic_map_file, "no rates found in file.");
}

void Data::read_haplotype_data() {
    std::ostringstream buffer;
    buffer << "\nReading haplotype and legend files: ";
    buffer << "looking for SNPs in [" << params.lower << ", " << params.upper << "] ... ";
    update_summary_file(params, buffer, std::ios::app);

    n_haplotypes = -1;
    const std::string haplotype_path = params.haplotype_file.string();
    LineReader haplotypes(haplotype_path);
    if (!haplotypes.is_open()) throw badfilename(haplotype_path, "can't open haplotype file.");
    LineReader legend(params.legend_file);
    if (!legend.is_open()) throw badfilename(params.legend_file, "can't open legend file.");
    PanelMemory memory(haplotype_path);
    std::size_t haplotype_bytes_read = 0;

    const GeneticMapInterpolator genetic_map(map_positions, map_values);
    std::string_view haplotype_line, legend_line;
    std::vector<std::uint8_t> alleles;
    // A legend without its header pairs every haplotype line with the next
    // SNP's position and alleles, and leaves the last haplotype line over.
    const bool first_line_is_snp = legend.next(legend_line) && parse_legend_line(legend_line).has_value();
    int count = 0;
    int shared_positions = 0;  // SNPs of the interval at the position of an earlier one
    bool have_haplotype = false;
    bool have_legend = false;
    while (true) {
        have_haplotype = haplotypes.next(haplotype_line);
        have_legend = legend.next(legend_line);
        if (!have_haplotype || !have_legend) break;
        ++count;
        haplotype_bytes_read += haplotype_line.size() + 1;

        const auto fields = parse_legend_line(legend_line);
        if (!fields)
            throw badfilename(params.legend_file,
                              "bad format detected in legend file on line " + std::to_string(count + 1) + ".");
        if (!parse_haplotype_line(haplotype_line, alleles) || (n_haplotypes == -1 && alleles.empty()))
            throw badfilename(haplotype_path,
                              "bad format detected in haplotype file on line " + std::to_string(count) + ".");
        const int n_alleles = static_cast<int>(alleles.size());
        if (n_haplotypes == -1) {
            n_haplotypes = n_alleles;
        } else if (n_alleles != n_haplotypes) {
            throw badfilename(haplotype_path, "different number of haplotypes found in haplotype file (" +
                                                  std::to_string(n_haplotypes) + " and " + std::to_string(n_alleles) +
                                                  " on line " + std::to_string(count) + ".");
        }

        if (fields->position < params.lower || fields->position > params.upper) continue;
        if (snps_data.count(fields->position) != 0) {
            ++shared_positions;
            continue;
        }
        snp& stored = snps_data[fields->position];
        stored.rs_id = fields->rs_id;
        stored.genetic_position = genetic_map.interpolate_genetic_position(static_cast<double>(fields->position));
        stored.panel_alleles = std::move(alleles);
        alleles = std::vector<std::uint8_t>();
        alleles.reserve(static_cast<std::size_t>(n_haplotypes));
        stored.allele0 = fields->allele0;
        stored.allele1 = fields->allele1;
        stored.frequency = allele_frequency(stored.panel_alleles);
        memory.stored(stored_snp_bytes(stored), n_haplotypes, haplotype_bytes_read, snps_data.size());
    }
    const bool more_haplotype_lines = have_haplotype && !have_legend;
    const bool more_legend_lines = have_legend && !have_haplotype;
    // The haplotype file then has exactly one line more than the legend has
    // SNP lines.
    if (first_line_is_snp && more_haplotype_lines && !haplotypes.next(haplotype_line))
        throw badfilename(params.legend_file,
                          "the first line must be a header such as \"rs pos X0 X1\", but line 1 is a SNP line.");

    buffer << "done\n";
    update_summary_file(params, buffer, std::ios::app);

    if (more_haplotype_lines)
        std::cout << "Warning: haplotype file contained more lines than legend file, only those SNPs with a line in "
                     "the legend file were read."
                  << std::endl;
    if (more_legend_lines)
        std::cout << "Warning: legend file contained more lines than haplotype file, only those SNPs with a line in "
                     "the haplotype file were read."
                  << std::endl;

    if (snps_data.empty()) throw badfilename(haplotype_path, "No SNPs in the interval in haplotype file!");

    label(buffer, "number of haplotypes: ");
    buffer << n_haplotypes << "\n";
    label(buffer, "number of SNPs in total: ");
    buffer << count << "\n";
    label(buffer, "number of SNPs in interval: ");
    buffer << snps_data.size() << "\n";
    if (shared_positions > 0)
        buffer << "Warning: " << shared_positions
               << " SNPs share a base-pair position with an earlier SNP and were not used.\n";
    if (!some_snp_inside_map(snps_data, map_positions))
        buffer << "Warning: no SNP in the interval lies inside the range of the genetic map.\n";
    buffer << "\n";
    update_summary_file(params, buffer, std::ios::app);
}
