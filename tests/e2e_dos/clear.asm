; CLEAR.COM: a blank 80x25 text screen for the next session, as DOSBox
; 0.74's CLS leaves it: the video mode set again, 7 on a monochrome
; adapter, 3 on any other. DOSBox-X's own CLS writes an escape sequence to
; its console device, whose WebAssembly build now and then crashes there.

        cpu     8086
        org     100h

start:
        push    ds
        mov     ax, 40h
        mov     ds, ax
        mov     al, [49h]               ; the video mode
        pop     ds
        cmp     al, 7
        je      .set
        mov     al, 3
.set:
        xor     ah, ah
        int     10h
        mov     ax, 4C00h
        int     21h
