#include "dos/dos_sys_calls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "dos/dos_errors.h"
#include "dos/fake_machine.h"
#include "dos/launcher_on_dos.h"
#include "launcher/dos_names.h"
#include "launcher/launcher_file.h"
#include "launcher/launcher_format.h"
#include "launcher/save_ways.h"
#include "options/launch_config.h"

namespace configqx::dos {
namespace {

using testing::FakeMachine;
using testing::reload;
using testing::save;

TEST(DosNames, EveryDeviceNameInAnyCaseAndWithAnyExtension) {
    for (const char* name : {"CON", "nul", "PRN.BAT", "aux.txt", "COM1.BAT", "com4", "LPT1.BAT",
                             "lpt3.x", "CLOCK$", "clock$.bat", "C:\\DOS\\NUL.BAT"}) {
        EXPECT_TRUE(is_device_name(name)) << name;
    }
    for (const char* name : {"QXS.BAT", "CONFIG.BAT", "COM5.BAT", "LPT4.BAT", "NULL.BAT", "CO.BAT",
                             "LPT.BAT", "XCON.BAT"}) {
        EXPECT_FALSE(is_device_name(name)) << name;
    }
}

TEST(DosFiles, ADeviceNameIsADiskErrorAndNothingIsReadOrWrittenOnIt) {
    for (const char* key : {"LPT1", "CON", "NUL", "COM2", "EMMXXXX0"}) {
        FakeMachine pc;
        DosSysCalls sys(pc);
        FileFailure why;
        EXPECT_EQ(reload(sys, key, why), ReloadOutcome::kFailed) << key;
        LaunchConfig config;
        config.key_name = key;
        EXPECT_FALSE(save_launcher(config, sys, &why)) << key;
        EXPECT_TRUE(pc.device_transfers.empty()) << key;
        // The names DOS itself knows are never even opened; one an installed
        // driver took is opened only to ask AX=4400h what it is.
        for (const auto& opened : pc.device_opens) EXPECT_EQ(opened.substr(0, 9), "EMMXXXX0.");
    }
}

TEST(DosFiles, TheReadOnlyAttributeADirectoryAndAnEmptyFileAreDiskErrors) {
    FakeMachine pc;
    DosSysCalls sys(pc);
    pc.files["RO.BAT"] = {"qx-terr a\r\n", 0x01};
    pc.files["DIR.BAT"] = {"", 0x10};
    pc.files["EMPTY.BAT"] = {"", 0};
    FileFailure why;
    EXPECT_EQ(reload(sys, "RO", why), ReloadOutcome::kLoaded);  // read-only is readable
    LaunchConfig config;
    config.key_name = "RO";
    EXPECT_FALSE(save_launcher(config, sys, &why));
    EXPECT_EQ(why.cause, "Read-only file");
    EXPECT_EQ(pc.files["RO.BAT"].bytes, "qx-terr a\r\n");
    EXPECT_EQ(reload(sys, "DIR", why), ReloadOutcome::kFailed);
    EXPECT_EQ(reload(sys, "EMPTY", why), ReloadOutcome::kFailed);
    EXPECT_EQ(why.cause, "No line to read");
}

TEST(DosFiles, ACriticalErrorAnsweredWithFailIsADiskErrorInDosWords) {
    const std::pair<int, const char*> cases[] = {{0x00, "Write protect error"},
                                                 {0x02, "Not ready"},
                                                 {0x0B, "Read fault"},
                                                 {0x0A, "Write fault"},
                                                 {0x08, "Sector not found"}};
    for (const auto& [code, words] : cases) {
        FakeMachine pc;
        DosSysCalls sys(pc);
        pc.files["QXS.BAT"] = {"qx-terr a\r\n", 0};
        pc.critical_on_next = code;
        FileFailure why;
        EXPECT_EQ(reload(sys, "QXS", why), ReloadOutcome::kFailed) << words;
        EXPECT_EQ(why.cause, words);  // the words of the line after the screen
    }
}

TEST(DosFiles, DosErrorsKeepTheirMeaningForTheSaveAndTheirWords) {
    FakeMachine pc;
    DosSysCalls sys(pc);
    EXPECT_EQ(sys.open(kCurrentFolder, "NONE.BAT", OpenPurpose::kRead, 0), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_STREQ(describe_errno(errno), "File not found");
    pc.files["QXS.BAT"] = {"x", 0};
    EXPECT_EQ(sys.open(kCurrentFolder, "QXS.BAT", OpenPurpose::kCreateNew, 0), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_STREQ(describe_errno(errno), "File exists");
    EXPECT_EQ(sys.rename(kCurrentFolder, "QXS.BAT", "QXS.BAT"), -1);  // DOS renames over nothing
    EXPECT_EQ(errno, EACCES);
}

TEST(DosFiles, AFolderIsListedForTheTemporaryFilesAloneHoweverManyFilesItHolds) {
    FakeMachine pc;
    for (int i = 0; i < 3000; ++i) pc.files["DATA" + std::to_string(i) + ".QXC"] = {"x", 0};
    pc.files["~CQ12AB3.TMP"] = {"qx-terr\r\n", 0};
    pc.files["~CQ1.TMP"] = {"", 0};
    DosSysCalls sys(pc);
    auto names = sys.list_directory(kCurrentFolder);
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, std::vector<std::string>{"~CQ12AB3.TMP"});
}

TEST(DosFiles, TheLineIsCommittedWithAH68hOrWithADuplicateBeforeDos33) {
    for (bool old_dos : {false, true}) {
        FakeMachine pc;
        pc.old_dos = old_dos;
        DosSysCalls sys(pc);
        FileFailure why;
        ASSERT_TRUE(save(sys, "QXS", "qx-terr e\r\n", why)) << why.cause;
        EXPECT_EQ(pc.files["QXS.BAT"].bytes, "qx-terr e\r\n");
        EXPECT_EQ(pc.commits, old_dos ? 0 : 1);
        EXPECT_EQ(pc.duplicate_closes, old_dos ? 1 : 0);
        EXPECT_EQ(pc.disk_resets, 1);  // the folder's sync: every buffer to disk
    }
}

// The save's steps with a power cut after each DOS call: the next start
// (finish_interrupted_replace, then the reload) finds the old line or the
// new one complete, never a mix and never nothing where a line was.
TEST(DosFiles, APowerCutAtAnyStepOfTheSaveLeavesTheOldLineOrTheNewOne) {
    const std::string old_line = "qx-terr a\r\n", new_line = "qx-terr b19epzd\r\n";
    bool saw_old = false, saw_new = false, saw_backup_only = false;
    for (int calls = 0;; ++calls) {
        FakeMachine pc;
        pc.files["QXS.BAT"] = {old_line, 0};
        pc.calls_before_cut = calls;
        bool done;
        {
            DosSysCalls sys(pc);
            FileFailure why;
            done = save(sys, "QXS", new_line, why);
        }
        if (!pc.files.count("QXS.BAT") && pc.files.count("~CQQXS.~~~")) saw_backup_only = true;
        pc.calls_before_cut.reset();  // the next start
        DosSysCalls sys(pc);
        FileFailure why;
        ASSERT_EQ(reload(sys, "QXS", why), ReloadOutcome::kLoaded) << calls << " " << why.cause;
        const std::string& line = pc.files["QXS.BAT"].bytes;
        ASSERT_TRUE(line == old_line || line == new_line) << calls << ": " << line;
        saw_old |= line == old_line;
        saw_new |= line == new_line;
        if (done) break;
        ASSERT_LT(calls, 200);
    }
    EXPECT_TRUE(saw_old);
    EXPECT_TRUE(saw_new);
    EXPECT_TRUE(saw_backup_only);  // a cut between the two renames was among them
}

// DOS may write its buffers of a folder in any order: each rename of a save
// is on disk (a disk reset) before the next step, so that no cut leaves
// the line under neither name.
TEST(DosFiles, EachRenameOfASaveReachesTheDiskBeforeTheNextStep) {
    FakeMachine pc;
    pc.files["QXS.BAT"] = {"qx-terr a\r\n", 0};
    DosSysCalls sys(pc);
    FileFailure why;
    ASSERT_TRUE(save(sys, "QXS", "qx-terr e\r\n", why)) << why.cause;
    constexpr std::uint8_t kRename = 0x56, kDelete = 0x41, kDiskReset = 0x0D;
    std::string steps;  // R, D and S for the renames, deletes and disk resets
    for (std::uint8_t ah : pc.dos_calls) {
        if (ah == kRename) steps += 'R';
        if (ah == kDelete) steps += 'D';
        if (ah == kDiskReset) steps += 'S';
    }
    // The old file to its backup, the new one into place, the backup gone.
    const auto last_rename = steps.rfind('R');
    ASSERT_NE(last_rename, std::string::npos) << steps;
    EXPECT_EQ(steps.substr(steps.rfind('R', last_rename - 1)), "RSRSDS") << steps;
}

TEST(DosFiles, AStaleBackupIsRemovedByTheNextSaveAndNeverReadOverTheFile) {
    FakeMachine pc;
    pc.files["QXS.BAT"] = {"qx-terr e\r\n", 0};
    pc.files["~CQQXS.~~~"] = {"qx-terr a\r\n", 0};
    DosSysCalls sys(pc);
    FileFailure why;
    ASSERT_EQ(reload(sys, "QXS", why), ReloadOutcome::kLoaded);
    EXPECT_EQ(pc.files["QXS.BAT"].bytes, "qx-terr e\r\n");
    ASSERT_TRUE(save(sys, "QXS", "qx-terr 9\r\n", why));
    EXPECT_EQ(pc.files.size(), 1u);
    EXPECT_EQ(pc.files["QXS.BAT"].bytes, "qx-terr 9\r\n");
}

// The backup spells its launcher file's whole key name, so that a lone one
// is known for the backup of that file and of no other.
TEST(DosBackupNames, SpellTheKeyNameInTheProgramsOwnNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"QXS.BAT", "~CQQXS.~~~"},
        {"A.BAT", "~CQA.~~~"},
        {"ABCDE.BAT", "~CQABCDE.~~~"},
        {"ABCDEF.BAT", "~CQABCDE.F~~"},
        {"ABCDEFGH.BAT", "~CQABCDE.FGH"},
        {"--9-Z.BAT", "~CQ--9-Z.~~~"},
        // Else the name of a temporary file, which a later save removes.
        {"ABCDETMP.BAT", "~CQABCDE.TM$"},
        {"ABCDETMQ.BAT", "~CQABCDE.TMQ"},
    };
    for (const auto& [launcher, backup] : cases) {
        EXPECT_EQ(backup_name(launcher), backup) << launcher;
        EXPECT_FALSE(is_temp_name(backup_name(launcher))) << launcher;
    }
}

TEST(DosBackupNames, AreValidShortNamesAndNoTwoLauncherFilesShareOne) {
    // Every key name of up to 3 characters and a spread of longer ones.
    const std::string characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";
    std::vector<std::string> keys;
    for (char a : characters) {
        keys.push_back(std::string(1, a));
        for (char b : characters) {
            keys.push_back({a, b});
            for (char c : characters) keys.push_back({a, b, c});
        }
    }
    for (const char* longer : {"QXS12345", "QXS1234", "QXS123", "QXS12", "QXS1", "ABCDETMP",
                               "ABCDETM", "ABCDETM-", "--------", "Z-Z-Z-Z-"}) {
        keys.push_back(longer);
    }
    std::map<std::string, std::string> owner;
    for (const auto& key : keys) {
        const std::string backup = backup_name(key + ".BAT");
        const auto dot = backup.find('.');
        ASSERT_NE(dot, std::string::npos) << key;
        EXPECT_LE(dot, 8u) << backup;
        EXPECT_EQ(backup.size() - dot - 1, 3u) << backup;
        EXPECT_EQ(backup.substr(0, 3), "~CQ") << backup;
        EXPECT_FALSE(is_temp_name(backup)) << backup;
        const auto [it, fresh] = owner.emplace(backup, key);
        EXPECT_TRUE(fresh) << backup << " is the backup of " << it->second << " and " << key;
    }
}

// A QXS.BA~ is what a DOS editor leaves of QXS.BAT: the user's own file,
// which neither the start nor Quit nor a save touches, whatever its
// attributes and whether QXS.BAT is beside it or not.
TEST(DosFiles, TheUsersOwnBackupIsNeverTouched) {
    const std::string users = "qx-terr 9\r\nREM the user's\r\n";
    for (std::uint16_t attributes : {0x00, 0x01, 0x02, 0x03, 0x06}) {
        for (bool beside : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << "attributes " << attributes << " beside " << beside);
            FakeMachine pc;
            pc.files["QXS.BA~"] = {users, attributes};
            if (beside) pc.files["QXS.BAT"] = {"qx-terr a\r\n", 0};
            DosSysCalls sys(pc);
            FileFailure why;
            // The start, then Quit.
            EXPECT_EQ(reload(sys, "QXS", why),
                      beside ? ReloadOutcome::kLoaded : ReloadOutcome::kMissing);
            EXPECT_EQ(pc.files.count("QXS.BAT"), beside ? 1u : 0u);
            // A save.
            ASSERT_TRUE(save(sys, "QXS", "qx-terr e\r\n", why)) << why.cause;
            EXPECT_EQ(pc.files["QXS.BAT"].bytes, "qx-terr e\r\n");
            EXPECT_EQ(pc.files["QXS.BA~"].bytes, users);
            EXPECT_EQ(pc.files["QXS.BA~"].attributes, attributes);
            EXPECT_EQ(pc.files.size(), 2u);
        }
    }
}

