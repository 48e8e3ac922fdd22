/*
 * Plays a PC in memory for the tests: each interrupt goes by its number to a video, keyboard or
 * DOS handler, which works on the caller's registers and the machine's public state. Files live in
 * a map under upper-case names, and open handles, searches and the transfer area last from one DOS
 * call to the next. Calls, port writes and screen writes are logged as they come, so that a test
 * can check their order. The DOS handler tries the arranged failures, a power cut, one failing
 * call or a critical error, before the call itself, so a call failed that way changes no file.
 */
#include "dos/fake_machine.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace configqx::dos::testing {
namespace {

// Only a to z change, by the fixed distance of 32 (97 for a gives 65 for A); digits, signs and
// other bytes stay. File and device lookups go through here, which makes them ignore case.
std::string upper(std::string name) {
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return name;
}

// DOS's search pattern: '?' stands for any one character.
bool matches(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*") return true;
    // Each '?' needs a character of its own, so the lengths must agree: A?.TMP finds AB.TMP but
    // not A.TMP. No star is understood outside the one pattern above.
    if (pattern.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    }
    return true;
}

std::string stem(const std::string& name) {
    return name.substr(0, name.find('.'));
}

}  // namespace

void FakeMachine::interrupt(std::uint8_t number, Registers& regs) {
    // Success is the default: the handlers touch carry only to report a failure, so one left over
    // from the caller's last call must go first.
    regs.carry = false;
    switch (number) {
        case vector::kVideo: video(regs); break;
        case vector::kKeyboard: keyboard(regs); break;
        case vector::kDos: dos(regs); break;
        default: regs.carry = true;
    }
}

void FakeMachine::video(Registers& regs) {
    // Logged before the switch, because several functions put their answer in AX.
    video_calls.push_back(regs.ax);
    switch (regs.ah()) {
        case 0x00: {
            modes_set.push_back(regs.al());
            // Bit 7 of the mode number only asks the BIOS to keep the screen's memory, so 83h is
            // mode 3 here, while modes_set keeps the number as it was asked.
            mode = regs.al() & 0x7F;
            const bool forty = mode <= 1 || mode == 4 || mode == 5 || mode == 0x0D || mode == 0x13;
            columns = forty ? 40 : 80;
            page = 0;
            rows_minus_one = mode == 0x11 || mode == 0x12 ? 29 : 24;  // 640x480: 30 rows
            cell_under_cursor = 0x0720;
            cursor_row = cursor_col = 0;
            break;
        }
        case 0x05: page = regs.al(); break;
        case 0x06:
            // Only a clear of a window from the top left corner is recorded: AL 0 blanks instead
            // of scrolling, BH is the attribute, DH and DL the last row and column.
            if (regs.al() == 0 && regs.cx == 0) {
                fills.push_back(
                    {static_cast<std::uint8_t>(regs.bx >> 8), regs.dx >> 8, regs.dx & 0xFF});
            }
            break;
        case 0x08: regs.ax = cell_under_cursor; break;
        case 0x09:
            bios_cells.push_back({regs.bx >> 8, cursor_row, cursor_col, regs.al(),
                                  static_cast<std::uint8_t>(regs.bx & 0xFF)});
            break;
        case 0x11:
            // A font for the scan lines: 8x8 gives 50 rows of 400 lines, 43 of
            // 350; 8x14 gives 28 of 400.
            if (regs.al() == 0x12) rows_minus_one = scan_lines == 350 ? 42 : 49;
            // 350 lines hold 25 rows of this font and 400 hold 28 whole ones, each kept less one
            // as the BIOS does.
            if (regs.al() == 0x11) rows_minus_one = scan_lines == 350 ? 24 : 27;
            break;
        case 0x12:
            if ((regs.bx & 0xFF) == 0x30 && regs.al() <= 2) {
                // The choice is only remembered; the number of rows changes when a later AH=11h
                // loads a font.
                scan_lines = regs.al() == 0 ? 200 : regs.al() == 1 ? 350 : 400;
                regs.set_al(0x12);  // done
            }
            break;
        case 0x01: cursor_shape = regs.cx; break;
        case 0x02:
            cursor_row = regs.dx >> 8;
            cursor_col = regs.dx & 0xFF;
            break;
        case 0x03:
            regs.cx = cursor_shape;
            regs.dx = static_cast<std::uint16_t>((cursor_row << 8) | cursor_col);
            break;
        case 0x0F:
            // Columns in AH and mode in AL: 80 columns in mode 3 give 5003h.
            regs.ax = static_cast<std::uint16_t>((columns << 8) | mode);
            regs.bx = static_cast<std::uint16_t>(page << 8);
            break;
    }
}

