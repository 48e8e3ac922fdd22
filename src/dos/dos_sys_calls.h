#pragma once

#include <string>
#include <string_view>

#include "dos/dos_machine.h"
#include "launcher/sys_calls.h"

namespace configqx::dos {

// Whether DOS takes `name` (a file name, a folder before it allowed) for a
// device: CON, NUL, PRN, AUX, COM1-COM4, LPT1-LPT3 and CLOCK$, in any
// letter case and with any extension. Such a name is never opened.
bool is_device_name(std::string_view name);

// What INT 21h AH=36h tells of the current drive.
struct DiskSpace {
    std::uint32_t cluster_bytes;
    std::uint32_t free_clusters;
};

// The file calls by INT 21h. Handles are DOS's own; every failure sets
// errno by set_dos_error() from DOS's extended error (AH=59h), or from the
// critical error that the INT 24h handler answered with Fail. A device is
// never read or written: a device name is refused before DOS sees it, and
// what DOS opens is checked with AX=4400h before it is used.
class DosSysCalls : public SysCalls {
  public:
    explicit DosSysCalls(Machine& machine) : machine_(machine) {}

    int open(int at, const std::string& name, OpenPurpose purpose,
             std::uint32_t permissions) override;
    std::ptrdiff_t read(int handle, void* buf, std::size_t count) override;
    std::ptrdiff_t write_at(int handle, std::uint64_t offset, const void* buf,
                            std::size_t count) override;
    int truncate(int handle, std::uint64_t length) override;
    int sync(int handle) override;
    int close(int handle) override;
    int status(int handle, FileStatus& st) override;
    int link_status(int at, const std::string& name, FileStatus& st) override;
    int path_status(int at, const std::string& name, FileStatus& st) override {
        return link_status(at, name, st);
    }
    int set_permissions(int handle, std::uint32_t permissions) override;
    int set_owner(int, std::uint64_t, std::uint64_t) override { return 0; }
    // Hidden and system, given to AH=5Bh with the archive bit.
    void set_new_file_attributes(std::uint32_t attributes) override {
        new_file_attributes_ = attributes;
    }
    int may_write(int, const std::string&) override { return 0; }
    int rename(int at, const std::string& from, const std::string& to) override;
    int remove(int at, const std::string& name) override;
    std::optional<std::string> read_link(int at, const std::string& name) override;
    // Only names of the temporary files' pattern (~CQ?????.TMP), the one
    // list this build needs, and at most 32: DOS's own search keeps a folder
    // of thousands from filling the small heap.
    std::optional<std::vector<std::string>> list_directory(int folder) override;
    std::uint64_t user() override { return 0; }
    // The BIOS tick count, stirred by a xorshift generator: enough to keep
    // temporary names apart on a machine that has no source of chance.
    std::uint32_t random_number() override;
    // DOS's words for the DOS error behind `error` (describe_errno).
    std::string failure_words(int error) override;
    bool dos_file_system() const override { return true; }
    // "Insufficient disk space" where AH=36h gives fewer free clusters than
    // `bytes` take: a new file would find none.
    std::optional<std::string> no_new_file(int folder, std::uint64_t bytes) override;

    // The pretend handle of the current folder, which DOS cannot open: the
    // program works in no other folder. Its sync writes every buffer of DOS
    // to disk (AH=0Dh).
    static constexpr int kFolderHandle = 0x7FFF;

  private:
    // Makes the call; on a failure (carry set) sets errno and gives false.
    bool dos(Registers& regs);
    // A read (3Fh) or write (40h) of at most 0FFF0h bytes at `buf`.
    bool transfer(std::uint16_t ax, int handle, const void* buf, std::size_t count,
                  Registers& regs);
    void fail_with(std::uint16_t code);
    bool seek(int handle, std::uint32_t offset, std::uint8_t from, std::uint32_t* at = nullptr);
    // Nothing where the drive cannot tell.
    std::optional<DiskSpace> disk_space();
    // Whether the file of `handle` can grow to `end` bytes: within the
    // clusters it has, or with those still free. False with errno set (a
    // full disk); true where the drive cannot tell.
    bool has_room(int handle, std::uint32_t end);

    Machine& machine_;
    std::uint32_t random_state_ = 0;
    std::uint32_t new_file_attributes_ = 0;
};

}  // namespace configqx::dos
