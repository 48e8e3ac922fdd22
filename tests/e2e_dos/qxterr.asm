; QX-TERR.COM: a stand-in for the application that the launcher files
; start. It writes the command tail it was given (the length byte, the text
; and its carriage return) to TAIL.BIN beside itself, and ends.

        cpu     386
        org     100h

start:
        ; Its own path follows the environment's strings and a word.
        mov     es, [2Ch]
        xor     di, di
        xor     al, al
        cld
.strings:
        cmp     byte [es:di], 0
        je      .path
        mov     cx, 0FFFFh
        repne scasb
        jmp     .strings
.path:
        add     di, 3
        mov     si, di
        mov     bx, name
.copy:
        mov     al, [es:si]
        mov     [bx], al
        inc     si
        inc     bx
        cmp     al, '\'
        jne     .not_folder
        mov     [folder_end], bx
.not_folder:
        or      al, al
        jnz     .copy
        mov     di, [folder_end]
        push    ds
        pop     es
        mov     si, tail_name
        mov     cx, tail_name_length
        rep movsb
        mov     dx, name
        xor     cx, cx
        mov     ah, 3Ch
        int     21h
        jc      .fail
        mov     bx, ax
        mov     dx, 80h
        mov     cl, [80h]
        xor     ch, ch
        add     cx, 2
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h
.fail:
        mov     ax, 4C03h
        int     21h

tail_name       db      'TAIL.BIN', 0
tail_name_length equ    $ - tail_name
folder_end      dw      name
name:
