#include "launcher/link_walk.h"

#include <cerrno>
#include <vector>

#include "retry_on_eintr.h"

namespace configqx {
namespace {

constexpr std::uint32_t kOthersWrite = 0002;
constexpr std::uint32_t kSticky = 01000;
constexpr int kMostLinks = 40;  // as many as the kernel follows in one path

bool may_follow(SysCalls& sys, const std::string& folder_path, const FileStatus& link,
                Report& report) {
    FileStatus folder;
    if (retry_on_eintr([&] { return sys.path_status(folder_path, folder); }) != 0) {
        return report.from_errno();
    }
    const bool shared = (folder.permissions & kSticky) && (folder.permissions & kOthersWrite);
    if (!shared || link.owner == sys.user() || link.owner == folder.owner) return true;
    return report.cause("Link in a shared folder owned by another user");
}

// How much of an absolute path is its root: "/", a drive "C:/" or a share
// "//server/share/"; 0 for a relative path.
std::size_t root_length(const std::string& path) {
    if (path.starts_with("//")) {
        auto share = path.find('/', 2);
        auto end = share == std::string::npos ? share : path.find('/', share + 1);
        return end == std::string::npos ? path.size() : end + 1;
    }
    if (path.starts_with('/')) return 1;
    if (path.size() > 2 && path[1] == ':' && path[2] == '/') return 3;
    return 0;
}

// Puts the parts of `path` after its root on `todo` so that the first part
// comes off first.
void push_parts(const std::string& path, std::vector<std::string>& todo) {
    const std::size_t root = root_length(path);
    std::size_t end = path.size();
    while (end > root) {
        std::size_t slash = path.rfind('/', end - 1);
        std::size_t begin = slash == std::string::npos || slash < root ? root : slash + 1;
        if (end > begin) todo.push_back(path.substr(begin, end - begin));
        if (begin == root) break;
        end = slash;
    }
}

// `done` for the root of `path`: "" for "/", "C:" for "C:/", "." when relative.
std::string start_of(const std::string& path) {
    const std::size_t root = root_length(path);
    return root == 0 ? "." : path.substr(0, root - (path[root - 1] == '/' ? 1 : 0));
}

}  // namespace

std::optional<std::string> follow_links(SysCalls& sys, const std::string& path, Report& report) {
    // `done` has no link in it: `root` and the parts so far.
    std::string root = start_of(path);
    std::string done = root;
    // A root as a name of its own: "/" for "", "C:/" for "C:".
    auto named = [&] { return done == root && root != "." ? done + "/" : done; };
    std::vector<std::string> todo;
    push_parts(path, todo);
    int links = 0;
    while (!todo.empty()) {
        const std::string part = std::move(todo.back());
        todo.pop_back();
        if (part == ".") continue;
        std::string next = done + "/" + part;
        FileStatus st;
        if (part != ".." && retry_on_eintr([&] { return sys.link_status(next, st); }) != 0) {
            report.from_errno();
            return std::nullopt;
        }
        if (part == ".." || st.kind != FileKind::kLink) {
            done = std::move(next);
            continue;
        }
        if (++links > kMostLinks) {
            errno = ELOOP;
            report.from_errno();
            return std::nullopt;
        }
        if (!may_follow(sys, named(), st, report)) return std::nullopt;
        auto target = retry_on_eintr([&] { return sys.read_link(next); });
        if (!target) {
            report.from_errno();
            return std::nullopt;
        }
        // A system that gives the final name of what a link leads to may
        // report a file that is no link as one: it leads to itself.
        if (*target == next) {
            done = std::move(next);
            continue;
        }
        if (root_length(*target) > 0) done = root = start_of(*target);
        push_parts(*target, todo);
    }
    return named();
}

}  // namespace configqx