void FakeMachine::keyboard(Registers& regs) {
    const std::uint8_t function = regs.ah();
    // Logged before the check below, so a test also sees the calls that an old BIOS ignores.
    keyboard_calls.push_back(function);
    // An old BIOS knows only AH=00h and 01h.
    if (!enhanced_keyboard && function >= 0x10) return;
    if (function == 0x00 || function == 0x10) {
        // A real BIOS would wait here for a key, and the test would hang; the flag tells the test
        // instead, and the program gets AX 0.
        if (keys.empty()) {
            read_without_key = true;
            regs.ax = 0;
            return;
        }
        regs.ax = keys.front();
        keys.pop_front();
    } else if (function == 0x01 || function == 0x11) {
        // A look ahead: the zero flag means no key is waiting, and a key that is there stays in
        // the queue for the read.
        regs.zero = keys.empty();
        if (!keys.empty()) regs.ax = keys.front();
    }
}

std::uint8_t FakeMachine::in(std::uint16_t port) {
    return port == 0x61 ? gate : 0;
}

void FakeMachine::out(std::uint16_t port, std::uint8_t value) {
    // The tick goes with each write, so a test can measure how long a tone lasted.
    port_writes.push_back({port, value, tick_count});
    if (port == 0x61) gate = value;
}

std::uint8_t FakeMachine::bios_byte(std::uint16_t offset) {
    // The offsets are those of the BIOS data area: the rows less one at 84h, and at 96h a flag of
    // 10h for an enhanced keyboard.
    if (offset == 0x84) return rows_minus_one;
    if (offset == 0x96) return enhanced_keyboard ? 0x10 : 0x00;
    return 0;
}

std::uint32_t FakeMachine::ticks() {
    // Time passes only by being read, which lets a loop that waits for a tick come to its end.
    // With reads_per_tick 3, two reads give the old count and the third the next one.
    if (++tick_reads_ >= reads_per_tick) {
        tick_reads_ = 0;
        // The BIOS counts the ticks of a day and starts again at midnight.
        if (++tick_count == kTicksPerDay) tick_count = 0;
    }
    return tick_count;
}

void FakeMachine::put_cells(std::uint16_t segment, std::size_t cell, const std::uint16_t* cells,
                            std::size_t count) {
    cell_writes.push_back({segment, cell, count});
    auto& buffer = buffers[segment];
    // at() throws for a cell beyond the buffer, so a write off the screen fails the test instead
    // of spoiling memory.
    for (std::size_t i = 0; i < count; ++i) buffer.at(cell + i) = cells[i];
}

int FakeMachine::take_critical_error() {
    // An error is handed out once; after that the answer is -1 until another call fails
    // critically.
    const int seen = pending_critical_;
    pending_critical_ = -1;
    return seen;
}

std::string FakeMachine::row_text(std::uint16_t segment, int row) const {
    std::string text;
    const auto& buffer = buffers.at(segment);
    for (int col = 0; col < 80; ++col) {
        // Rows count from 1, so row 2 starts at cell 80. The low byte of a cell is its character;
        // the attribute above it is dropped.
        text += static_cast<char>(buffer[(row - 1) * 80 + col] & 0xFF);
    }
    return text;
}

bool FakeMachine::is_device(const std::string& name) const {
    // The extension plays no part: with NUL among the devices, nul.bat is the device too.
    return devices.count(upper(stem(name))) != 0;
}

void FakeMachine::fail(Registers& regs, std::uint16_t code) {
    regs.carry = true;
    regs.ax = code;
    // Kept for AH=59h, by which a program asks about the failure afterwards.
    last_error_ = code;
}

