; SETMODE.COM: puts the screen into the state a user may have left it in
; before starting a program, as MODE and other tools do.
;
;   SETMODE mode lines font page attribute
;
; Each argument is two hex digits:
;   mode       the video mode set (INT 10h AH=00h)
;   lines      before the mode set, the scan lines of a VGA text mode:
;              00 as they are, 01 350 (43 rows with the 8x8 font), 02 400
;   font       after it, the font loaded: 00 none, 11 8x14, 12 8x8
;   page       the page shown afterwards (INT 10h AH=05h)
;   attribute  00 none; else, in a text mode, the page is blanked in this
;              attribute (the colour the prompt is then written in)

        cpu     386
        org     100h

start:
        mov     si, 81h
        call    hex_byte
        mov     [mode], al
        call    hex_byte
        mov     [lines], al
        call    hex_byte
        mov     [font], al
        call    hex_byte
        mov     [page], al
        call    hex_byte
        mov     [attribute], al

        mov     al, [lines]
        or      al, al
        jz      .set
        mov     ah, 12h
        mov     bl, 30h
        int     10h
.set:
        xor     ah, ah
        mov     al, [mode]
        int     10h
        mov     al, [font]
        or      al, al
        jz      .page
        mov     ah, 11h
        xor     bl, bl
        int     10h
.page:
        mov     ah, 05h
        mov     al, [page]
        int     10h
        mov     bh, [attribute]
        or      bh, bh
        jz      .done
        push    es
        mov     ax, 40h
        mov     es, ax
        mov     dh, [es:84h]            ; rows less one
        mov     dl, [es:4Ah]            ; columns
        pop     es
        or      dh, dh
        jnz     .rows
        mov     dh, 24                  ; a BIOS that keeps no row count
.rows:
        dec     dl
        xor     cx, cx
        mov     ax, 0600h
        int     10h
        mov     ah, 02h
        mov     bh, [page]
        xor     dx, dx
        int     10h
.done:
        mov     ax, 4C00h
        int     21h

; AL = the next two hex digits at SI, after any blanks.
hex_byte:
        cmp     byte [si], ' '
        jne     .digits
        inc     si
        jmp     hex_byte
.digits:
        call    hex_digit
        shl     al, 4
        mov     ah, al
        call    hex_digit
        or      al, ah
        ret

hex_digit:
        lodsb
        cmp     al, '9'
        jbe     .decimal
        or      al, 20h                 ; lower case
        sub     al, 'a' - 10
        ret
.decimal:
        sub     al, '0'
        ret

mode            db      0
lines           db      0
font            db      0
page            db      0
attribute       db      0
