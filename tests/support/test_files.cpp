// Scratch directories, file contents and limits on the process for the tests.
#include "support/test_files.h"

#include <grp.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <boost/iostreams/copy.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filtering_stream.hpp>

// create_directory returns false when the name already exists, so up to 100 random names are tried
// before giving up; errors other than an existing name throw from create_directory itself.
TempDir::TempDir() {
    std::random_device seed;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("vorlan2-test-" + std::to_string(seed()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch directory");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing; a directory that cannot be
    // removed is left behind silently.
    std::filesystem::remove_all(path_, ignored);
}

void CgroupTree::write(const std::string& file, const std::string& content) {
    // Parents are made first so nested files such as "a/b/cgroup.procs" can be written into an
    // empty tree.
    std::filesystem::create_directories((dir_.path() / file).parent_path());
    write_file(dir_.file(file), content);
}

std::string CgroupTree::mount(const std::string& root, const std::string& point, const std::string& type,
                              const std::string& options) const {
    // For example, mount("/", "unified", "cgroup2", "rw") gives "33 32 0:30 / <scratch>/unified
    // rw,relatime - cgroup2 cgroup2 rw", with the ids and device number fixed.
    return "33 32 0:30 " + root + " " + dir_.file(point) + " rw,relatime - " + type + " " + type + " " + options + "\n";
}

void write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    // The stream state is checked after writing, so both a failed open and a short write throw.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::set<std::string> file_names_in(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string read_gzip_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    boost::iostreams::filtering_istream gz;
    gz.push(boost::iostreams::gzip_decompressor());
    gz.push(in);
    std::ostringstream content;
    boost::iostreams::copy(gz, content);
    return content.str();
}

bool limit_file_size(long long bytes) {
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    // SIGXFSZ is ignored first so an oversized write fails instead of killing the process; the
    // hard limit is lowered too, which an unprivileged process cannot raise again.
    return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Only the soft limit changes, so the destructor can restore it; bytes above the hard limit makes
// setrlimit fail and throw.
FileSizeLimit::FileSizeLimit(long long bytes) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("cannot read the file size limit");
    saved_soft_ = static_cast<long long>(limit.rlim_cur);
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("cannot limit the file size");
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    // The current hard limit is reread so only the soft value is restored; errors are ignored
    // because a destructor must not throw.
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(saved_soft_);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, saved_handler_);
}

Unprivileged::Unprivileged() : was_root_(geteuid() == 0) {
    constexpr uid_t nobody = 65534;
    // seteuid keeps the saved user id at 0, which lets the destructor switch back.
    if (was_root_ && seteuid(nobody) != 0) throw std::runtime_error("cannot take the identity of nobody");
}

Unprivileged::~Unprivileged() {
    // The destructor cannot throw, so a failed return to root aborts rather than running later
    // tests under the wrong identity.
    if (was_root_ && seteuid(0) != 0) std::abort();
}

bool become_user(unsigned user, unsigned group, unsigned extra_group) {
    const gid_t groups[] = {static_cast<gid_t>(extra_group)};
    // Groups are set before the user, since after setresuid drops root the process may no longer
    // change them; extra_group 0 gives an empty list.
    return setgroups(extra_group == 0 ? 0 : 1, groups) == 0 && setresgid(group, group, group) == 0 &&
           setresuid(user, user, user) == 0;
}

bool pin_to_first_cpu() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &set)) ++first;
    CPU_ZERO(&set);
    // For an affinity of CPUs {2,3,5}, the scan stops at 2 and the mask becomes {2}.
    CPU_SET(first, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}
