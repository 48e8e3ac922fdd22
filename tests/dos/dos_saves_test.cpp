// Saves on fake DOS whose drive fails or lies: each INT 21h call of a save
// failing alone, writes reported done that were not, a full disk and a full
// root folder. The launcher file holds the old line or the new one, the
// outcome says which, and no file but the program's own is touched.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "dos/dos_sys_calls.h"
#include "dos/fake_machine.h"
#include "dos/launcher_on_dos.h"
#include "launcher/dos_names.h"

namespace configqx::dos {
namespace {

using testing::FakeMachine;
using testing::reload;
using testing::save;

const std::string kOld = "qx-terr a\r\n", kNew = "qx-terr b19epzd\r\n";
constexpr std::uint16_t kHidden = 0x02, kSystem = 0x04, kArchive = 0x20;

// What a drive holds beside the launcher file: the user's files, which a
// save leaves as they are (a DOS editor's backup of QXS.BAT among them).
void put_bystanders(FakeMachine& pc) {
    pc.files["QX-TERR.EXE"] = {"MZ" + std::string(600, 'x'), kArchive};
    pc.files["QXS.BA~"] = {"qx-terr 9\r\n", 0x01};
    pc.files["DATA.QXC"] = {"figures", kHidden};
}

// Every file the program did not make is as it was; what is new is the
// launcher file or one of the program's own names.
void expect_bystanders_kept(const FakeMachine& pc,
                            const std::map<std::string, FakeMachine::File>& before) {
    for (const auto& [name, file] : before) {
        if (name == "QXS.BAT") continue;
        auto now = pc.files.find(name);
        ASSERT_NE(now, pc.files.end()) << name << " is gone";
        EXPECT_EQ(now->second.bytes, file.bytes) << name;
        EXPECT_EQ(now->second.attributes, file.attributes) << name;
    }
    for (const auto& [name, file] : pc.files) {
        if (before.count(name) || name == "QXS.BAT") continue;
        EXPECT_EQ(name.substr(0, 3), "~CQ") << name << " is no file of the program's";
    }
}

// The launcher file's bytes, or nothing where it is missing.
std::optional<std::string> launcher(const FakeMachine& pc) {
    auto file = pc.files.find("QXS.BAT");
    if (file == pc.files.end()) return std::nullopt;
    return file->second.bytes;
}

struct Start {
    const char* what;
    std::optional<std::string> old_line;  // none: a new file
    std::uint16_t attributes;
    bool full_root = false;  // no new entry: the file is written in place
};
const Start kStarts[] = {
    {"a file replaced", kOld, 0},
    {"a hidden system file replaced", kOld, kHidden | kSystem},
    {"a new file", std::nullopt, 0},
    {"a file written in place", kOld, 0, true},
    {"a hidden file written in place", kOld, kHidden, true},
};

FakeMachine drive(const Start& start) {
    FakeMachine pc;
    put_bystanders(pc);
    if (start.old_line) pc.files["QXS.BAT"] = {*start.old_line, start.attributes};
    if (start.full_root) pc.root_entries = pc.files.size();
    return pc;
}

// Checks what a save that ended as `done` left, and what the next start
// finds: "Saved" only with the new line in place; else the old line (or,
// for a failure after the new line took the name, the new one).
void expect_old_or_new(FakeMachine& pc, const Start& start, bool done, const FileFailure& why,
                       const std::map<std::string, FakeMachine::File>& before) {
    expect_bystanders_kept(pc, before);
    // Before any next start: a failed rename puts the old file back at once.
    if (start.old_line) {
        const auto line = launcher(pc);
        EXPECT_TRUE(line == start.old_line || line == kNew) << line.value_or("(none)");
    }
    if (done) {
        EXPECT_EQ(launcher(pc), kNew);
        EXPECT_EQ(pc.files["QXS.BAT"].attributes, start.attributes | kArchive);
    } else {
        EXPECT_FALSE(why.cause.empty());
    }
    pc.fail_call.reset();
    pc.lie_on_write.reset();
    DosSysCalls next(pc);
    FileFailure again;
    const auto outcome = reload(next, "QXS", again);
    if (!start.old_line && outcome == ReloadOutcome::kMissing) {
        EXPECT_FALSE(done);
        return;
    }
    ASSERT_EQ(outcome, ReloadOutcome::kLoaded) << again.cause;
    const auto line = launcher(pc);
    if (!done) {
        EXPECT_TRUE(line == start.old_line || line == kNew) << line.value_or("(none)");
    }
    EXPECT_EQ(pc.files["QXS.BAT"].attributes & (kHidden | kSystem), start.attributes);
}

TEST(DosSaves, EveryCallOfASaveFailingAloneKeepsTheOldLineOrTheNewOneAndSaysWhich) {
    for (const auto& start : kStarts) {
        // The calls of a save that fails nowhere.
        int calls;
        {
            FakeMachine pc = drive(start);
            DosSysCalls sys(pc);
            FileFailure why;
            ASSERT_TRUE(save(sys, "QXS", kNew, why)) << start.what << ": " << why.cause;
            calls = pc.counted_calls;
            constexpr std::uint8_t kRename = 0x56;
            const auto renames = std::count(pc.dos_calls.begin(), pc.dos_calls.end(), kRename);
            EXPECT_EQ(renames, start.full_root ? 0 : start.old_line ? 2 : 1) << start.what;
        }
        ASSERT_GT(calls, 10) << start.what;
        int failed_saves = 0;
        for (int n = 0; n < calls; ++n) {
            SCOPED_TRACE(::testing::Message() << start.what << ", call " << n << " failing");
            FakeMachine pc = drive(start);
            const auto before = pc.files;
            pc.fail_call = n;
            DosSysCalls sys(pc);
            FileFailure why;
            const bool done = save(sys, "QXS", kNew, why);
            failed_saves += !done;
            expect_old_or_new(pc, start, done, why, before);
        }
        // Most calls of a save cannot fail without failing it.
        EXPECT_GT(failed_saves, calls / 2) << start.what;
    }
}

TEST(DosSaves, AWriteReportedDoneThatWasNotIsNeverSaved) {
    const FakeMachine::Lie lies[] = {FakeMachine::Lie::kStoresNothing,
                                     FakeMachine::Lie::kStoresPart,
                                     FakeMachine::Lie::kStoresElsewhere};
    for (const auto& start : kStarts) {
        for (const auto lie : lies) {
            for (int n = 0; n < 4; ++n) {
                SCOPED_TRACE(::testing::Message() << start.what << ", lie " << static_cast<int>(lie)
                                                  << " on write " << n);
                FakeMachine pc = drive(start);
                const auto before = pc.files;
                pc.lie = lie;
                pc.lie_on_write = n;
                DosSysCalls sys(pc);
                FileFailure why;
                const bool done = save(sys, "QXS", kNew, why);
                if (n == 0) {
                    // The first write is the new line's: the lie is seen.
                    EXPECT_FALSE(done);
                    EXPECT_EQ(launcher(pc), start.old_line);
                }
                expect_old_or_new(pc, start, done, why, before);
            }
        }
    }
}

// A disk without a free cluster: the old file's cluster takes the line in
// place; a new file, or an empty old one (which has no cluster), is DISK
// ERROR in DOS's words, and nothing is written over another file's place.
TEST(DosSaves, AFullDiskTakesTheLineInPlaceOrIsADiskError) {
    struct Case {
        const char* what;
        std::optional<std::string> old_line;
        bool space_unknown;  // the drive cannot say: DOS's short write tells
        bool saved;
    };
    const Case cases[] = {
        {"an old line", kOld, false, true},
        {"an old line, the room unknown", kOld, true, true},
        {"an empty old file", std::string(), false, false},
        {"an empty old file, the room unknown", std::string(), true, false},
        {"a new file", std::nullopt, false, false},
        {"a new file, the room unknown", std::nullopt, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMachine pc;
        put_bystanders(pc);
        if (c.old_line) pc.files["QXS.BAT"] = {*c.old_line, 0};
        const auto before = pc.files;
        pc.free_clusters = 0;
        pc.space_unknown = c.space_unknown;
        DosSysCalls sys(pc);
        FileFailure why;
        EXPECT_EQ(save(sys, "QXS", kNew, why), c.saved) << why.cause;
        if (c.saved) {
            EXPECT_EQ(launcher(pc), kNew);
        } else {
            EXPECT_EQ(why.cause, "Insufficient disk space");
            EXPECT_EQ(launcher(pc), c.old_line);
        }
        EXPECT_EQ(*pc.free_clusters, 0u);
        // Where the drive tells, no new entry is even tried.
        constexpr std::uint8_t kCreateNew = 0x5B;
        const auto creates = std::count(pc.dos_calls.begin(), pc.dos_calls.end(), kCreateNew);
        EXPECT_EQ(creates == 0, !c.space_unknown);
        expect_bystanders_kept(pc, before);
        for (const auto& [name, file] : pc.files) EXPECT_NE(name.substr(0, 3), "~CQ") << name;
    }
}

// A root folder whose every entry is taken: DOS names the failure of a new
// file as it likes (DOSBox "File not found", said as what it means, MS-DOS
// "Access denied").
TEST(DosSaves, AFullRootFolderTakesTheLineInPlaceOrIsADiskError) {
    for (std::uint16_t code : {0x02, 0x05}) {
        for (bool exists : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "code " << code << ", file there " << exists);
            FakeMachine pc;
            put_bystanders(pc);
            if (exists) pc.files["QXS.BAT"] = {kOld + "REM and more\r\n", kHidden};
            const auto before = pc.files;
            pc.root_entries = pc.files.size();
            pc.full_folder_code = code;
            DosSysCalls sys(pc);
            FileFailure why;
            EXPECT_EQ(save(sys, "QXS", kNew, why), exists) << why.cause;
            EXPECT_EQ(launcher(pc), exists ? std::optional(kNew) : std::nullopt);
            if (exists) {
                EXPECT_EQ(pc.files["QXS.BAT"].attributes, kHidden | kArchive);
            } else {
                EXPECT_EQ(why.cause,
                          code == 0x02 ? "Cannot make directory entry" : "Access denied");
            }
            EXPECT_EQ(pc.files.size(), before.size());
            expect_bystanders_kept(pc, before);
        }
    }
}

// DOSBox calls a second host file of the name (qxs.bat beside QXS.BAT)
// QXS~1.BAT; once the file is renamed away, that one takes its name, so
// that the old file could not get it back. The line goes in place.
TEST(DosSaves, ASecondHostFileOfTheNameTakesTheLineInPlace) {
    for (const char* key : {"QXS", "QXSLONG8"}) {
        SCOPED_TRACE(key);
        const std::string name = std::string(key) + ".BAT";
        const std::string second = std::string(key).substr(0, 6) + "~1.BAT";
        FakeMachine pc;
        pc.files[name] = {kOld, 0};
        pc.files[second] = {"qx-terr e\r\n", 0};
        DosSysCalls sys(pc);
        FileFailure why;
        ASSERT_TRUE(save(sys, key, kNew, why)) << why.cause;
        EXPECT_EQ(pc.files[name].bytes, kNew);
        EXPECT_EQ(pc.files[second].bytes, "qx-terr e\r\n");
        EXPECT_EQ(pc.files.size(), 2u);
        EXPECT_EQ(std::count(pc.dos_calls.begin(), pc.dos_calls.end(), 0x56), 0);
    }
}

TEST(DosSaves, KeepTheHiddenAndSystemAttributesAndSetTheArchiveBit) {
    for (std::uint16_t attributes : {0x00, 0x02, 0x04, 0x06, 0x22, 0x26}) {
        SCOPED_TRACE(attributes);
        FakeMachine pc;
        pc.files["QXS.BAT"] = {kOld, attributes};
        DosSysCalls sys(pc);
        FileFailure why;
        ASSERT_TRUE(save(sys, "QXS", kNew, why)) << why.cause;
        EXPECT_EQ(launcher(pc), kNew);
        EXPECT_EQ(pc.files["QXS.BAT"].attributes, (attributes & 0x06) | kArchive);
        EXPECT_EQ(pc.files.size(), 1u);
    }
    FakeMachine pc;
    DosSysCalls sys(pc);
    FileFailure why;
    ASSERT_TRUE(save(sys, "QXS", kNew, why)) << why.cause;
    EXPECT_EQ(pc.files["QXS.BAT"].attributes, kArchive);
}

}  // namespace
}  // namespace configqx::dos
