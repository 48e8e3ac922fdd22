; The first code of CONFIGQX.EXE. The MZ header starts it at offset 100h of
; its one segment with CS, DS, ES and SS all holding the segment of the
; program segment prefix (the tiny model). It makes sure the processor can
; run the rest, which the compiler made for the 80386, then clears the
; zero-filled data and hands over to dos_main. The handlers of the Ctrl-C
; and critical-error interrupts are here too: they run on DOS's stack, with
; DOS's data segment, so they touch nothing but their own variable.

        bits 16
        cpu 8086

        section .start progbits alloc exec nowrite align=1
        global _start
        extern dos_main, __bss_start, __bss_end, __stack_top

_start:
        ; An 8086 or 80186 keeps flags bits 12-15 set; an 80286 in real mode
        ; keeps bits 12-14 clear. Only the 80386 and later can change both.
        pushf
        pop ax
        mov cx, ax
        and ax, 0x0FFF
        push ax
        popf
        pushf
        pop ax
        and ax, 0xF000
        cmp ax, 0xF000
        je .old_processor
        mov ax, cx
        or ax, 0x7000
        push ax
        popf
        pushf
        pop ax
        push cx
        popf
        test ax, 0x7000
        jz .old_processor

        cpu 386
        cld
        mov di, __bss_start
        mov cx, __bss_end
        sub cx, di
        xor al, al
        rep stosb
        ; The compiled code addresses the stack with ESP: its upper half must
        ; be zero.
        cli
        mov esp, __stack_top
        sti
        xor ebp, ebp
        call dword dos_main             ; never returns (a 32-bit near call, as the compiled code returns)
        hlt

        cpu 8086
.old_processor:
        mov dx, old_processor_text
        mov ah, 0x09                    ; write a $-ended text to standard output
        int 0x21
        mov ax, 0x4C02                  ; end with ERRORLEVEL 2
        int 0x21

old_processor_text:
        db "CONFIGQX needs an 80386 or later", 13, 10, "$"

        cpu 386
        section .text.interrupts progbits alloc exec nowrite align=1
        global ctrl_break_handler, critical_error_handler, critical_error_seen

; INT 23h, Ctrl-C and Ctrl-Break: an IRET lets DOS go on with the call it
; was making, so the keys never end the program.
ctrl_break_handler:
        iret

; INT 24h, a critical error (drive not ready, write-protected disk, bad
; sector): answer Fail, so that the DOS call fails and the program shows
; DISK ERROR, and keep the error code for the words of the cause.
critical_error_handler:
        push ax
        mov ax, di
        xor ah, ah
        inc ax
        mov [cs:critical_error_seen], ax
        pop ax
        mov al, 3                       ; Fail
        iret

        section .data.critical progbits alloc write noexec align=2
critical_error_seen:
        dw 0

        section .note.GNU-stack noalloc noexec nowrite progbits
