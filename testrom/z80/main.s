; The Z80 program of the board test set, linked at address 0. This is the entry file: the build
; assembles it alone (z80-unknown-coff-as, this folder on the include path), so further files of
; the folder join the program through .include.
;
; It drives the sound side the way the game's sound program does: reset and chip set-up, the
; maskable interrupt (0x0038) takes a command from the two latches and dispatches it through a
; JP (HL) table, the NMI (0x0066) from the first chip's timer counts and re-arms itself.
; Commands (latch 1; latch 2 is the argument; the reply goes to 0xF000):
;    0 ping: reply NOT argument
;    1 play preset arg (presets.s); reply the argument
;    2 key off: argument bit 3 chip, bits 0-2 channel; reply the channel mask
;    3 freeze: argument bit 3 chip, bit 0 on; reply the new control register
;    4 data port: read 4 bytes of ROM bank arg through chip 1; reply their XOR
;    5 data port: write 0xAA, 0xBB, arg to chip 1's RAM and read them back; reply their XOR
;    6 banked window: select bank arg; reply the window's first byte
;    7 self-test: reply the digest's low byte
;    8 jump to 0x8000, where no code exists
;    9 key off every channel of both chips
;   10 reply the NMI count's low byte
;   11 timer rate of chip 1: arg
;   12 data port: wrap chip 1's RAM position once; reply the byte read at position 0
;   13 busy: run the self-test arg times (256 for 0); reply the digest's low byte
;   14 every channel: play presets 16-31, all 16 channels of both chips looping with reverb
;      sends; reply 16
;   15 effect arg (0-10, music.s) on the next of chip 2's channels 4-7; reply the argument
;   16 the tune: 1 plays it from the start (unless it plays), 0 stops it; reply 1 while it plays
;
; Between interrupts the main loop keeps the tune going (music.s): from the NMI count, every
; eighth NMI it steps the volume envelopes and every 128th it plays the next row of notes.
; A command outside the table replies 0xFF.

        .include "defs.inc"

        .text
reset:
        di
        ld      sp, stack_top
        jp      init

        .org    0x08                    ; RST targets used by the self-test
        inc     a
        ret
        .org    0x10
        add     a, 0x10
        ret
        .org    0x18
        xor     0x18
        ret
        .org    0x20
        sub     0x20
        ret
        .org    0x28
        or      0x28
        ret
        .org    0x30
        and     0x30
        ret

        .org    0x38                    ; maskable interrupt, mode 1
        ex      af, af'
        exx
        jp      irq_main

        .org    0x66                    ; non-maskable interrupt
        push    af
        push    hl
        ld      hl, (nmi_count)
        inc     hl
        ld      (nmi_count), hl
        ld      a, (ctl_shadow)         ; clearing bit 4 lowers the NMI line...
        and     0xEF
        ld      (control), a
        ld      a, (ctl_shadow)         ; ...and setting it again re-arms it
        ld      (control), a
        pop     hl
        pop     af
        retn

        .org    selftest_entry
        jp      selftest

        .org    cmd_table
        .word   cmd_ping, cmd_play, cmd_keyoff, cmd_freeze, cmd_port_rom, cmd_port_ram
        .word   cmd_bank, cmd_selftest, cmd_jump, cmd_silence, cmd_nmis, cmd_timer
        .word   cmd_port_wrap, cmd_busy, cmd_all, cmd_effect, cmd_music

        .org    0x0200
        .include "init.s"
        .include "commands.s"
        .include "selftest.s"
        .include "music.s"
        .include "idioms.s"

        .org    data_start
        .include "presets.s"
        .include "song.s"

; Bank markers: the first bytes of each 16 KB bank of the ROM image, seen through the window.
        .irp    bank, 1, 2, 3, 4, 5, 6, 7
        .org    \bank * 0x4000
        .byte   \bank, 0xFF - \bank, 0xA5, 0x5A
        .endr