void FakeMachine::dos(Registers& regs) {
    const std::uint8_t function = regs.ah();
    dos_calls.push_back(function);
    // This call and the next three are answered before the arranged failures: they work even after
    // the power cut and use up none of the counted calls.
    if (function == 0x59) {
        regs.ax = last_error_;
        return;
    }
    if (function == 0x25) {
        vectors[regs.al()] = regs.ds_dx;
        return;
    }
    if (function == 0x30) {
        // Major version in AL, minor in AH: DOS 3.30 answers 1E03h.
        regs.ax = static_cast<std::uint16_t>((dos_minor << 8) | dos_major);
        return;
    }
    if (function == 0x33) {
        if (regs.al() == 0x00) regs.dx = break_check;
        if (regs.al() == 0x01) break_check = static_cast<std::uint8_t>(regs.dx & 1);
        return;
    }
    if (calls_before_cut) {
        // With 2 to go, two calls work and the third fails. The count then stays at 0, so all
        // later calls that get here fail too, until the test resets it.
        if (*calls_before_cut == 0) return fail(regs, 0x15);  // the power is gone
        --*calls_before_cut;
    }
    // Setting the transfer area cannot fail; AH=36h fails by AX=FFFFh.
    if (fail_call == counted_calls++ && function != 0x1A) {
        // The count above rises for each call that gets this far, AH=1Ah included, so a fail_call
        // that falls on AH=1Ah makes nothing fail.
        if (function != 0x36) return fail(regs, fail_code);
        regs.ax = 0xFFFF;
        return;
    }
    if (critical_on_next && function != 0x1A) {
        // The code waits for take_critical_error, while the call itself returns as failed. The
        // reset lets the calls after it work again.
        pending_critical_ = *critical_on_next;
        critical_on_next.reset();
        return fail(regs, 0x53);
    }
    // DS:DX is a name only for the calls that take one (a read's is a buffer).
    constexpr std::uint8_t kTakeAName[] = {0x3D, 0x41, 0x43, 0x4E, 0x56, 0x5B};
    const bool named =
        std::find(std::begin(kTakeAName), std::end(kTakeAName), function) != std::end(kTakeAName);
    const char* name = static_cast<const char*>(regs.ds_dx);
    const std::string key = named && name ? upper(name) : std::string();
    auto open_handle = [&](const std::string& file, bool device) {
        const int handle = next_handle_++;
        handles_[handle] = Open{file, 0, device};
        regs.ax = static_cast<std::uint16_t>(handle);
    };
    // Looked up for every function, though BX is a handle only for some; those test the result
    // before they use it.
    auto found = handles_.find(regs.bx);
    switch (function) {
        case 0x0D: ++disk_resets; return;
        // Only the pointer is kept, so the caller's area must still be there when a search fills
        // it.
        case 0x1A: dta_ = regs.ds_dx; return;
        case 0x3D: {
            // Devices come before files, as in DOS: a file of the same name cannot be reached.
            if (is_device(key)) {
                device_opens.push_back(key);
                return open_handle(key, true);
            }
            auto file = files.find(key);
            if (file == files.end()) return fail(regs, 0x02);
            if (file->second.attributes & 0x10) return fail(regs, 0x05);
            // The low bits of AL are the access asked for. 0 is reading, which a read-only file
            // allows; anything else is refused.
            if ((regs.al() & 3) != 0 && (file->second.attributes & 0x01)) return fail(regs, 0x05);
            return open_handle(key, false);
        }
        case 0x5B:
            if (is_device(key)) {
                device_opens.push_back(key);
                return open_handle(key, true);
            }
            if (files.count(key)) return fail(regs, 0x50);
            if (root_entries && files.size() >= *root_entries) return fail(regs, full_folder_code);
            // The mask lets through read-only, hidden, system and archive, but not the volume
            // label or directory bits.
            files[key] = File{"", static_cast<std::uint16_t>(regs.cx & 0x27)};
            return open_handle(key, false);
        case 0x36:
            // This call reports failure by AX alone and leaves carry clear.
            if (space_unknown) {
                regs.ax = 0xFFFF;
                return;
            }
            regs.ax = sectors_per_cluster;
            regs.bx = static_cast<std::uint16_t>(free_clusters.value_or(1000));
            regs.cx = bytes_per_sector;
            regs.dx = total_clusters;
            return;
        case 0x3E:
            if (found == handles_.end()) return fail(regs, 0x06);
            handles_.erase(found);
            return;
        case 0x3F: {
            if (found == handles_.end()) return fail(regs, 0x06);
            if (found->second.device) {
                device_transfers.push_back(found->second.name);
                regs.ax = 0;
                return;
            }
            const std::string& bytes = files[found->second.name].bytes;
            std::size_t at = found->second.position;
            // At or past the end the count is 0, which also keeps the subtraction from wrapping.
            // In a file of 12 bytes, a read of 512 at position 10 gives 2, and the next gives 0.
            std::size_t n =
                at >= bytes.size() ? 0 : std::min<std::size_t>(regs.cx, bytes.size() - at);
            std::memcpy(const_cast<void*>(regs.ds_dx), bytes.data() + at, n);
            found->second.position += n;
            regs.ax = static_cast<std::uint16_t>(n);
            return;
        }
        case 0x40: {
            if (found == handles_.end()) return fail(regs, 0x06);
            if (found->second.device) {
                device_transfers.push_back(found->second.name);
                regs.ax = regs.cx;
                return;
            }
            return write(regs, found->second.name, found->second.position);
        }
        case 0x41: {
            auto file = files.find(key);
            if (file == files.end()) return fail(regs, 0x02);
            if (file->second.attributes & 0x11) return fail(regs, 0x05);
            // The clusters go back before the erase, which takes away the size they are reckoned
            // from.
            if (free_clusters) *free_clusters += clusters(file->second.bytes.size());
            files.erase(file);
            return;
        }
        case 0x42: {
            if (found == handles_.end()) return fail(regs, 0x06);
            const std::size_t offset = (std::size_t{regs.cx} << 16) | regs.dx;
            const std::size_t size = files[found->second.name].bytes.size();
            const std::size_t base = regs.al() == 0   ? 0
                                     : regs.al() == 1 ? found->second.position
                                                      : size;
            // The position may lie past the end of the file; a later write there fills the gap
            // with zero bytes.
            found->second.position = base + offset;
            regs.ax = static_cast<std::uint16_t>(found->second.position & 0xFFFF);
            regs.dx = static_cast<std::uint16_t>(found->second.position >> 16);
            return;
        }
        case 0x43: {
            if (is_device(key)) {
                regs.cx = 0;
                return;
            }
            auto file = files.find(key);
            if (file == files.end()) return fail(regs, 0x02);
            regs.cx = file->second.attributes;
            return;
        }
        case 0x44:
            if (found == handles_.end()) return fail(regs, 0x06);
            // Bit 7 of DX is how DOS marks a handle that belongs to a device.
            regs.dx = found->second.device ? 0x80 : 0x00;
            return;
        case 0x45:
            if (found == handles_.end()) return fail(regs, 0x06);
            ++duplicate_closes;
            return open_handle(found->second.name, found->second.device);
        case 0x4E:
        case 0x4F: {
            if (function == 0x4E) {
                // A first search takes down all matching names at once; AH=4Fh walks on through
                // that list and takes no pattern.
                found_.clear();
                for (const auto& [file, _] : files) {
                    if (matches(key, file)) found_.push_back(file);
                }
                next_found_ = 0;
            }
            if (next_found_ >= found_.size()) return fail(regs, 0x12);
            const File& file = files[found_[next_found_]];
            auto* dta = static_cast<std::uint8_t*>(const_cast<void*>(dta_));
            dta[21] = static_cast<std::uint8_t>(file.attributes);
            // DOS's layout: the attribute at byte 21, the name at 30 in 13 bytes, 12 for an 8.3
            // name and one for its end. The clearing supplies that closing zero.
            std::memset(dta + 30, 0, 13);
            std::memcpy(dta + 30, found_[next_found_].data(), found_[next_found_].size());
            ++next_found_;
            return;
        }
        case 0x56: {
            const std::string to = upper(static_cast<const char*>(regs.es_di));
            auto file = files.find(key);
            if (file == files.end()) return fail(regs, 0x02);
            // A rename never replaces a file, not even the file itself under its own name, so a
            // save has to move the old one away first.
            if (files.count(to) || is_device(to)) return fail(regs, 0x05);
            files[to] = file->second;
            files.erase(key);
            return;
        }
        case 0x57:
            if (found == handles_.end()) return fail(regs, 0x06);
            regs.cx = 0;
            regs.dx = (46 << 9) | (12 << 5) | 22;  // 22 December 2026
            return;
        case 0x68:
            // An unknown function on such a DOS, which makes the program commit by a duplicate
            // handle instead.
            if (old_dos) return fail(regs, 0x01);
            if (found == handles_.end()) return fail(regs, 0x06);
            ++commits;
            return;
        default: return fail(regs, 0x01);
    }
}

