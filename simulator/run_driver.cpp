// The run driver: every text of the run reaches the summary file through the
// one message buffer, and every failure ends the run with status 1.
#include "simulator/run_driver.h"

#include <cstdio>
#include <ctime>
#include <iostream>
#include <sstream>

#include "common/exceptions.h"
#include "common/usable_cpus.h"
#include "simulator/association_report.h"
#include "simulator/console.h"
#include "simulator/dependency_errors.h"
#include "simulator/input_files.h"
#include "simulator/output_lock.h"
#include "simulator/output_names.h"
#include "simulator/parameters.h"
#include "simulator/summary_file.h"
#include "simulator/vorlanerator.h"

namespace {

const std::string rule(67, '=');

// Text for the console alone: a console that cannot take it (a full disk
// behind a redirection) makes the run a failure, never a finished one.
int to_console_only(const std::string& text, int status) {
    const std::string failure = vorlan2::write_to_console(text);
    if (failure.empty()) return status;
    std::cerr << "Error: " << failure << std::endl;
    return 1;
}

// The transcript's line on a lock taken over from a run that ended without
// letting it go (killed), and on the temporary files it left.
void note_ended_holder(const vorlan2::EndedHolder& ended, const std::string& output, std::ostream& buffer) {
    if (ended.process == 0) return;
    using Files = vorlan2::EndedHolder::Files;
    const std::string process = "process " + std::to_string(ended.process);
    buffer << "The output " << output << " was locked by " << process;
    if (ended.files == Files::elsewhere) {
        buffer << " of another system or container, which let it go: its lock is taken over, its temporary files "
                  "are kept.\n\n";
        return;
    }
    buffer << ", which has ended: its lock is taken over, ";
    if (ended.files == Files::id_reused)
        buffer << "its temporary files are kept, as its process id is another process's now.\n\n";
    else if (ended.removed == 0)
        buffer << "it left no temporary files.\n\n";
    else if (ended.removed == 1)
        buffer << "the temporary file it left is removed.\n\n";
    else
        buffer << "the " << ended.removed << " temporary files it left are removed.\n\n";
}

// Raises GenericErrorException naming the output and what keeps the run from
// it: the run that holds it, or what stands in the way of its lock file.
void take_output_lock(vorlan2::OutputLock& lock, const VorlanParameters& parameters, std::ostream& buffer) {
    using Result = vorlan2::OutputLock::Result;
    const std::string output = parameters.output_file.string();
    switch (lock.try_lock(vorlan2::OutputNames(parameters).lock_file())) {
        case Result::taken:
            note_ended_holder(lock.ended_holder(), output, buffer);
            return;
        case Result::held_elsewhere: {
            const pid_t holder = lock.holder();
            const std::string other_run = holder > 0 ? "another run (process " + std::to_string(holder) + ")"
                                                     : "another run";
            throw GenericErrorException{
                "Error encountered, program terminated: ",
                "the output " + output + " is being written by " + other_run +
                    "; choose another output name with -o, or wait until that run has ended.\n"};
        }
        case Result::refused:
            break;
    }
    throw GenericErrorException{"Error encountered, program terminated: ",
                                "the output " + output + " cannot be locked: " + lock.refusal() + "\n"};
}

// True when another run holds the lock of the output that a run without it
// named (its command line failed, or the lock was refused to it). A lock
// taken over here is noted in the transcript too.
bool output_held_elsewhere(vorlan2::OutputLock& lock, const VorlanParameters& parameters, std::ostream& buffer) {
    if (parameters.output_file.empty()) return false;
    const auto lock_file = vorlan2::OutputNames(parameters).lock_file();
    if (vorlan2::input_file_at(parameters, lock_file)) return false;
    const auto result = lock.try_lock(lock_file);
    if (result == vorlan2::OutputLock::Result::taken)
        note_ended_holder(lock.ended_holder(), parameters.output_file.string(), buffer);
    return result == vorlan2::OutputLock::Result::held_elsewhere;
}

void simulate(const VorlanParameters& parameters, std::ostringstream& buffer) {
    Vorlanerator simulator(parameters);
    simulator.writer_workers = vorlan2::usable_cpus();
    simulator.simulate_haplotypes();
    if (parameters.ncases > 1 && parameters.flag_given("-output_snp_summary")) {
        vorlan2::write_association_report(simulator, buffer);
        update_summary_file(parameters, buffer, std::ios::app);
    }
}

}  // namespace

void header(std::ostream& out) {
    out << "\n";
    out << rule << "\n";
    out << "  Welcome to VORLAN_"
        << "v2.2.0"
        << " (01/04/2011)"
        << "\n";
    out << "  Case-control haplotype simulation by the VORLAN developers"
        << "\n";
    out << rule << "\n"
        << "\n";
}

std::string version() { return "v2.2.0"; }

namespace vorlan2 {

int run_vorlan2(int argc, char** argv) {
    VorlanParameters parameters;
    std::ostringstream buffer;
    const std::time_t start = std::time(nullptr);
    header(buffer);
    // Static: a run without a usable disease locus ends in std::exit, and its
    // lock file goes then too.
    static OutputLock lock;

    int status = 0;
    try {
        parameters.process_parameters(argc, argv);
        refuse_outputs_over_inputs(parameters);
        take_output_lock(lock, parameters, buffer);
        std::remove(parameters.summary_file.c_str());
        update_summary_file(parameters, buffer, std::ios::app);
        parameters.parameters_summary(buffer);
        update_summary_file(parameters, buffer, std::ios::app);
        simulate(parameters, buffer);
    } catch (const MissingFlagException& e) {
        buffer << e.message << "\n\n";
        status = 1;
    } catch (const HelpException&) {
        std::ostringstream help;
        parameters.parameters_help(help);
        return to_console_only(buffer.str() + help.str() + "\n", 0);
    } catch (const BadInputValueException& e) {
        buffer << e.message << "\n\n";
        status = 1;
    } catch (const badfilename& e) {
        buffer << e.message << "\n\n";
        status = 1;
    } catch (const GenericErrorException& e) {
        buffer << e.first << e.second << "\n\n";
        status = 1;
    } catch (...) {
        buffer << describe_current_exception() << "\n\n";
        status = 1;
    }

    // A run stopped before its outputs were checked against its inputs (by
    // a bad command line, or by that check) must not append to an input,
    // nor to the summary file of another run.
    const bool summary_is_input = input_file_at(parameters, parameters.summary_file).has_value();
    const bool held_elsewhere = !summary_is_input && !lock.held() && output_held_elsewhere(lock, parameters, buffer);
    const std::time_t end = std::time(nullptr);
    buffer << "\nVORLAN took " << std::difftime(end, start) << " seconds to complete. Have a nice day! \n";
    if (summary_is_input || held_elsewhere) return to_console_only(buffer.str(), 1);
    try {
        update_summary_file(parameters, buffer, std::ios::app);
    } catch (const badfilename& e) {
        // The transcript cannot reach its file: it still reaches the console.
        to_console_only(buffer.str(), 1);
        std::cerr << e.message << std::endl;
        return 1;
    } catch (...) {
        // Above all a console that failed: the summary file then holds the
        // whole transcript.
        std::cerr << describe_current_exception() << std::endl;
        return 1;
    }
    return status;
}

}  // namespace vorlan2
