; KEYECHO.COM: a stand-in program for the harness's own test. It asks for
; keys as a DOS program does, by INT 16h, and writes each one into the text
; screen (B000:0000 in mode 7, else B800:0000): row n holds key n as its
; character, in colour 1Eh, followed by the scan code and the character as
; hex digits in colour 07h. The peek (AH=11h) is polled before each read
; (AH=10h); after the key "o" the next read is the old one (AH=00h). The key
; "e" ends with ERRORLEVEL 1, "q" with 0.

        cpu     386
        org     100h

start:
        mov     ax, 40h
        mov     es, ax
        mov     ax, 0B800h
        cmp     byte [es:49h], 7        ; a monochrome adapter's text mode
        jne     .colour
        mov     ax, 0B000h
.colour:
        mov     es, ax
        xor     di, di
        mov     byte [read_function], 10h
.wait:
        mov     ah, [read_function]
        inc     ah
        int     16h
        jz      .wait
        mov     ah, [read_function]
        int     16h
        mov     byte [read_function], 10h
        mov     bx, ax
        mov     ah, 1Eh
        stosw
        mov     ah, 07h
        mov     al, bh
        call    hex
        mov     al, bl
        call    hex
        add     di, 160 - 10
        cmp     bl, 'o'
        jne     .not_old
        mov     byte [read_function], 00h
.not_old:
        cmp     bl, 'e'
        je      .error
        cmp     bl, 'q'
        jne     .wait
        mov     ax, 4C00h
        int     21h
.error:
        mov     ax, 4C01h
        int     21h

; Writes AL as two hex digits in colour AH.
hex:
        push    ax
        shr     al, 4
        call    .digit
        pop     ax
        and     al, 0Fh
.digit:
        push    ax
        add     al, '0'
        cmp     al, '9'
        jbe     .put
        add     al, 'A' - '0' - 10
.put:
        stosw
        pop     ax
        ret

read_function   db      10h
