; Presets for command 1: one record of 24 bytes per channel set-up.
;   0 channel registers, 2 mode register, 4 key-on register (words); 6 channel bit;
;   7 pitch (3 bytes); 10 volume; 11 reverb volume; 12 pan; 13 reverb delay (word);
;   15 start address (3 bytes); 18 mode; 19 loop bit; 20 loop address (3 bytes); 23 flags
;   (the tune's instruments, music.s; 0 elsewhere).
; The samples are those of the set's generator (tools/testrom_gen/samples.h).

        .equ    snd_const8, 0x000100    ; 0x40 x 256 bytes, stops
        .equ    snd_ramp8, 0x000400     ; marker, -127..127, marker at 0x000500
        .equ    snd_ramp8_end, 0x000500
        .equ    snd_loop8, 0x000600     ; 8, 16, ... 120, loops from 0x000601
        .equ    snd_ramp16, 0x001000    ; marker word, 128 x k for k = -255..255, marker word
        .equ    snd_ramp16_end, 0x001400
        .equ    snd_dpcm_sat, 0x002000  ; saturating DPCM, stops
        .equ    snd_dpcm_loop, 0x002100 ; DPCM triangle, loops from 0x002101
        .equ    snd_sine16, 0x003000    ; 1,000 Hz at pitch 0x10000, loops from 0x003002
        .equ    snd_sine8, 0x003100     ; 750 Hz at pitch 0x10000, loops from 0x003101
        .equ    snd_high8, 0x3F0100     ; 0x30 x 64 bytes high in the ROM, stops
        .equ    snd_square64, 0x003200  ; waves of 64 bytes a period, looping from + 1
        .equ    snd_saw64, 0x003300
        .equ    snd_pulse64, 0x003400
        .equ    snd_kick, 0x010000      ; one-shot sounds, stop at their end
        .equ    snd_snare, 0x012000
        .equ    snd_hat, 0x014000
        .equ    snd_zap, 0x015000
        .equ    snd_bell, 0x018000
        .equ    snd_boom, 0x020100
        .equ    snd_coin, 0x028000
        .equ    snd_start, 0x02C000

        .equ    pcm8, 0x00
        .equ    pcm16, 0x04
        .equ    dpcm, 0x08
        .equ    reverse, 0x20

        .macro  preset chip, ch, pitch, vol, rvol, pan, delay, start, mode, loop_on, loop, flags=0
        .word   \chip + 0x20 * \ch, \chip + 0x200 + 2 * \ch, \chip + reg_keyon
        .byte   1 << \ch
        .byte   (\pitch) & 0xFF, ((\pitch) >> 8) & 0xFF, ((\pitch) >> 16) & 0xFF
        .byte   \vol, \rvol, \pan
        .word   \delay
        .byte   (\start) & 0xFF, ((\start) >> 8) & 0xFF, ((\start) >> 16) & 0xFF
        .byte   \mode, \loop_on
        .byte   (\loop) & 0xFF, ((\loop) >> 8) & 0xFF, ((\loop) >> 16) & 0xFF
        .byte   \flags
        .endm

presets:
        ;       chip   ch pitch    vol   rvol  pan   delay   start           mode         loop
        preset  chip1, 0, 0x10000, 0x00, 0xFF, 0x8F, 0x0000, snd_const8,     pcm8,        0, 0
        preset  chip1, 1, 0x10000, 0x00, 0xFF, 0x81, 0x0000, snd_ramp8,      pcm8,        0, 0
        preset  chip1, 2, 0x10000, 0x00, 0xFF, 0x88, 0x0000, snd_loop8,      pcm8,        1, snd_loop8 + 1
        preset  chip1, 3, 0x10000, 0x10, 0xFF, 0x88, 0x0000, snd_ramp16,     pcm16,       0, 0
        preset  chip1, 4, 0x10000, 0x20, 0xFF, 0x84, 0x0000, snd_dpcm_sat,   dpcm,        0, 0
        preset  chip1, 5, 0x08000, 0x20, 0x40, 0x8A, 0x0400, snd_dpcm_loop,  dpcm,        1, snd_dpcm_loop + 1
        preset  chip1, 6, 0x10000, 0x10, 0x20, 0x1F, 0x1000, snd_sine16,     pcm16,       1, snd_sine16 + 2
        preset  chip1, 7, 0x10000, 0x00, 0xFF, 0x8F, 0x0000, snd_ramp8_end,  pcm8|reverse, 0, 0
        preset  chip2, 0, 0x10000, 0x00, 0x00, 0x8F, 0x0040, snd_const8,     pcm8,        0, 0
        preset  chip2, 1, 0x08000, 0x00, 0xFF, 0x81, 0x0000, snd_high8,      pcm8,        0, 0
        preset  chip2, 2, 0x18000, 0x08, 0x30, 0x13, 0x2000, snd_sine8,      pcm8,        1, snd_sine8 + 1
        preset  chip2, 3, 0x10000, 0x40, 0xFF, 0x11, 0x0000, snd_loop8,      pcm8,        1, snd_loop8 + 1
        preset  chip2, 4, 0x20000, 0x18, 0x10, 0x88, 0xFFF8, snd_sine16,     pcm16,       1, snd_sine16 + 2
        preset  chip2, 5, 0x10000, 0x10, 0xFF, 0x86, 0x0000, snd_dpcm_loop,  dpcm,        1, snd_dpcm_loop + 1
        preset  chip2, 6, 0x10000, 0x00, 0xFF, 0x8F, 0x0000, snd_ramp16_end, pcm16|reverse, 0, 0
        preset  chip2, 7, 0x0C000, 0x10, 0x20, 0x8C, 0x0800, snd_sine8,      pcm8,        1, snd_sine8 + 1

; Presets 16-31 (presets_all): every channel of both chips on a looping sample at its own pitch,
; volume and pan, each with a reverb send of its own delay.
        .equ    presets_all, 16
        preset  chip1, 0, 0x04000, 0x20, 0x10, 0x81, 0x1000, snd_sine16,     pcm16,       1, snd_sine16 + 2
        preset  chip1, 1, 0x05000, 0x24, 0x14, 0x83, 0x1800, snd_sine8,      pcm8,        1, snd_sine8 + 1
        preset  chip1, 2, 0x00800, 0x28, 0x18, 0x85, 0x2000, snd_loop8,      pcm8,        1, snd_loop8 + 1
        preset  chip1, 3, 0x01000, 0x28, 0x10, 0x87, 0x2800, snd_dpcm_loop,  dpcm,        1, snd_dpcm_loop + 1
        preset  chip1, 4, 0x06000, 0x30, 0x14, 0x89, 0x3000, snd_sine16,     pcm16,       1, snd_sine16 + 2
        preset  chip1, 5, 0x07800, 0x30, 0x18, 0x8B, 0x3800, snd_sine8,      pcm8,        1, snd_sine8 + 1
        preset  chip1, 6, 0x00C00, 0x34, 0x10, 0x8D, 0x4000, snd_loop8,      pcm8,        1, snd_loop8 + 1
        preset  chip1, 7, 0x01800, 0x34, 0x14, 0x8F, 0x4800, snd_dpcm_loop,  dpcm,        1, snd_dpcm_loop + 1
        preset  chip2, 0, 0x03000, 0x20, 0x18, 0x8F, 0x5000, snd_sine16,     pcm16,       1, snd_sine16 + 2
        preset  chip2, 1, 0x04400, 0x24, 0x10, 0x8D, 0x5800, snd_sine8,      pcm8,        1, snd_sine8 + 1
        preset  chip2, 2, 0x00600, 0x28, 0x14, 0x8B, 0x6000, snd_loop8,      pcm8,        1, snd_loop8 + 1
        preset  chip2, 3, 0x01400, 0x28, 0x18, 0x89, 0x6800, snd_dpcm_loop,  dpcm,        1, snd_dpcm_loop + 1
        preset  chip2, 4, 0x05800, 0x2C, 0x10, 0x87, 0x7000, snd_sine16,     pcm16,       1, snd_sine16 + 2
        preset  chip2, 5, 0x06C00, 0x2C, 0x14, 0x85, 0x7800, snd_sine8,      pcm8,        1, snd_sine8 + 1
        preset  chip2, 6, 0x00A00, 0x30, 0x18, 0x83, 0x8000, snd_loop8,      pcm8,        1, snd_loop8 + 1
        preset  chip2, 7, 0x02000, 0x30, 0x10, 0x81, 0xF000, snd_dpcm_loop,  dpcm,        1, snd_dpcm_loop + 1
