#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dos/dos_machine.h"

namespace configqx::dos::testing {

// A PC with DOS in memory, for the logic of the DOS back ends on the host:
// what DOSBox cannot show (an 8086 is the start code's, but an old BIOS, a
// critical error from a drive, the speaker, mode 7, a power cut) it plays
// by the same registers, ports and BIOS data that the real machine has.
// A mock only because no real DOS runs inside the host's tests.
class FakeMachine : public Machine {
  public:
    // --- the screen ---------------------------------------------------------
    std::uint8_t mode = 3, columns = 80, page = 0;
    std::uint8_t rows_minus_one = 24;  // 40h:84h
    std::vector<std::uint8_t> modes_set;
    struct CellWrite {
        std::uint16_t segment;
        std::size_t cell;
        std::size_t count;
    };
    std::vector<CellWrite> cell_writes;
    std::map<std::uint16_t, std::array<std::uint16_t, 2000>> buffers;
    int cursor_row = 0, cursor_col = 0;  // 0-based, as INT 10h has them
    std::uint16_t cursor_shape = 0x0607;
    // What INT 10h AH=08h finds under the cursor (character, attribute).
    std::uint16_t cell_under_cursor = 0x0720;
    int scan_lines = 400;                    // of a VGA text mode, chosen by AH=12h BL=30h
    std::vector<std::uint16_t> video_calls;  // AX of every INT 10h
    // A character the BIOS wrote (AH=09h), and a window it filled (AH=06h).
    struct BiosCell {
        int page, row, col;
        std::uint8_t ch, attribute;
    };
    std::vector<BiosCell> bios_cells;
    struct Fill {
        std::uint8_t attribute;
        int bottom_row, right_col;
    };
    std::vector<Fill> fills;

    // --- the keyboard -------------------------------------------------------
    bool enhanced_keyboard = true;             // 40h:96h bit 4
    std::deque<std::uint16_t> keys;            // what INT 16h gives in AX
    std::vector<std::uint8_t> keyboard_calls;  // AH of every INT 16h
    bool read_without_key = false;             // a blocking read found no key

    // --- the timer and the speaker ------------------------------------------
    static constexpr std::uint32_t kTicksPerDay = 0x1800B0;
    std::uint32_t tick_count = 0;
    int reads_per_tick = 3;  // the clock moves on every so many reads
    std::uint8_t gate = 0x30;
    struct PortWrite {
        std::uint16_t port;
        std::uint8_t value;
        std::uint32_t tick;
    };
    std::vector<PortWrite> port_writes;

    // --- DOS -----------------------------------------------------------------
    struct File {
        std::string bytes;
        // 01h read-only, 02h hidden, 04h system, 10h directory, 20h archive
        std::uint16_t attributes = 0;
    };
    std::map<std::string, File> files;  // by upper-case name
    std::set<std::string> devices = {"CON",  "NUL",  "PRN",  "AUX",  "COM1",   "COM2",    "COM3",
                                     "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$", "EMMXXXX0"};
    bool old_dos = false;                       // no commit (AH=68h): before DOS 3.3
    std::vector<std::string> device_opens;      // device names that DOS opened
    std::vector<std::string> device_transfers;  // reads or writes on a device
    std::map<std::uint8_t, const void*> vectors;
    std::uint8_t break_check = 1;  // BREAK ON, as many CONFIG.SYS files set it
    std::uint8_t dos_major = 6, dos_minor = 22;
    int commits = 0, disk_resets = 0, duplicate_closes = 0;
    // The next file call fails by a critical error of this code (INT 24h,
    // answered with Fail by the program's handler).
    std::optional<int> critical_on_next;
    // After this many more INT 21h calls the power goes: every later call
    // fails and changes nothing.
    std::optional<int> calls_before_cut;
    std::vector<std::uint8_t> dos_calls;  // AH of every INT 21h
    // The calls above are counted from 0, and so is this one: that call
    // alone fails with `fail_code` and changes nothing.
    std::optional<int> fail_call;
    std::uint16_t fail_code = 0x1F;  // general failure
    int counted_calls = 0;

    // --- the drive -----------------------------------------------------------
    // AH=36h's answer. Without free_clusters the disk has room for anything;
    // with it, files take clusters from it as they grow, and a write that
    // finds none left writes what fits and says how much, as DOS does.
    std::uint16_t bytes_per_sector = 512, sectors_per_cluster = 1, total_clusters = 2847;
    std::optional<std::uint32_t> free_clusters;
    bool space_unknown = false;  // AH=36h gives AX=FFFFh, as some network drives do
    // The root folder's entries (224 on a 1.44 MB floppy): a new file past
    // them fails with this code. DOSBox gives 02h, MS-DOS 05h.
    std::optional<std::size_t> root_entries;
    std::uint16_t full_folder_code = 0x05;
    // A drive that lies: the write of this number (from 0, writes of no
    // bytes not counted) is reported done but stores nothing, half of it,
    // or puts it a cluster further on in the file.
    enum class Lie { kStoresNothing, kStoresPart, kStoresElsewhere };
    std::optional<int> lie_on_write;
    Lie lie = Lie::kStoresNothing;
    int writes = 0;

    // INT 10h, INT 16h and INT 21h, by the state above.
    void interrupt(std::uint8_t number, Registers& regs) override;
    void put_cells(std::uint16_t segment, std::size_t cell, const std::uint16_t* cells,
                   std::size_t count) override;
    // The text of row `row` (1-based) of the buffer at `segment`.
    std::string row_text(std::uint16_t segment, int row) const;
    std::uint8_t bios_byte(std::uint16_t offset) override;
    std::uint32_t ticks() override;
    std::uint8_t in(std::uint16_t port) override;
    void out(std::uint16_t port, std::uint8_t value) override;
    bool speaker_on() const { return (gate & 3) == 3; }
    int take_critical_error() override;

  private:
    void video(Registers& regs);
    void keyboard(Registers& regs);
    void dos(Registers& regs);
    void fail(Registers& regs, std::uint16_t code);
    void write(Registers& regs, const std::string& name, std::size_t& position);
    std::size_t cluster_bytes() const;
    std::size_t clusters(std::size_t bytes) const;
    bool is_device(const std::string& name) const;

    struct Open {
        std::string name;
        std::size_t position = 0;
        bool device = false;
    };
    std::map<int, Open> handles_;
    int next_handle_ = 5;
    std::uint16_t last_error_ = 0;
    int pending_critical_ = -1;
    int tick_reads_ = 0;
    const void* dta_ = nullptr;
    std::vector<std::string> found_;
    std::size_t next_found_ = 0;
};

}  // namespace configqx::dos::testing
