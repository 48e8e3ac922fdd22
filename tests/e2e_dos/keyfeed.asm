; KEYFEED.COM: runs a DOS program with its keyboard fed from a file, and
; saves the text screen each time the program asks for a key.
;
;   KEYFEED folder [program [arguments]]
;
; folder\AHEAD.BIN (optional): keys put into the BIOS keyboard buffer before
;   the program starts, as if typed ahead (at most 15, the buffer's size).
; folder\KEYS.BIN: keys handed out once the BIOS buffer is empty, each a word
;   as INT 16h AH=10h returns it (character in the low byte, scan code in the
;   high byte). FFFFh stands for a key typed on the keyboard: KEYFEED then
;   writes folder\TYPE.BIN (one byte, the count of such waits so far) and
;   leaves the wait to the BIOS, for whoever watches the file to type it.
; folder\MODE.BIN (optional), set before the program starts: a video mode
;   (FFh: none), a font loaded after it (11h 8x14, 12h 8x8, 0 none), and 1
;   to make the BIOS data say the keyboard is an old one, whose BIOS has no
;   AH=10h (bit 4 of 40h:96h cleared while the program runs), then the
;   BREAK setting to make (0 none, 1 off, 2 on).
; folder\SCRnnn.BIN: the screen when the program asked for key nnn (decimal,
;   from 000): the 4,000 bytes at B800:0000 (B000:0000 in mode 7), then
;   cursor column and row, the cursor's end and start lines, the video mode,
;   the active page, the INT 16h function that was called, port 61h (bits 0
;   and 1 switch the speaker on), the rows less one, the columns and the
;   BREAK setting (INT 21h AX=3300h).
; folder\END.BIN: the same once the program has ended (function byte FFh).
; folder\DONE.BIN: return code, termination type (INT 21h AH=4Dh), 1 when the
;   keys ran out, keys handed out (word), 1 when the EXEC failed, its error
;   (word), and the count and numbers of the interrupt vectors the program
;   left changed.
;
; When the keys run out and the program asks for one more (a read, or a long
; run of peeks), the program is ended by INT 21h AH=4Ch from inside its call,
; so the run goes on; the vectors it may have hooked are put back. KEYFEED
; ends with the program's return code (255 when it could not be started),
; so that the batch file sees the program's ERRORLEVEL.
;
; Without a program, only AHEAD.BIN is used: its keys wait for the DOS prompt.

        cpu     8086    ; it runs the programs of the 8086 cases too
        org     100h

MAX_KEYS        equ     2048
TYPED_KEY       equ     0FFFFh  ; in KEYS.BIN: a key typed on the keyboard
EMPTY_PEEKS     equ     3000    ; peeks without a key before the keys count as run out
NAME_ROOM       equ     80
SCREEN_FILE     equ     4011    ; the cells and what follows them

start:
        mov     sp, stack_top
        ; Give back the memory above this program so that EXEC finds room.
        mov     bx, (stack_top - $$ + 100h + 15) / 16
        mov     ah, 4Ah
        int     21h

        call    parse_tail
        ; A break DOS still holds once the program has ended (a Ctrl-Break
        ; typed during its run) must not end KEYFEED before it has written
        ; its files: DOS puts the batch file's INT 23h back when KEYFEED ends.
        mov     dx, ignore_break
        mov     ax, 2523h
        int     21h
        mov     si, name_mode
        call    make_name
        call    set_mode
        mov     si, name_ahead
        call    make_name
        call    stuff_ahead
        cmp     byte [program], 0
        jne     .run
        mov     ax, 4C00h
        int     21h
.run:
        mov     si, name_keys
        call    make_name
        call    load_keys

        ; Hook INT 16h, then keep a copy of the vector table to compare with.
        mov     ax, 3516h
        int     21h
        mov     [old16], bx
        mov     [old16 + 2], es
        mov     dx, int16
        mov     ax, 2516h
        int     21h
        push    ds
        xor     si, si
        mov     ds, si
        push    cs
        pop     es
        mov     di, vectors
        mov     cx, 512
        cld
        rep movsw
        pop     ds

        ; EXEC the program.
        mov     [exec_block + 4], cs
        mov     [exec_block + 8], cs
        mov     [exec_block + 12], cs
        mov     [saved_sp], sp
        push    cs
        pop     es
        mov     bx, exec_block
        mov     dx, program
        mov     ax, 4B00h
        int     21h
        cli
        mov     sp, cs
        mov     ss, sp
        mov     sp, [cs:saved_sp]
        sti
        push    cs
        pop     ds
        push    cs
        pop     es
        jnc     .ended
        mov     byte [done + 5], 1
        mov     [done + 6], ax
        jmp     .after
.ended:
        mov     ah, 4Dh
        int     21h
        mov     [done], ax
        cmp     byte [done + 2], 0
        je      .compare
        ; Ended here: what the program hooked would point into freed memory.
        push    es
        xor     di, di
        mov     es, di
        mov     si, vectors
        mov     cx, 512
        cld
        cli
        rep movsw
        sti
        pop     es
        jmp     .after
.compare:
        ; Vectors the program left changed (22h is set by EXEC itself).
        push    ds
        xor     bx, bx
        xor     si, si
        mov     di, changed
.next:
        cmp     bl, 22h
        je      .same
        xor     ax, ax
        mov     ds, ax
        mov     ax, [si]
        mov     dx, [si + 2]
        push    cs
        pop     ds
        cmp     ax, [vectors + si]
        jne     .differs
        cmp     dx, [vectors + si + 2]
        je      .same
.differs:
        mov     [di], bl
        inc     di
        inc     byte [done + 8]
.same:
        add     si, 4
        inc     bl
        jnz     .next
        pop     ds
.after:
        mov     si, name_end
        call    make_name
        mov     al, 0FFh
        call    save_screen
        push    ds
        lds     dx, [old16]
        mov     ax, 2516h
        int     21h
        pop     ds
        call    restore_machine
        mov     ax, [served]
        mov     [done + 3], ax
        mov     si, name_done
        call    make_name
        mov     cl, [done + 8]
        xor     ch, ch
        add     cx, 9
        mov     si, done
        call    write_file
        mov     al, [done]
        cmp     byte [done + 5], 0
        je      .exit
        mov     al, 0FFh
.exit:
        mov     ah, 4Ch
        int     21h

; --- command line --------------------------------------------------------

; Splits the tail into the folder, the program and the program's own tail.
parse_tail:
        mov     si, 81h
        call    skip_blanks
        mov     di, folder
        call    copy_word
        mov     [folder_end], di
        call    skip_blanks
        mov     di, program
        call    copy_word
        ; The rest, from its leading blank on, is the program's tail.
        mov     di, child_tail + 1
        xor     cx, cx
.rest:
        lodsb
        cmp     al, 13
        je      .done
        stosb
        inc     cx
        jmp     .rest
.done:
        mov     byte [di], 13
        mov     [child_tail], cl
        ret

skip_blanks:
        cmp     byte [si], ' '
        jne     .done
        inc     si
        jmp     skip_blanks
.done:
        ret

; Copies one word from SI to DI as an ASCIIZ text.
copy_word:
        lodsb
        cmp     al, ' '
        je      .end
        cmp     al, 13
        je      .end
        stosb
        jmp     copy_word
.end:
        dec     si
        mov     byte [di], 0
        ret

; path = folder + the ASCIIZ name at SI.
make_name:
        push    di
        mov     di, [folder_end]
        mov     byte [di], '\'
        inc     di
.copy:
        lodsb
        stosb
        or      al, al
        jnz     .copy
        pop     di
        ret

; --- key files -----------------------------------------------------------

; Puts the keys of AHEAD.BIN (path made) into the BIOS buffer.
stuff_ahead:
        mov     cx, 32
        call    read_keys
        mov     cx, ax
        jcxz    .none
        mov     si, keys
.put:
        push    cx
        mov     cx, [si]
        add     si, 2
        mov     ah, 05h
        int     16h
        pop     cx
        loop    .put
.none:
        ret

; Sets the machine up as MODE.BIN (path made) says, if there is one.
set_mode:
        mov     cx, 4
        call    read_keys
        or      ax, ax
        jz      .none
        mov     al, [keys]
        cmp     al, 0FFh
        je      .keyboard
        xor     ah, ah
        int     10h
        mov     al, [keys + 1]
        or      al, al
        jz      .keyboard
        mov     ah, 11h
        xor     bl, bl
        int     10h
.keyboard:
        cmp     byte [keys + 3], 0
        je      .no_break
        mov     ax, 3300h
        int     21h
        mov     [break_found], dl
        mov     byte [break_changed], 1
        mov     dl, [keys + 3]
        dec     dl
        mov     ax, 3301h
        int     21h
.no_break:
        cmp     byte [keys + 2], 0
        je      .none
        push    es
        mov     ax, 40h
        mov     es, ax
        mov     al, [es:96h]
        mov     [keyboard_flags], al
        mov     byte [keyboard_changed], 1
        and     byte [es:96h], 0EFh     ; no enhanced keyboard: AH=10h unknown
        pop     es
.none:
        ret

; The BIOS data and BREAK as they were before set_mode, for the sessions
; that follow.
restore_machine:
        cmp     byte [break_changed], 0
        je      .break_kept
        mov     dl, [break_found]
        mov     ax, 3301h
        int     21h
.break_kept:
        cmp     byte [keyboard_changed], 0
        je      .done
        push    es
        mov     ax, 40h
        mov     es, ax
        mov     al, [keyboard_flags]
        mov     [es:96h], al
        pop     es
.done:
        ret

load_keys:
        mov     cx, MAX_KEYS * 2
        call    read_keys
        mov     [key_count], ax
        ret

; Reads at most CX bytes of the file at the path made into keys: AX = the
; number of keys read, 0 when there is no file.
read_keys:
        xor     si, si
        mov     dx, folder
        mov     ax, 3D00h
        int     21h
        jc      .none
        mov     bx, ax
        mov     dx, keys
        mov     ah, 3Fh
        int     21h
        jc      .close
        mov     si, ax
        shr     si, 1
.close:
        mov     ah, 3Eh
        int     21h
.none:
        mov     ax, si
        ret

; --- screen dumps --------------------------------------------------------

; Saves the screen to the path made, with the INT 16h function in AL.
save_screen:
        mov     [trailer + 6], al
        push    ds
        push    es
        mov     di, screen_copy
        mov     ax, 40h
        mov     ds, ax
        mov     ax, 0B800h
        cmp     byte [49h], 7           ; the monochrome text mode
        jne     .colour
        mov     ax, 0B000h
.colour:
        mov     ds, ax
        xor     si, si
        mov     cx, 2000
        cld
        rep movsw
        mov     ax, 40h
        mov     ds, ax
        mov     ax, [50h]               ; column, row of page 0
        stosw
        mov     ax, [60h]               ; end line, start line
        stosw
        mov     al, [49h]               ; video mode
        stosb
        mov     al, [62h]               ; active page
        stosb
        inc     di                      ; the function, set above
        in      al, 61h
        stosb
        mov     al, [84h]               ; rows less one
        stosb
        mov     al, [4Ah]               ; columns
        stosb
        mov     ax, 3300h
        int     21h
        mov     [es:di], dl
        pop     es
        pop     ds
        mov     si, screen_copy
        mov     cx, SCREEN_FILE
        ; falls through

; Writes CX bytes at SI to the path made.
write_file:
        push    cx
        mov     dx, folder
        xor     cx, cx
        mov     ah, 3Ch
        int     21h
        pop     cx
        jc      .fail
        mov     bx, ax
        mov     dx, si
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
.fail:
        ret

; The numbered dump before the program's next key, once per key.
dump_if_pending:
        cmp     byte [pending], 0
        je      .done
        mov     byte [pending], 0
        push    ax
        mov     ax, [dumps]
        mov     bl, 100
        div     bl
        add     al, '0'
        mov     [name_screen + 3], al
        mov     al, ah
        xor     ah, ah
        mov     bl, 10
        div     bl
        add     ax, '00'
        mov     [name_screen + 4], ax
        inc     word [dumps]
        mov     si, name_screen
        call    make_name
        mov     al, [func]
        call    save_screen
        pop     ax
.done:
        ret

; --- the keyboard ----------------------------------------------------------

; The handler keeps the caller's registers but AX, and works with DS = ES = CS.
%macro enter_handler 0
        cld
        push    bx
        push    cx
        push    dx
        push    si
        push    di
        push    ds
        push    es
        push    cs
        pop     ds
        push    cs
        pop     es
%endmacro

%macro leave_handler 0
        pop     es
        pop     ds
        pop     di
        pop     si
        pop     dx
        pop     cx
        pop     bx
%endmacro

int16:
        cmp     ah, 00h
        je      .read
        cmp     ah, 10h
        je      .read
        cmp     ah, 01h
        je      .peek_from
        cmp     ah, 11h
        je      .peek_from
        jmp     far [cs:old16]

; A peek made by DOS itself, from ROM above A000h (DOSBox-X's DOS looks for
; Ctrl-C before it writes to the console), is not the program asking for a
; key: the BIOS answers it, and no screen is saved.
.peek_from:
        push    bp
        mov     bp, sp
        cmp     word [bp + 4], 0A000h   ; the caller's CS
        pop     bp
        jb      .peek
        jmp     far [cs:old16]

.read:
        enter_handler
        mov     [func], ah
        call    dump_if_pending
        mov     byte [pending], 1
        mov     word [empty_peeks], 0
        call    bios_has_key
        jnc     .from_file
        call    typed_key_came
.bios_read:
        mov     ah, [func]              ; typed ahead: the BIOS's own read
        pushf
        call    far [old16]
        jmp     .return
.from_file:
        mov     bx, [served]
        cmp     bx, [key_count]
        jae     keys_ran_out
        call    wants_typed_key
        jnc     .file_read
        call    announce_wait
        inc     word [served]
        mov     byte [announced], 0
        sti
        jmp     .bios_read
.file_read:
        inc     word [served]
        call    key_for_function
.return:
        leave_handler
        iret

.peek:
        push    bp
        mov     bp, sp
        enter_handler
        mov     [func], ah
        call    dump_if_pending
        call    bios_has_key
        jc      .key                    ; AX is the BIOS's key
        mov     bx, [served]
        cmp     bx, [key_count]
        jae     .no_file_key
        call    wants_typed_key
        jnc     .file_key
        call    announce_wait           ; no key until one is typed
        jmp     .no_key
.no_file_key:
        inc     word [empty_peeks]
        cmp     word [empty_peeks], EMPTY_PEEKS
        jae     keys_ran_out
.no_key:
        mov     ah, [func]
        or      word [bp + 6], 40h      ; ZF set: no key
        jmp     .peek_return
.file_key:
        call    key_for_function
.key:
        and     word [bp + 6], 0FFBFh   ; ZF clear: a key waits
.peek_return:
        leave_handler
        pop     bp
        iret

; CF set when the file's next key (BX) is one to be typed on the keyboard.
wants_typed_key:
        push    bx
        shl     bx, 1
        cmp     word [keys + bx], TYPED_KEY
        pop     bx
        je      .yes
        clc
        ret
.yes:
        stc
        ret

; A key came from the BIOS: if the file waited for a typed one, that was it.
typed_key_came:
        mov     bx, [served]
        cmp     bx, [key_count]
        jae     .done
        call    wants_typed_key
        jnc     .done
        inc     word [served]
        mov     byte [announced], 0
.done:
        ret

; Says once per wait, in TYPE.BIN, that the program waits for a typed key.
announce_wait:
        cmp     byte [announced], 0
        jne     .done
        mov     byte [announced], 1
        inc     byte [waits]
        push    ax
        mov     si, name_type
        call    make_name
        mov     si, waits
        mov     cx, 1
        call    write_file
        pop     ax
.done:
        ret

; Asks the BIOS, with the peek of the kind of [func], whether a key waits:
; CF set and the key in AX when one does.
bios_has_key:
        mov     ah, [func]
        and     ah, 10h
        or      ah, 01h
        pushf
        call    far [old16]
        jz      .none
        call    old_style
        stc
        ret
.none:
        clc
        ret

; AX = key BX of the file, as the function [func] gives it.
key_for_function:
        shl     bx, 1
        mov     ax, [keys + bx]
        ; falls through

; The old functions (00h, 01h) give a grey key's character E0h as 0.
old_style:
        test    byte [func], 10h
        jnz     .done
        cmp     al, 0E0h
        jne     .done
        or      ah, ah
        jz      .done
        xor     al, al
.done:
        ret

ignore_break:
        iret

; Still on the program's stack, inside its call: end the program.
keys_ran_out:
        mov     byte [done + 2], 1
        mov     ax, 4CFEh
        int     21h

; --- data ----------------------------------------------------------------

name_mode       db      'MODE.BIN', 0
name_ahead      db      'AHEAD.BIN', 0
name_keys       db      'KEYS.BIN', 0
name_screen     db      'SCR000.BIN', 0
name_end        db      'END.BIN', 0
name_done       db      'DONE.BIN', 0
name_type       db      'TYPE.BIN', 0

pending         db      1
announced       db      0
waits           db      0
empty_peeks     dw      0
served          dw      0
key_count       dw      0
dumps           dw      0
old16           dd      0
saved_sp        dw      0
func            db      0
keyboard_changed db     0
keyboard_flags  db      0
break_changed   db      0
break_found     db      0

exec_block      dw      0               ; the environment: a copy of ours
                dw      child_tail, 0
                dw      5Ch, 0
                dw      6Ch, 0

done            times 9 db 0
changed         times 256 db 0

folder_end      dw      0

        align   16
image_data:
folder          equ     image_data
program         equ     folder + NAME_ROOM
child_tail      equ     program + NAME_ROOM
vectors         equ     child_tail + 130
keys            equ     vectors + 1024
screen_copy     equ     keys + MAX_KEYS * 2
trailer         equ     screen_copy + 4000
stack_bottom    equ     screen_copy + SCREEN_FILE
stack_top       equ     stack_bottom + 1024
