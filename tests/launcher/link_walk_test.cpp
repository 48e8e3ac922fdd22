/*
 * Runs follow_links over an in-memory table of paths and checks where the walk ends or which cause
 * it gives for refusing. A test fills the table, opens "." through it, hands that handle to the
 * walk with a starting name, and compares the outcome as text. Handles are indexes into a list of
 * opened paths, so the place the walk returns can be turned back into a path through the same
 * table. That table therefore has to outlive both the handle and the place.
 */
#include "launcher/link_walk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

namespace configqx {
namespace {

// The table's user() answers kUser, so a link with this owner is the walker's own. kOther is
// neither the walker nor owner 0, whose links the cases expect to be followed.
constexpr std::uint64_t kUser = 1000;
constexpr std::uint64_t kOther = 2000;

// The helpers below fill this by position, so the order of the fields matters.
struct Entry {
    FileKind kind;
    std::uint64_t owner = kUser;
    std::string link;  // what a link holds
    // link() gives no permissions, so its entries keep this default.
    std::uint32_t permissions = 0755;
};

// The cases vary the owner and the permissions because the walk's verdict on a link also depends
// on the folder that holds it.
Entry folder(std::uint64_t owner = kUser, std::uint32_t permissions = 0755) {
    return {FileKind::kDirectory, owner, "", permissions};
}
Entry file() {
    return {FileKind::kRegular, kUser, "", 0644};
}
Entry link(std::string to, std::uint64_t owner = kUser) {
    return {FileKind::kLink, owner, std::move(to)};
}
// The paths a walk looks at, as names in a table: the drive and share
// roots of Windows cannot be made on the system the tests run on, so the
// walk is shown them here. A folder handle stands for the path it was
// opened as. Only the calls the walk makes are answered.
class TableOfNames : public SysCalls {
  public:
    // The current folder and the roots are plain folders unless listed.
    explicit TableOfNames(std::map<std::string, Entry> names) : names_(std::move(names)) {
        // try_emplace leaves a name that is already there alone, so a case that lists "/" as a
        // shared folder keeps its own entry. The case's names must be in names_ before this runs.
        for (const char* name : {".", "/", "C:/", "//server/share/"}) {
            names_.try_emplace(name, folder());
        }
    }
    // The path a place stands for: its folder's and its name.
    std::string path_of(const FolderEntry& place) const {
        // The place's folder must be a handle this same table gave out, as its number means
        // nothing in another one.
        return path_in(place.folder.get(), place.name);
    }

    // Opens folders only. A link gives ENOTDIR even when it leads to a folder, so the walk has to
    // read the link and step through it itself. The first open of "." gives handle 0; opening
    // "sub" at 0 then records "./sub" and gives handle 1.
    int open(int at, const std::string& name, OpenPurpose purpose, std::uint32_t) override {
        const std::string path = path_in(at, name);
        auto it = names_.find(path);
        if (it == names_.end()) return fail(ENOENT);
        if (purpose != OpenPurpose::kFolder || it->second.kind != FileKind::kDirectory) {
            return fail(ENOTDIR);
        }
        // The list only grows and a number is not used twice, so path_of still works for a handle
        // that has been closed.
        folders_.push_back(path);
        return static_cast<int>(folders_.size() - 1);
    }
    int close(int) override { return 0; }
    // at() throws for a number that was not given out, a negative one included, as the cast makes
    // it huge. A bad handle thus fails the test instead of reading past the list.
    int status(int handle, FileStatus& st) override {
        return describe(folders_.at(static_cast<std::size_t>(handle)), st);
    }
    // Describes the entry itself: a link is reported as a link, with the link's own owner, which
    // the ownership cases rest on.
    int link_status(int at, const std::string& name, FileStatus& st) override {
        return describe(path_in(at, name), st);
    }
    // A missing name and a name that is no link both give EINVAL here.
    std::optional<std::string> read_link(int at, const std::string& name) override {
        auto it = names_.find(path_in(at, name));
        if (it == names_.end() || it->second.kind != FileKind::kLink) {
            fail(EINVAL);
            return std::nullopt;
        }
        return it->second.link;
    }
    std::uint64_t user() override { return kUser; }