// A lone backup of another launcher file, or a file in the program's names
// that is no backup, is not given any launcher file's name.
TEST(DosFiles, OnlyTheBackupOfThisVeryFileGetsItsNameBack) {
    FakeMachine pc;
    pc.files["~CQQX.~~~"] = {"qx-terr a\r\n", 0};     // QX.BAT's
    pc.files["~CQQXS.S~~"] = {"qx-terr b\r\n", 0};    // QXSS.BAT's
    pc.files["~CQQXS12.TMP"] = {"qx-terr e\r\n", 0};  // a temporary file
    pc.files["~CQQXS.~~~"] = {"", 0x10};              // a folder
    const auto before = pc.files;
    DosSysCalls sys(pc);
    FileFailure why;
    EXPECT_EQ(reload(sys, "QXS", why), ReloadOutcome::kMissing);
    EXPECT_EQ(pc.files.size(), before.size());
    for (const auto& [name, file] : before) EXPECT_EQ(pc.files[name].bytes, file.bytes) << name;
    // Its own backup, alone, is given the name back, once.
    pc.files.erase("~CQQXS.~~~");
    pc.files["~CQQXS.~~~"] = {"qx-terr 9\r\n", 0};
    EXPECT_EQ(reload(sys, "QXS", why), ReloadOutcome::kLoaded);
    EXPECT_EQ(pc.files.count("~CQQXS.~~~"), 0u);
    EXPECT_EQ(pc.files["QXS.BAT"].bytes, "qx-terr 9\r\n");
}

}  // namespace
}  // namespace configqx::dos
