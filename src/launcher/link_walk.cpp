#include "launcher/link_walk.h"

#include <cerrno>
#include <vector>

#include "retry_on_eintr.h"

namespace configqx {
namespace {

constexpr std::uint32_t kOthersWrite = 0002;
constexpr std::uint32_t kSticky = 01000;
constexpr int kMostLinks = 40;  // as many as the kernel follows in one path

constexpr std::uint64_t kRoot = 0;

// Only the user's own links and root's are followed: anyone else's may lead
// the save to overwrite, or the reload to show, a file the user never
// named (a link planted in a shared or group-writable folder, or in a
// folder of another's that the user's own link leads into).
bool may_follow(SysCalls& sys, const Handle& folder, const FileStatus& link, FirstCause& report) {
    if (link.owner == sys.user() || link.owner == kRoot) return true;
    FileStatus st;
    if (retry_on_eintr([&] { return sys.status(folder.get(), st); }) != 0) {
        return report.from_errno();
    }
    const bool shared = (st.permissions & kSticky) && (st.permissions & kOthersWrite);
    return report.cause(shared ? "Link in a shared folder owned by another user"
                               : "Link owned by another user");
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

std::string joined(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

}  // namespace

std::optional<FolderEntry> follow_links(SysCalls& sys, Handle start, const std::string& name,
                                        FirstCause& report) {
    auto failed = [&]() -> std::optional<FolderEntry> {
        report.from_errno();
        return std::nullopt;
    };
    Handle folder = std::move(start);
    // The folder's path, with no link in it, to know a link that a system
    // reports as leading to itself.
    std::string where = ".";
    std::vector<std::string> todo;
    push_parts(name, todo);
    bool through_link = false;
    // A link whose text ends in '/' names a folder, whatever follows it.
    bool names_folder = false;
    int links = 0;
    while (!todo.empty()) {
        const std::string part = std::move(todo.back());
        todo.pop_back();
        const bool last = todo.empty();
        const std::string path = joined(where, part);
        FileStatus st;
        if (retry_on_eintr([&] { return sys.link_status(folder.get(), part, st); }) != 0) {
            if (errno == ENOENT && last) {
                return FolderEntry{std::move(folder), part, std::nullopt, through_link,
                                   names_folder};
            }
            return failed();
        }
        if (st.kind == FileKind::kLink) {
            if (++links > kMostLinks) {
                errno = ELOOP;
                return failed();
            }
            if (!may_follow(sys, folder, st, report)) return std::nullopt;
            auto target = retry_on_eintr([&] { return sys.read_link(folder.get(), part); });
            if (!target) return failed();
            // A system that gives the final name of what a link leads to may
            // report a file that is no link as one: it leads to itself.
            if (*target != path) {
                through_link = true;
                if (last && target->ends_with('/')) names_folder = true;
                if (const std::size_t root = root_length(*target); root > 0) {
                    where = target->substr(0, root);
                    folder.reset(retry_on_eintr(
                        [&] { return sys.open(kCurrentFolder, where, OpenPurpose::kFolder, 0); }));
                    if (!folder.valid()) return failed();
                }
                push_parts(*target, todo);
                continue;
            }
        }
        if (last) {
            if (names_folder && st.kind != FileKind::kDirectory) {
                errno = ENOTDIR;
                return failed();
            }
            return FolderEntry{std::move(folder), part, st, through_link, names_folder};
        }
        // Opened without following a link: one put there since the look
        // above makes the walk fail rather than lead elsewhere.
        Handle next(sys, retry_on_eintr([&] {
                        return sys.open(folder.get(), part, OpenPurpose::kFolder, 0);
                    }));
        if (!next.valid()) return failed();
        folder = std::move(next);
        where = path;
    }
    // A link to a root, or a name of no parts: a folder, no file.
    errno = EISDIR;
    return failed();
}

}  // namespace configqx