    // From here to list_directory the calls fail with ENOSYS, so a walk that came to use one would
    // get an error and not a made-up answer.
    std::ptrdiff_t read(int, void*, std::size_t) override { return fail(ENOSYS); }
    std::ptrdiff_t write_at(int, std::uint64_t, const void*, std::size_t) override {
        return fail(ENOSYS);
    }
    int truncate(int, std::uint64_t) override { return fail(ENOSYS); }
    int sync(int) override { return fail(ENOSYS); }
    int path_status(int, const std::string&, FileStatus&) override { return fail(ENOSYS); }
    int set_permissions(int, std::uint32_t) override { return fail(ENOSYS); }
    int set_owner(int, std::uint64_t, std::uint64_t) override { return fail(ENOSYS); }
    int may_write(int, const std::string&) override { return fail(ENOSYS); }
    int rename(int, const std::string&, const std::string&) override { return fail(ENOSYS); }
    int remove(int, const std::string&) override { return fail(ENOSYS); }
    std::optional<std::vector<std::string>> list_directory(int) override {
        fail(ENOSYS);
        return std::nullopt;
    }
    std::uint32_t random_number() override { return 0; }

  private:
    // Sets errno as a system call would, and returns -1 so that a caller can pass it straight on.
    // Callers that return an optional use it for errno alone.
    static int fail(int error) {
        errno = error;
        return -1;
    }
    // Joins by text only: "." and "A.BAT" give "./A.BAT", while "C:/" and "dos" give "C:/dos" with
    // no second slash. ".." is not folded away, so a case that goes back up has to list names such
    // as "./sub/.." and "./sub/../B.BAT".
    std::string path_in(int at, const std::string& name) const {
        if (at == kCurrentFolder) return name;
        const std::string& folder = folders_.at(static_cast<std::size_t>(at));
        return folder.ends_with('/') ? folder + name : folder + "/" + name;
    }
    // On success st is reset first, so fields the table knows nothing of hold their defaults. On
    // failure st is left as it was.
    int describe(const std::string& path, FileStatus& st) const {
        auto it = names_.find(path);
        if (it == names_.end()) return fail(ENOENT);
        st = FileStatus{};
        st.kind = it->second.kind;
        st.owner = it->second.owner;
        st.permissions = it->second.permissions;
        return 0;
    }
    std::map<std::string, Entry> names_;
    // The path each handle was opened as, with the handle as index.
    std::vector<std::string> folders_;
};

// Owned by 0, writable by all and with the sticky bit set, as /tmp commonly is. A folder with
// 02775 is writable by its group but not sticky, and the cases expect the plainer "Link owned by
// another user" there.
const Entry kShared = folder(0, 01777);

TEST(FollowLinks, TableOfWalks) {
    // Close neighbours mark the borders of a rule. A file that links to itself is an end the walk
    // accepts, while two links that lead to each other are ELOOP. A missing last name is a place
    // to be made, while a missing folder on the way is ENOENT.
    const struct {
        const char* name;
        std::map<std::string, Entry> names;
        // Looked up in ".", so "A.BAT" here is "./A.BAT" in the table.
        const char* start;
        const char* result;  // or, after '!', the cause
    } cases[] = {
        {"no link", {{"./A.BAT", file()}}, "A.BAT", "./A.BAT"},
        {"relative link",
         {{"./A.BAT", link("sub/B.BAT")}, {"./sub", folder()}, {"./sub/B.BAT", file()}},
         "A.BAT",
         "./sub/B.BAT"},
        {"a link to a link, and back up",
         {{"./A.BAT", link("sub/L")},
          {"./sub", folder()},
          {"./sub/L", link("../B.BAT")},
          {"./sub/..", folder()},
          {"./sub/../B.BAT", file()}},
         "A.BAT",
         "./sub/../B.BAT"},
        {"absolute, through a folder that is a link",
         {{"./A.BAT", link("/d/B.BAT")},
          {"/", folder()},
          {"/d", link("/e")},
          {"/e", folder()},
          {"/e/B.BAT", file()}},
         "A.BAT",
         "/e/B.BAT"},
        {"a drive",
         {{"./A.BAT", link("C:/dos/B.BAT")}, {"C:/dos", folder()}, {"C:/dos/B.BAT", file()}},
         "A.BAT",
         "C:/dos/B.BAT"},
        {"a share",
         {{"./A.BAT", link("//server/share/B.BAT")}, {"//server/share/B.BAT", file()}},
         "A.BAT",
         "//server/share/B.BAT"},
        {"a file the system reports as a link to itself",
         {{"./A.BAT", link("C:/dos/A.BAT")},
          {"C:/dos", folder()},
          {"C:/dos/A.BAT", link("C:/dos/A.BAT")}},
         "A.BAT",
         "C:/dos/A.BAT"},
        {"another's link in a shared folder",
         {{"./A.BAT", link("/tmp/B.BAT")},
          {"/", folder(0)},
          {"/tmp", kShared},
          {"/tmp/B.BAT", link("/etc/X", kOther)}},
         "A.BAT",
         "!Link in a shared folder owned by another user"},
        {"another's link as a folder in a shared one, at a drive's root",
         {{"./A.BAT", link("C:/tmp/d/B.BAT")},
          {"C:/", folder(0)},
          {"C:/tmp", kShared},
          {"C:/tmp/d", link("C:/etc", kOther)}},
         "A.BAT",
         "!Link in a shared folder owned by another user"},
        {"another's link in a shared root",
         {{"./A.BAT", link("/B.BAT")}, {"/", kShared}, {"/B.BAT", link("/etc/X", kOther)}},
         "A.BAT",
         "!Link in a shared folder owned by another user"},
        {"the shared folder's owner's link",
         {{"./A.BAT", link("/tmp/B.BAT")},
          {"/tmp", kShared},
          {"/tmp/B.BAT", link("/C.BAT", 0)},
          {"/C.BAT", file()}},
         "A.BAT",
         "/C.BAT"},
        {"a loop", {{"./A.BAT", link("B.BAT")}, {"./B.BAT", link("A.BAT")}}, "A.BAT", "!ELOOP"},
        {"a link into no folder", {{"./A.BAT", link("sub/B.BAT")}}, "A.BAT", "!ENOENT"},
        {"a link to no file, in a folder",
         {{"./A.BAT", link("sub/B.BAT")}, {"./sub", folder()}},
         "A.BAT",
         "./sub/B.BAT (to be made)"},
        {"a link to no file, through another's link in a shared folder",
         {{"./A.BAT", link("/tmp/B.BAT")},
          {"/tmp", kShared},
          {"/tmp/B.BAT", link("/etc/NEW.BAT", kOther)},
          {"/etc", folder(0)}},
         "A.BAT",
         "!Link in a shared folder owned by another user"},
        {"another's link in the user's own folder",
         {{"./A.BAT", link("/etc/X", kOther)}, {"/etc", folder(0)}, {"/etc/X", file()}},
         "A.BAT",
         "!Link owned by another user"},
        {"another's link in a folder the user's link leads into",
         {{"./A.BAT", link("/home/o/B.BAT")},
          {"/home", folder(0)},
          {"/home/o", folder(kOther)},
          {"/home/o/B.BAT", link("/home/u/.profile", kOther)}},
         "A.BAT",
         "!Link owned by another user"},
        {"a group mate's link in a folder the group may write",
         {{"./A.BAT", link("/home/u/.profile", kOther)}, {".", folder(kUser, 02775)}},
         "A.BAT",
         "!Link owned by another user"},
        {"another's link as a folder on the way",
         {{"./A.BAT", link("d/B.BAT")},
          {"./d", link("/home/u", kOther)},
          {"/home", folder(0)},
          {"/home/u", folder()},
          {"/home/u/B.BAT", file()}},
         "A.BAT",
         "!Link owned by another user"},
        {"root's link",
         {{"./A.BAT", link("/etc/B.BAT", 0)}, {"/etc", folder(0)}, {"/etc/B.BAT", file()}},
         "A.BAT",
         "/etc/B.BAT"},
        {"a link whose text ends in a slash, to nothing",
         {{"./A.BAT", link("NEW/")}},
         "A.BAT",
         "./NEW (to be made) (a folder)"},
        {"a link whose text ends in a slash, to a folder",
         {{"./A.BAT", link("sub/")}, {"./sub", folder()}},
         "A.BAT",
         "./sub (a folder)"},
        {"a link whose text ends in a slash, to a file",
         {{"./A.BAT", link("B.BAT/")}, {"./B.BAT", file()}},
         "A.BAT",
         "!ENOTDIR"},
        {"a link whose text ends in a slash, through another link to a file",
         {{"./A.BAT", link("L/")}, {"./L", link("B.BAT")}, {"./B.BAT", file()}},
         "A.BAT",
         "!ENOTDIR"},
        {"a slash-ended link to a folder on the way is a folder as any",
         {{"./A.BAT", link("d/B.BAT")},
          {"./d", link("sub/")},
          {"./sub", folder()},
          {"./sub/B.BAT", file()}},
         "A.BAT",
         "./sub/B.BAT"},
        {"no file of the name", {}, "A.BAT", "./A.BAT (to be made)"},
        {"a link to a root", {{"./A.BAT", link("/")}}, "A.BAT", "!EISDIR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableOfNames sys(c.names);
        FileFailure why;
        // The report is given the address of why, which is read for the cause once the walk has
        // failed, so why has to be declared first.
        FirstCause report(sys, &why, FileFailure::Action::kWrite, "A.BAT");
        Handle start(sys, sys.open(kCurrentFolder, ".", OpenPurpose::kFolder, 0));
        auto place = follow_links(sys, std::move(start), c.start, report);
        std::string expected = c.result;
        // The text of an error differs between systems, so the table holds the error's name and
        // the text is put in here. Causes that are not errno names are compared as they stand.
        if (expected == "!ELOOP") expected = std::string("!") + std::strerror(ELOOP);
        if (expected == "!ENOENT") expected = std::string("!") + std::strerror(ENOENT);
        if (expected == "!EISDIR") expected = std::string("!") + std::strerror(EISDIR);
        if (expected == "!ENOTDIR") expected = std::string("!") + std::strerror(ENOTDIR);
        // The place is looked into only when there is one. With no status and names_folder set,
        // "./NEW" becomes "./NEW (to be made) (a folder)", the suffixes in the order the table
        // writes them.
        const std::string got = place
                                    ? sys.path_of(*place) + (place->status ? "" : " (to be made)") +
                                          (place->names_folder ? " (a folder)" : "")
                                    : "!" + why.cause;
        EXPECT_EQ(got, expected);
    }
}

// A chain of links is followed as far as the kernel follows one in a path,
// and one link more is a loop.
TEST(FollowLinks, ChainsAsLongAsTheKernelFollows) {
    // 40 and 41 are the two sides of the limit; the short chains show that the count does not go
    // wrong early.
    for (int length : {1, 2, 3, 8, 40, 41}) {
        SCOPED_TRACE(std::to_string(length) + " links");
        std::map<std::string, Entry> names;
        // For length 2 this makes L0 lead to L1 and L1 to L2. L2 is then added as the file, so
        // length counts the links and not the names.
        for (int i = 0; i < length; ++i) {
            names["./L" + std::to_string(i)] = link("L" + std::to_string(i + 1));
        }
        names["./L" + std::to_string(length)] = file();
        TableOfNames sys(names);
        FileFailure why;
        FirstCause report(sys, &why, FileFailure::Action::kWrite, "L0");
        Handle start(sys, sys.open(kCurrentFolder, ".", OpenPurpose::kFolder, 0));
        auto place = follow_links(sys, std::move(start), "L0", report);
        if (length <= 40) {
            // This has to stop the test on failure, as the next line looks into the place. The
            // lengths that follow are then not tried.
            ASSERT_TRUE(place) << why.cause;
            EXPECT_EQ(sys.path_of(*place), "./L" + std::to_string(length));
        } else {
            EXPECT_FALSE(place);
            EXPECT_EQ(why.cause, std::strerror(ELOOP));
        }
    }
}

}  // namespace
}  // namespace configqx
