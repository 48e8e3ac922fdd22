// The launcher file on the Windows file calls, on real files (under Wine in
// CI, where the read-only attribute holds even for root since the program
// checks it itself).
#include "windows/windows_sys_calls.h"

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "launcher/launcher_file.h"
#include "support/temp_dir.h"
#include "windows/device_names.h"
#include "windows/windows_errors.h"
#include "windows/windows_paths.h"

namespace configqx {
namespace {

using testing::TempDirectory;

LaunchConfig storage_a_with_ega() {
    LaunchConfig config;
    config.file_store = "a";
    config.screen_mode = "e";
    return config;
}

// Holds a file open the way an editor may: nobody else may open it.
class HeldOpen {
  public:
    explicit HeldOpen(const std::filesystem::path& path)
        : handle_(CreateFileW(path.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldOpen() {
        if (valid()) CloseHandle(handle_);
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE handle_;
};

TEST(WindowsSysCalls, SaveWritesTheLineAndLeavesNoTemporaryFile) {
    TempDirectory dir;
    WindowsSysCalls sys;
    ASSERT_TRUE(save_launcher(storage_a_with_ega(), sys));
    EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr ae\r\n");
    dir.write("QXS.BAT", "qx-terr b19epzd\r\nREM more\r\n");
    ASSERT_TRUE(save_launcher(storage_a_with_ega(), sys));
    EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr ae\r\n");
    EXPECT_EQ(dir.listing(), "QXS.BAT");

    LaunchConfig read_back;
    EXPECT_EQ(reload_launcher(read_back, sys), ReloadOutcome::kLoaded);
    EXPECT_EQ(read_back, storage_a_with_ega());
}

TEST(WindowsSysCalls, AMissingFileIsNoFailure) {
    TempDirectory dir;
    WindowsSysCalls sys;
    LaunchConfig config = storage_a_with_ega();
    EXPECT_EQ(reload_launcher(config, sys), ReloadOutcome::kMissing);
    EXPECT_EQ(config, storage_a_with_ega());
}

TEST(WindowsSysCalls, TheReadOnlyAttributeIsADiskErrorAndTheFileStays) {
    TempDirectory dir;
    dir.write("QXS.BAT", "qx-terr b\r\n");
    const std::wstring path = (dir.path() / "QXS.BAT").wstring();
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    WindowsSysCalls sys;
    FileFailure why;
    EXPECT_FALSE(save_launcher(storage_a_with_ega(), sys, &why));
    EXPECT_FALSE(why.cause.empty());
    EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr b\r\n");
    EXPECT_EQ(dir.listing(), "QXS.BAT");
    EXPECT_NE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    // Reading it is fine.
    LaunchConfig config;
    EXPECT_EQ(reload_launcher(config, sys), ReloadOutcome::kLoaded);
    EXPECT_EQ(config.file_store, "b");
}

TEST(WindowsSysCalls, NamesInAnyCaseAreTheSameFileAndKeepTheirSpelling) {
    TempDirectory dir;
    dir.write("qxs.bat", "qx-terr 9\r\n");
    WindowsSysCalls sys;
    LaunchConfig config;
    EXPECT_EQ(reload_launcher(config, sys), ReloadOutcome::kLoaded);
    EXPECT_EQ(config.graphics_printer, "9");
    ASSERT_TRUE(save_launcher(storage_a_with_ega(), sys));
    EXPECT_EQ(dir.listing(), "qxs.bat");
    EXPECT_EQ(dir.read("qxs.bat"), "qx-terr ae\r\n");
}

TEST(WindowsSysCalls, AFileHeldOpenElsewhereIsADiskErrorAtOnce) {
    TempDirectory dir;
    dir.write("QXS.BAT", "qx-terr b\r\n");
    HeldOpen editor(dir.path() / "QXS.BAT");
    ASSERT_TRUE(editor.valid());
    WindowsSysCalls sys;
    LaunchConfig config;
    FileFailure why;
    EXPECT_EQ(reload_launcher(config, sys, &why), ReloadOutcome::kFailed);
    EXPECT_EQ(why.cause, "The file is in use by another program");
    why = {};
    EXPECT_FALSE(save_launcher(storage_a_with_ega(), sys, &why));
    EXPECT_EQ(why.cause, "The file is in use by another program");
    EXPECT_EQ(dir.listing(), "QXS.BAT");
}

TEST(WindowsSysCalls, AFolderOfTheNameIsNoLauncherFile) {
    TempDirectory dir;
    std::filesystem::create_directory(dir.path() / "QXS.BAT");
    WindowsSysCalls sys;
    LaunchConfig config;
    FileFailure why;
    EXPECT_EQ(reload_launcher(config, sys, &why), ReloadOutcome::kFailed);
    EXPECT_EQ(why.cause, "It is a folder");
    why = {};
    EXPECT_FALSE(save_launcher(storage_a_with_ega(), sys, &why));
    EXPECT_EQ(why.cause, "It is a folder");
    EXPECT_EQ(dir.listing(), "QXS.BAT");
}

TEST(WindowsSysCalls, AFileOfTwoNamesIsWrittenInPlaceSoBothShowTheNewLine) {
    TempDirectory dir;
    dir.write("QXS.BAT", "qx-terr b19epzd\r\nREM a longer old file\r\n");
    ASSERT_TRUE(CreateHardLinkW((dir.path() / "OTHER.BAT").wstring().c_str(),
                                (dir.path() / "QXS.BAT").wstring().c_str(), nullptr));
    WindowsSysCalls sys;
    ASSERT_TRUE(save_launcher(storage_a_with_ega(), sys));
    EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr ae\r\n");
    EXPECT_EQ(dir.read("OTHER.BAT"), "qx-terr ae\r\n");
    EXPECT_EQ(dir.listing(), "OTHER.BAT QXS.BAT");
}

// The age of a temporary file comes from the file times, against the time
// of the save's own new file: the file of a save going on right now stays.
TEST(WindowsSysCalls, OnlyTemporaryFilesOlderThanFiveMinutesAreRemoved) {
    TempDirectory dir;
    dir.write("~CQOLD01.TMP", "");
    dir.write("~CQNEW01.TMP", "");
    {
        HANDLE old = CreateFileW((dir.path() / "~CQOLD01.TMP").wstring().c_str(),
                                 FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(old, INVALID_HANDLE_VALUE);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER ticks{{now.dwLowDateTime, now.dwHighDateTime}};
        ticks.QuadPart -= 10ULL * 60 * 10000000;  // ten minutes, in 100 ns
        const FILETIME ten_minutes_ago{ticks.LowPart, ticks.HighPart};
        EXPECT_TRUE(SetFileTime(old, nullptr, nullptr, &ten_minutes_ago));
        CloseHandle(old);
    }
    WindowsSysCalls sys;
    ASSERT_TRUE(save_launcher(storage_a_with_ega(), sys));
    EXPECT_EQ(dir.listing(), "QXS.BAT ~CQNEW01.TMP");
}

TEST(WindowsSysCalls, HandlesAreCheckedAndReused) {
    TempDirectory dir;
    dir.write("A.BAT", "x");
    WindowsSysCalls sys;
    const int first = sys.open(kCurrentFolder, "A.BAT", OpenPurpose::kRead, 0);
    ASSERT_GE(first, 0);
    FileStatus st;
    ASSERT_EQ(sys.status(first, st), 0);
    EXPECT_EQ(st.kind, FileKind::kRegular);
    EXPECT_EQ(st.size, 1u);
    EXPECT_EQ(st.permissions, 0666u);
    EXPECT_EQ(sys.close(first), 0);
    char byte;
    EXPECT_EQ(sys.read(first, &byte, 1), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(sys.open(kCurrentFolder, "B.BAT", OpenPurpose::kRead, 0), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(sys.open(kCurrentFolder, "A.BAT", OpenPurpose::kCreateNew, 0666), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(sys.open(kCurrentFolder, "A.BAT", OpenPurpose::kRead, 0), first);
}

TEST(WindowsSysCalls, TheFolderIsListedAndItsSyncIsNoFailure) {
    TempDirectory dir;
    dir.write("A.BAT", "");
    dir.write("b.tmp", "");
    WindowsSysCalls sys;
    auto names = sys.list_directory(kCurrentFolder);
    ASSERT_TRUE(names);
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{"A.BAT", "b.tmp"}));
    const int folder = sys.open(kCurrentFolder, ".", OpenPurpose::kFolderToSync, 0);
    ASSERT_GE(folder, 0);
    EXPECT_EQ(sys.sync(folder), -1);
    EXPECT_EQ(errno, EINVAL);  // which the save takes as "cannot sync a folder"
    FileStatus st;
    EXPECT_EQ(sys.path_status(kCurrentFolder, ".", st), 0);
    EXPECT_EQ(st.kind, FileKind::kDirectory);
    auto real = sys.read_link(kCurrentFolder, "A.BAT");
    ASSERT_TRUE(real);
    EXPECT_EQ(real->substr(real->size() - 6), "/A.BAT");
}

// Names cross the file calls as UTF-8 and the system's calls as UTF-16:
// a folder named with letters beyond ASCII, one outside the 16-bit range
// among them, is saved in and named back as it is spelt.
TEST(WindowsSysCalls, AFolderNamedBeyondAsciiIsSavedInAndNamedAsItIsSpelt) {
    TempDirectory dir;
    const std::filesystem::path folder = dir.path() / L"Caf\u00e9 \u00dcber \u0416\U0001F600";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    std::filesystem::current_path(folder);
    WindowsSysCalls sys;
    ASSERT_TRUE(save_launcher(storage_a_with_ega(), sys));
    ASSERT_TRUE(save_launcher(storage_a_with_ega(), sys));  // a replace
    auto real = sys.read_link(kCurrentFolder, "QXS.BAT");
    ASSERT_TRUE(real);
    const std::string spelt =
        "/Caf\xc3\xa9 \xc3\x9c"
        "ber \xd0\x96\xf0\x9f\x98\x80/QXS.BAT";
    ASSERT_GT(real->size(), spelt.size());
    EXPECT_EQ(real->substr(real->size() - spelt.size()), spelt);
    FileStatus st;
    // The Windows calls keep paths, so a whole path is a name there too.
    ASSERT_EQ(sys.path_status(kCurrentFolder, *real, st), 0);
    EXPECT_EQ(st.kind, FileKind::kRegular);
    const int listed =
        sys.open(kCurrentFolder, real->substr(0, real->rfind('/')), OpenPurpose::kFolder, 0);
    ASSERT_GE(listed, 0);
    auto names = sys.list_directory(listed);
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, std::vector<std::string>{"QXS.BAT"});
}

// A folder deeper than MAX_PATH: the files in it go to the system as
// "\\?\" names, and a save and a reload there work as anywhere.
TEST(WindowsSysCalls, AFolderDeeperThanMaxPathIsSavedInByItsLongName) {
    TempDirectory dir;
    std::wstring deep = L"\\\\?\\" + dir.path().wstring();
    while (deep.size() < 2 * MAX_PATH) {
        deep += L"\\folder-of-dos-files";
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr)) << GetLastError();
    }
    ASSERT_TRUE(SetCurrentDirectoryW(deep.c_str())) << GetLastError();
    const std::wstring plain = deep.substr(4);  // without "\\?\"

    EXPECT_EQ(system_path("QXS.BAT"), deep + L"\\QXS.BAT");
    EXPECT_EQ(system_path("sub/./x/../QXS.BAT"), deep + L"\\sub\\QXS.BAT");
    EXPECT_EQ(system_path(utf8_of(plain) + "/QXS.BAT"), deep + L"\\QXS.BAT");
    EXPECT_EQ(system_path("\\\\?\\C:\\A.BAT"), L"\\\\?\\C:\\A.BAT");  // already one
    EXPECT_EQ(system_path("C:/A.BAT"), L"C:/A.BAT");  // short names stay as they are
    const std::string share = "//server/share/" + std::string(MAX_PATH, 'x');
    EXPECT_EQ(system_path(share), L"\\\\?\\UNC\\server\\share\\" + std::wstring(MAX_PATH, L'x'));

    WindowsSysCalls sys;
    ASSERT_TRUE(save_launcher(storage_a_with_ega(), sys));
    ASSERT_TRUE(save_launcher(storage_a_with_ega(), sys));  // a replace
    LaunchConfig read_back;
    EXPECT_EQ(reload_launcher(read_back, sys), ReloadOutcome::kLoaded);
    EXPECT_EQ(read_back, storage_a_with_ega());
    const int here = sys.open(kCurrentFolder, ".", OpenPurpose::kFolder, 0);
    ASSERT_GE(here, 0);
    auto names = sys.list_directory(here);
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, std::vector<std::string>{"QXS.BAT"});
    SetCurrentDirectoryW(dir.path().wstring().c_str());
}

// The causes a save meets most, in the words of Windows. A write-protected
// volume and a drive not ready cannot be had under Wine (it reports a
// read-only mount as access denied), so these words are checked on the
// errors themselves; the file held open above is the real thing.
TEST(WindowsErrors, UsualCausesInWindowsWordsTheRestInTheSystemsOwn) {
    struct Case {
        DWORD error;
        int posix;
        const char* words;  // nullptr: the system's message
    };
    const Case cases[] = {
        {ERROR_SHARING_VIOLATION, EBUSY, "The file is in use by another program"},
        {ERROR_LOCK_VIOLATION, EBUSY, "Part of the file is locked by another program"},
        {ERROR_WRITE_PROTECT, EROFS, "The volume is write-protected"},
        {ERROR_DISK_FULL, ENOSPC, "The disk is full"},
        {ERROR_NOT_READY, EIO, "The drive is not ready"},
        {ERROR_ACCESS_DENIED, EACCES, nullptr},
        {ERROR_FILE_NOT_FOUND, ENOENT, nullptr},
        {ERROR_CRC, EIO, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(errno_of(c.error), c.posix);
        const std::string words = windows_words(c.error);
        if (c.words != nullptr) {
            EXPECT_EQ(words, c.words);
        } else {
            // One line, no full stop, and not the C library's words.
            EXPECT_FALSE(words.empty());
            EXPECT_EQ(words.find_first_of("\r\n"), std::string::npos);
            EXPECT_NE(words.back(), '.');
            EXPECT_NE(words, std::strerror(c.posix));
        }
    }
    EXPECT_EQ(windows_words(windows_error_of(EISDIR)), "It is a folder");
    EXPECT_EQ(windows_words(windows_error_of(EBUSY)), "The file is in use by another program");
}

// The words of a failure are those of the system's error that caused it,
// also where two errors share one errno name; a failure found by the save
// code itself is named in Windows words too.
TEST(WindowsSysCalls, TheWordsOfAFailureAreThoseOfItsOwnError) {
    TempDirectory dir;
    WindowsSysCalls sys;
    EXPECT_EQ(sys.open(kCurrentFolder, "NONE.BAT", OpenPurpose::kRead, 0), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(sys.failure_words(ENOENT), windows_words(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(sys.open(kCurrentFolder, "NO-FOLDER/NONE.BAT", OpenPurpose::kRead, 0), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(sys.failure_words(ENOENT), windows_words(ERROR_PATH_NOT_FOUND));
    EXPECT_NE(windows_words(ERROR_PATH_NOT_FOUND), windows_words(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(sys.failure_words(ELOOP), windows_words(ERROR_CANT_RESOLVE_FILENAME));
    EXPECT_EQ(sys.sync(12345), -1);
    EXPECT_EQ(sys.failure_words(EBADF), windows_words(ERROR_INVALID_HANDLE));
}

// Names Windows opens as devices, which a key name can spell (CON, NUL,
// COM1...), told from the names of files, in any case and with the tails
// Windows strips.
TEST(DeviceNames, DevicesAreKnownByTheirNameAlone) {
    const struct {
        const char* name;
        const char* device;  // nullptr: a file's name
    } cases[] = {
        {"CON.BAT", "CON"},
        {"con.bat", "CON"},
        {"PRN.BAT", "PRN"},
        {"AUX", "AUX"},
        {"Nul.txt.bak", "NUL"},
        {"COM1.BAT", "COM1"},
        {"com9.BAT", "COM9"},
        {"COM0.BAT", "COM0"},
        {"LPT1.BAT", "LPT1"},
        {"lpt9", "LPT9"},
        {"COM\xC2\xB9.BAT", "COM\xC2\xB9"},
        {"CONIN$", "CONIN$"},
        {"conout$.txt", "CONOUT$"},
        {"CON.", "CON"},
        {"CON. . ", "CON"},
        {"COM1 .BAT", "COM1"},
        {"COM1:", "COM1"},
        {"folder/NUL.BAT", "NUL"},
        {"C:\\folder\\lpt2.bat", "LPT2"},
        {"QXS.BAT", nullptr},
        {"COM10.BAT", nullptr},
        {"COM.BAT", nullptr},
        {"COMA.BAT", nullptr},
        {"CONS.BAT", nullptr},
        {"NULL.BAT", nullptr},
        {"XCON.BAT", nullptr},
        {"AB-1.BAT", nullptr},
        {"CON/QXS.BAT", nullptr},
        {".", nullptr},
        {"*", nullptr},
        {"", nullptr},
        {"C:/", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto device = device_of_name(c.name);
        if (c.device == nullptr) {
            EXPECT_FALSE(device.has_value());
        } else {
            ASSERT_TRUE(device.has_value());
            EXPECT_EQ(*device, c.device);
        }
    }
}

// A key name that is a device's is a disk error of its own before any file
// is opened or made: no temporary file, no device written or read.
TEST(DeviceNames, AKeyNameOfADeviceIsADiskErrorAndNothingIsOpened) {
    for (const char* key : {"CON", "PRN", "AUX", "NUL", "COM1", "COM9", "LPT1", "LPT3"}) {
        SCOPED_TRACE(key);
        TempDirectory dir;
        WindowsSysCalls sys;
        LaunchConfig config = storage_a_with_ega();
        config.key_name = key;
        FileFailure why;
        EXPECT_FALSE(save_launcher(config, sys, &why));
        EXPECT_EQ(why.cause, std::string(key) + " is a device, not a file");
        EXPECT_EQ(disk_error_line(why), "configqx: cannot write " + std::string(key) +
                                            ".BAT: " + key + " is a device, not a file");
        EXPECT_EQ(dir.listing(), "");
        EXPECT_EQ(reload_launcher(config, sys, &why), ReloadOutcome::kFailed);
        EXPECT_EQ(why.cause, std::string(key) + " is a device, not a file");
        // Each call that takes a name refuses it the same way.
        FileStatus st;
        const std::string name = std::string(key) + ".BAT";
        EXPECT_EQ(sys.open(kCurrentFolder, name, OpenPurpose::kRead, 0), -1);
        EXPECT_EQ(errno, ENODEV);
        EXPECT_EQ(sys.link_status(kCurrentFolder, name, st), -1);
        EXPECT_EQ(sys.path_status(kCurrentFolder, name, st), -1);
        EXPECT_EQ(sys.may_write(kCurrentFolder, name), -1);
        EXPECT_EQ(sys.remove(kCurrentFolder, name), -1);
        EXPECT_EQ(errno, ENODEV);
    }
    // A failure after it has words of its own again.
    WindowsSysCalls sys;
    EXPECT_EQ(sys.open(kCurrentFolder, "NONE.BAT", OpenPurpose::kRead, 0), -1);
    EXPECT_EQ(sys.failure_words(ENOENT), windows_words(ERROR_FILE_NOT_FOUND));
}

// One save of a file at a time: a second saver (another program; here a
// thread, as a mutex belongs to its thread) waits, and gives up after its
// wait; the lock goes with its handle or with the file calls that hold it.
TEST(WindowsSysCalls, OneSaveOfAFileAtATime) {
    TempDirectory dir;
    auto other_saver = [](const std::string& name, int wait_ms) {
        int got = 0;
        int error = 0;
        std::thread([&] {
            WindowsSysCalls sys;
            got = sys.lock(kCurrentFolder, name, wait_ms);
            error = errno;
            if (got >= 0) sys.close(got);
        }).join();
        return got >= 0 ? 0 : error;
    };
    {
        WindowsSysCalls sys;
        const int held = sys.lock(kCurrentFolder, "QXS.BAT", 0);
        ASSERT_GE(held, 0);
        EXPECT_EQ(other_saver("QXS.BAT", 100), EWOULDBLOCK);
        // The same file in another spelling and through its full name.
        EXPECT_EQ(other_saver("qxs.bat", 0), EWOULDBLOCK);
        EXPECT_EQ(other_saver((dir.path() / "QXS.BAT").string(), 0), EWOULDBLOCK);
        EXPECT_EQ(other_saver("AB.BAT", 0), 0);  // another file is free
        // A saver that waits gets it once the first is done.
        int got = -1;
        std::thread waiting([&] {
            WindowsSysCalls waiter;
            got = waiter.lock(kCurrentFolder, "QXS.BAT", 5000);
        });
        Sleep(100);
        EXPECT_EQ(sys.close(held), 0);
        waiting.join();
        EXPECT_GE(got, 0);
        EXPECT_EQ(other_saver("QXS.BAT", 0), 0);
        // Held, and the file calls ended without a close: released too.
        ASSERT_GE(sys.lock(kCurrentFolder, "QXS.BAT", 0), 0);
    }
    EXPECT_EQ(other_saver("QXS.BAT", 0), 0);
    // A save goes through the lock and leaves it free.
    WindowsSysCalls sys;
    ASSERT_TRUE(save_launcher(storage_a_with_ega(), sys));
    EXPECT_EQ(other_saver("QXS.BAT", 0), 0);
    // While another program saves, a save waits, then says why it gave up
    // (a saver that ends holding it, its save done, leaves it to the next).
    HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holding([&] {
        WindowsSysCalls holder;
        const int held = holder.lock(kCurrentFolder, "QXS.BAT", 0);
        SetEvent(taken);
        WaitForSingleObject(done, INFINITE);
        if (held >= 0) holder.close(held);
    });
    WaitForSingleObject(taken, INFINITE);
    dir.write("QXS.BAT", "qx-terr b\r\n");
    FileFailure why;
    EXPECT_FALSE(save_launcher(storage_a_with_ega(), sys, &why));
    EXPECT_EQ(why.cause, "Another program is saving this file");
    EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr b\r\n");
    SetEvent(done);
    holding.join();
    CloseHandle(taken);
    CloseHandle(done);
    EXPECT_TRUE(save_launcher(storage_a_with_ega(), sys));
    EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr ae\r\n");
}

}  // namespace
}  // namespace configqx