std::size_t FakeMachine::cluster_bytes() const {
    return std::size_t{bytes_per_sector} * sectors_per_cluster;
}

std::size_t FakeMachine::clusters(std::size_t bytes) const {
    // Rounds up to whole clusters: of 2048 bytes each, 0 bytes take 0, 2048 take 1 and 2049 take
    // 2.
    return (bytes + cluster_bytes() - 1) / cluster_bytes();
}

// AH=40h on a file: CX bytes at the handle's position, or, with CX 0, the
// file cut there.
void FakeMachine::write(Registers& regs, const std::string& name, std::size_t& position) {
    File& file = files[name];
    std::string& bytes = file.bytes;
    const std::size_t at = position;
    file.attributes |= 0x20;  // DOS marks every file written for the backup
    if (regs.cx == 0) {
        // Only whole clusters come free: 5000 bytes cut to 100, with clusters of 2048, give back 3
        // - 1 = 2.
        if (free_clusters && at < bytes.size()) {
            *free_clusters += clusters(bytes.size()) - clusters(at);
        }
        bytes.resize(at);
        regs.ax = 0;
        return;
    }
    const char* data = static_cast<const char*>(regs.ds_dx);
    // What DOS reports (count) is kept apart from what reaches the file (stored, at stored_at), so
    // that a write can claim more than it did.
    std::size_t count = regs.cx, stored_at = at, stored = count;
    if (lie_on_write && *lie_on_write == writes) {
        if (lie == Lie::kStoresNothing) stored = 0;
        if (lie == Lie::kStoresPart) stored = count / 2;
        // A whole cluster too far on: the bytes land in the file, but not where the caller will
        // look for them.
        if (lie == Lie::kStoresElsewhere) stored_at = at + cluster_bytes();
    }
    // Cuts have returned before this, so lie_on_write numbers only the writes that carry data.
    ++writes;
    if (free_clusters) {
        // What the clusters left take; DOS tells by the count it gives.
        const std::size_t room = (clusters(bytes.size()) + *free_clusters) * cluster_bytes();
        // With 1 cluster of 2048 in the file and 2 free, the room is 6144 bytes: 500 bytes at 6000
        // store 144.
        if (stored_at + stored > room) {
            stored = room > stored_at ? room - stored_at : 0;
            // A full disk shows in the count, except when the bytes go elsewhere: that lie still
            // claims the whole write.
            if (stored_at == at) count = stored;
        }
    }
    if (stored > 0) {
        const std::size_t end = stored_at + stored;
        // Reckoned before the resize, while the old size is known. The limit to the room above
        // keeps the free count from falling below zero.
        if (free_clusters && end > bytes.size()) {
            *free_clusters -= static_cast<std::uint32_t>(clusters(end) - clusters(bytes.size()));
        }
        if (bytes.size() < end) bytes.resize(end);
        bytes.replace(stored_at, stored, data, stored);
    }
    // Moves by the count reported, not by what was stored, so a lie comes to light only when the
    // file is read back.
    position += count;
    regs.ax = static_cast<std::uint16_t>(count);
}

}  // namespace configqx::dos::testing
