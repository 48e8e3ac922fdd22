/*
 * Makes a uniquely named directory, moves the process into it, and on destruction moves back and
 * deletes it. Files are reached through the full path, so reads and writes work even if a test
 * changes the current directory. The current directory belongs to the whole process, so nested
 * objects must end in reverse order.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <vector>

namespace configqx::testing {

TempDirectory::TempDirectory() : previous_(std::filesystem::current_path()) {
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        auto candidate =
            std::filesystem::temp_directory_path() / ("configqx-test-" + std::to_string(random()));
        // create_directory returns false for a name already taken, and the loop then tries another
        // number.
        if (std::filesystem::create_directory(candidate)) path_ = candidate;
    }
    if (path_.empty()) throw std::runtime_error("no temporary directory could be made");
    std::filesystem::current_path(path_);
}

TempDirectory::~TempDirectory() {
    std::error_code ignored;
    // The process leaves first, since Windows does not remove a directory that is in use as the
    // current one.
    std::filesystem::current_path(previous_, ignored);
    // Give back write permission that a test took away, so all can go (a
    // read-only file on Windows cannot be removed).
    const auto writable = std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                          std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                          std::filesystem::perms::others_exec;
    // Errors go into the error code because a destructor must not throw; a failed increment gives
    // the end iterator and stops the walk.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // permissions() follows links, so without this test a link's target outside the directory
        // would be changed.
        if (!it->is_symlink(ignored)) {
            std::filesystem::permissions(it->path(), writable, ignored);
        }
    }
    std::filesystem::permissions(path_, writable, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void TempDirectory::write(const std::string& name, const std::string& content) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << content;
}

std::string TempDirectory::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempDirectory::exists(const std::string& name) const {
    // The link itself is looked at, so a link whose target is gone still counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path_ / name));
}

std::string TempDirectory::listing() const {
    return listing_of(path_);
}

std::string listing_of(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

}  // namespace configqx::testing
