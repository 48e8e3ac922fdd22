#!/usr/bin/env python3
"""Runs the processor check at the start of CONFIGQX.EXE, the very bytes of
the file, on a model of the 8086, the 80286 and the 80386: no emulator that
Debian has (DOSBox included) is an 8086 or an 80286, so the check is run
here, on the rule that tells them apart (which flags bits POPF can change).

The 8086 and 80186 keep flags bits 12-15 set, the 80286 in real mode keeps
bits 12-14 clear, the 80386 lets a program change bits 12-14. On the first
two the program must print its message with INT 21h AH=09h and end with
ERRORLEVEL 2 (AX=4C02h); on the 80386 it must reach the code for it (CLD)
without calling DOS.

The INT 24h handler is run the same way, as DOS calls it for a critical
error (the error code in the low byte of DI, anything in the high byte): it
must answer Fail (AL=3) and keep the code plus one where the file calls
read it (critical_error_seen).

Usage: start_code_check.py CONFIGQX.EXE CONFIGQX.ELF
"""
import struct
import subprocess
import sys

MESSAGE = b"CONFIGQX needs an 80386 or later\r\n$"


def popf_rule(processor, value):
    if processor == "8086":
        return value | 0xF000
    if processor == "80286":
        return value & 0x0FFF
    return value & 0x7FFF  # the 80386: bit 15 stays clear


def run(image, processor):
    """The DOS calls made, or "386 code" where the check lets the program on."""
    header = struct.unpack_from("<14H", image)
    assert image[:2] == b"MZ", "no MZ header"
    start = header[4] * 16  # the load module follows the header
    ip, origin = header[10], 0x100
    regs = {"ax": 0, "cx": 0, "dx": 0}
    flags = popf_rule(processor, 0x0202)
    stack, calls = [], []
    zero = False
    for _ in range(200):
        at = start + ip - origin
        op = image[at]
        imm16 = struct.unpack_from("<H", image, at + 1)[0] if at + 2 < len(image) else 0
        if op == 0x9C:  # pushf
            stack.append(flags); ip += 1
        elif op == 0x9D:  # popf
            flags = popf_rule(processor, stack.pop()); ip += 1
        elif op == 0x58:  # pop ax
            regs["ax"] = stack.pop(); ip += 1
        elif op == 0x50:  # push ax
            stack.append(regs["ax"]); ip += 1
        elif op == 0x51:  # push cx
            stack.append(regs["cx"]); ip += 1
        elif op == 0x89 and image[at + 1] == 0xC1:  # mov cx, ax
            regs["cx"] = regs["ax"]; ip += 2
        elif op == 0x89 and image[at + 1] == 0xC8:  # mov ax, cx
            regs["ax"] = regs["cx"]; ip += 2
        elif op == 0x25:  # and ax, imm16
            regs["ax"] &= imm16; zero = regs["ax"] == 0; ip += 3
        elif op == 0x0D:  # or ax, imm16
            regs["ax"] |= imm16; zero = regs["ax"] == 0; ip += 3
        elif op == 0x3D:  # cmp ax, imm16
            zero = regs["ax"] == imm16; ip += 3
        elif op == 0xA9:  # test ax, imm16
            zero = regs["ax"] & imm16 == 0; ip += 3
        elif op == 0x74:  # je / jz rel8
            rel = struct.unpack_from("<b", image, at + 1)[0]
            ip += 2 + (rel if zero else 0)
        elif op == 0xBA:  # mov dx, imm16
            regs["dx"] = imm16; ip += 3
        elif op == 0xB8:  # mov ax, imm16
            regs["ax"] = imm16; ip += 3
        elif op == 0xB4:  # mov ah, imm8
            regs["ax"] = (regs["ax"] & 0xFF) | (image[at + 1] << 8); ip += 2
        elif op == 0xCD and image[at + 1] == 0x21:  # int 21h
            calls.append((regs["ax"], regs["dx"]))
            if regs["ax"] >> 8 == 0x4C:
                return calls
            ip += 2
        elif op == 0xFC:  # cld: the first instruction for the 80386
            return calls + ["386 code"]
        else:
            raise AssertionError(f"{processor}: an instruction the check should not hold, "
                                 f"{op:02X}h at {ip:04X}h")
    raise AssertionError(f"{processor}: the check does not end")


def symbols(elf):
    out = subprocess.run(["nm", elf], check=True, capture_output=True, text=True).stdout
    return {name: int(value, 16) for value, _, name in
            (line.split() for line in out.splitlines() if len(line.split()) == 3)}


def critical_error(image, handler, seen_at, error_code, dos_ax):
    """AX as the handler gives it back and the word it stored, for one call."""
    header_size = struct.unpack_from("<H", image, 8)[0] * 16
    memory = {}
    ax, di, stack, ip = dos_ax, 0xA500 | error_code, [], handler
    for _ in range(20):
        at = header_size + ip - 0x100
        op = image[at]
        if op == 0x50:  # push ax
            stack.append(ax); ip += 1
        elif op == 0x58:  # pop ax
            ax = stack.pop(); ip += 1
        elif op == 0x89 and image[at + 1] == 0xF8:  # mov ax, di
            ax = di; ip += 2
        elif op == 0x30 and image[at + 1] == 0xE4:  # xor ah, ah
            ax &= 0x00FF; ip += 2
        elif op == 0x40:  # inc ax
            ax = (ax + 1) & 0xFFFF; ip += 1
        elif op == 0x2E and image[at + 1] == 0xA3:  # mov [cs:address], ax
            memory[struct.unpack_from("<H", image, at + 2)[0]] = ax; ip += 4
        elif op == 0xB0:  # mov al, imm8
            ax = (ax & 0xFF00) | image[at + 1]; ip += 2
        elif op == 0xCF:  # iret
            assert not stack, "the handler leaves its stack unbalanced"
            return ax, memory.get(seen_at)
        else:
            raise AssertionError(f"critical error handler: {op:02X}h at {ip:04X}h")
    raise AssertionError("the critical error handler does not end")


def main():
    with open(sys.argv[1], "rb") as f:
        image = f.read()
    found = symbols(sys.argv[2])
    for code in (0x00, 0x02, 0x0A, 0x0C):  # write-protected, not ready, write fault, general
        ax, seen = critical_error(image, found["critical_error_handler"],
                                  found["critical_error_seen"], code, 0x3800 | 1)
        assert ax & 0xFF == 3, f"error {code:02X}h: answers AL={ax & 0xFF}, not Fail"
        assert ax >> 8 == 0x38, "the handler changes AH"
        assert seen == code + 1, f"error {code:02X}h: keeps {seen}"
    header_size = struct.unpack_from("<H", image, 8)[0] * 16
    for processor in ("8086", "80286"):
        calls = run(image, processor)
        assert len(calls) == 2, f"{processor}: DOS calls {calls}"
        (write, text_at), (end, _) = calls
        assert write >> 8 == 0x09, f"{processor}: AH={write >> 8:02X}h, not a text written"
        offset = header_size + text_at - 0x100
        assert image[offset:offset + len(MESSAGE)] == MESSAGE, \
            f"{processor}: writes {image[offset:offset + len(MESSAGE)]!r}"
        assert end == 0x4C02, f"{processor}: ends with AX={end:04X}h, not ERRORLEVEL 2"
    assert run(image, "80386") == ["386 code"], "the 80386 does not get on"
    print("start code: the 8086 and the 80286 get the message and ERRORLEVEL 2, "
          "the 80386 goes on; a critical error is answered with Fail and kept")


if __name__ == "__main__":
    main()
