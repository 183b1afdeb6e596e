; The Z80 program of the board test set, linked at address 0. This is the entry file: the build
; assembles it alone (z80-unknown-coff-as, this folder on the include path), so further files of
; the folder join the program through .include.

        .text
reset:
        di
        ld      sp, 0xe000
idle:
        jr      idle

        .org    0x38                    ; maskable interrupt, mode 1
        ei
        reti

        .org    0x66                    ; non-maskable interrupt
        retn
