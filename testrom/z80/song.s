; The tune's data: the pitch table, the instruments and envelopes of its eight tracks, the
; effects, the patterns of one bar and each track's order of patterns. A tune in A minor at 114
; beats a minute, bars of 16 rows (sixteenth notes), chords A minor, F, C, G, A minor, F, G, E.

; Note names: the octave in bits 4-6, the semitone in bits 0-3 (s for sharp); __ nothing,
; OFF release.
        .irp    o, 1, 2, 3, 4, 5, 6, 7
        .equ    C\o, (\o << 4) | 0
        .equ    Cs\o, (\o << 4) | 1
        .equ    D\o, (\o << 4) | 2
        .equ    Ds\o, (\o << 4) | 3
        .equ    E\o, (\o << 4) | 4
        .equ    F\o, (\o << 4) | 5
        .equ    Fs\o, (\o << 4) | 6
        .equ    G\o, (\o << 4) | 7
        .equ    Gs\o, (\o << 4) | 8
        .equ    A\o, (\o << 4) | 9
        .equ    As\o, (\o << 4) | 10
        .equ    B\o, (\o << 4) | 11
        .endr
        .equ    __, 0
        .equ    OFF, NOTE_OFF

; Octave 7's pitches for the waves of 64 bytes a period (750 Hz at pitch 0x10000): 24-bit,
; low byte first, the frequency x 65,536 / 750 rounded.
pitches:
        .byte   0x6A, 0xCA, 0x02        ; C7 2093.0 Hz
        .byte   0xE5, 0xF4, 0x02        ; Cs7 2217.5 Hz
        .byte   0xE7, 0x21, 0x03        ; D7 2349.3 Hz
        .byte   0x96, 0x51, 0x03        ; Ds7 2489.0 Hz
        .byte   0x1A, 0x84, 0x03        ; E7 2637.0 Hz
        .byte   0xA0, 0xB9, 0x03        ; F7 2793.8 Hz
        .byte   0x55, 0xF2, 0x03        ; Fs7 2960.0 Hz
        .byte   0x69, 0x2E, 0x04        ; G7 3136.0 Hz
        .byte   0x0F, 0x6E, 0x04        ; Gs7 3322.4 Hz
        .byte   0x7E, 0xB1, 0x04        ; A7 3520.0 Hz
        .byte   0xF0, 0xF8, 0x04        ; As7 3729.3 Hz
        .byte   0xA1, 0x44, 0x05        ; B7 3951.1 Hz

; The tracks' instruments, in the presets' form (presets.s), flags in byte 23.
instruments:
        ;       chip   ch pitch    vol   rvol  pan   delay   start         mode  loop  loop address      flags
        preset  chip1, 0, 0,       0x06, 0x10, 0x86, 0x4000, snd_square64, pcm8, 1, snd_square64 + 1  ; lead
        preset  chip1, 1, 0,       0x04, 0x20, 0x8A, 0x3000, snd_sine8,    pcm8, 1, snd_sine8 + 1     ; counter melody
        preset  chip1, 2, 0,       0x02, 0xFF, 0x88, 0x0000, snd_saw64,    pcm8, 1, snd_saw64 + 1     ; bass
        preset  chip1, 3, 0,       0x12, 0x18, 0x84, 0x2800, snd_pulse64,  pcm8, 1, snd_pulse64 + 1, 1 << FLAG_SWING ; arpeggio
        preset  chip2, 0, 0x10000, 0x00, 0xFF, 0x88, 0x0000, snd_kick,     pcm8, 0, 0, 1 << FLAG_FIXED  ; kick
        preset  chip2, 1, 0x10000, 0x00, 0x10, 0x8A, 0x3800, snd_snare,    pcm8, 0, 0, 1 << FLAG_FIXED  ; snare
        preset  chip2, 2, 0x10000, 0x08, 0xFF, 0x83, 0x0000, snd_hat,      pcm8, 0, 0, (1 << FLAG_FIXED) | (1 << FLAG_SWING) ; hi-hat
        preset  chip2, 3, 0,       0x04, 0x08, 0x88, 0x5000, snd_sine8,    pcm8, 1, snd_sine8 + 1     ; pad

; Their envelopes: attack, decay, sustain, release, gate (music.s).
envelopes:
        .byte   0x00, 0x08, 0x18, 0x06, 40      ; lead
        .byte   0x10, 0x02, 0x10, 0x03, 0       ; counter melody
        .byte   0x00, 0x06, 0x20, 0x0C, 20      ; bass
        .byte   0x00, 0x0A, 0x30, 0x10, 8       ; arpeggio
        .byte   0x00, 0x00, 0x00, 0x00, 0       ; kick
        .byte   0x00, 0x00, 0x00, 0x00, 0       ; snare
        .byte   0x00, 0x00, 0x00, 0x00, 0       ; hi-hat
        .byte   0x04, 0x00, 0x00, 0x02, 0       ; pad

; The effects (command 15), in the presets' form for chip 2's channel 4 (the command moves them
; to the channel whose turn it is): 3 x player + button for the buttons (a zap, a bell and a
; rumble at each player's pitch and on each player's side), then the coin and the start.
effects:
        ; player 1: left
        preset  chip2, 4, 0x10000, 0x00, 0x18, 0x84, 0x4000, snd_zap, pcm8, 0, 0
        preset  chip2, 4, 0x10000, 0x00, 0x18, 0x84, 0x4000, snd_bell, pcm8, 0, 0
        preset  chip2, 4, 0x10000, 0x00, 0x18, 0x84, 0x4000, snd_boom, pcm8, 0, 0
        ; player 2: higher, centre
        preset  chip2, 4, 0x14000, 0x00, 0x18, 0x88, 0x4000, snd_zap, pcm8, 0, 0
        preset  chip2, 4, 0x14000, 0x00, 0x18, 0x88, 0x4000, snd_bell, pcm8, 0, 0
        preset  chip2, 4, 0x14000, 0x00, 0x18, 0x88, 0x4000, snd_boom, pcm8, 0, 0
        ; player 3: lower, right
        preset  chip2, 4, 0x0CCCD, 0x00, 0x18, 0x8C, 0x4000, snd_zap, pcm8, 0, 0
        preset  chip2, 4, 0x0CCCD, 0x00, 0x18, 0x8C, 0x4000, snd_bell, pcm8, 0, 0
        preset  chip2, 4, 0x0CCCD, 0x00, 0x18, 0x8C, 0x4000, snd_boom, pcm8, 0, 0
        preset  chip2, 4, 0x10000, 0x04, 0x20, 0x88, 0x3000, snd_coin, pcm8, 0, 0
        preset  chip2, 4, 0x10000, 0x04, 0x20, 0x88, 0x3000, snd_start, pcm8, 0, 0

; Patterns: one bar of one track, 16 rows.
patterns:
        .byte   E5 , __ , __ , __ , A5 , __ , C6 , __ , B5 , __ , A5 , __ , E5 , __ , __ , __    ; 0
        .byte   F5 , __ , __ , __ , A5 , __ , C6 , __ , A5 , __ , __ , __ , F5 , __ , E5 , __    ; 1
        .byte   E5 , __ , G5 , __ , C6 , __ , __ , __ , D6 , __ , C6 , __ , G5 , __ , __ , __    ; 2
        .byte   D6 , __ , __ , __ , B5 , __ , __ , __ , G5 , __ , __ , __ , B5 , __ , D6 , __    ; 3
        .byte   E6 , __ , __ , __ , C6 , __ , A5 , __ , B5 , __ , C6 , __ , A5 , __ , __ , __    ; 4
        .byte   C6 , __ , A5 , __ , F5 , __ , __ , __ , A5 , __ , __ , __ , C6 , __ , F6 , __    ; 5
        .byte   D6 , __ , __ , __ , B5 , __ , __ , __ , D6 , __ , G6 , __ , F6 , __ , D6 , __    ; 6
        .byte   E6 , __ , __ , __ , B5 , __ , __ , __ , Gs5, __ , __ , __ , E5 , __ , OFF, __    ; 7
        .byte   C5 , __ , __ , __ , __ , __ , __ , __ , E5 , __ , __ , __ , __ , __ , __ , __    ; 8
        .byte   A4 , __ , __ , __ , __ , __ , __ , __ , C5 , __ , __ , __ , __ , __ , __ , __    ; 9
        .byte   E5 , __ , __ , __ , __ , __ , __ , __ , G4 , __ , __ , __ , __ , __ , __ , __    ; 10
        .byte   B4 , __ , __ , __ , __ , __ , __ , __ , D5 , __ , __ , __ , __ , __ , __ , __    ; 11
        .byte   C5 , __ , __ , __ , __ , __ , __ , __ , A4 , __ , __ , __ , __ , __ , __ , __    ; 12
        .byte   F4 , __ , __ , __ , __ , __ , __ , __ , A4 , __ , __ , __ , __ , __ , __ , __    ; 13
        .byte   G4 , __ , __ , __ , __ , __ , __ , __ , B4 , __ , __ , __ , __ , __ , __ , __    ; 14
        .byte   Gs4, __ , __ , __ , __ , __ , __ , __ , B4 , __ , __ , __ , __ , __ , __ , __    ; 15
        .byte   A2 , __ , __ , A2 , __ , __ , A3 , __ , A2 , __ , __ , A2 , __ , __ , A3 , __    ; 16
        .byte   F2 , __ , __ , F2 , __ , __ , F3 , __ , F2 , __ , __ , F2 , __ , __ , F3 , __    ; 17
        .byte   C3 , __ , __ , C3 , __ , __ , C4 , __ , C3 , __ , __ , C3 , __ , __ , C4 , __    ; 18
        .byte   G2 , __ , __ , G2 , __ , __ , G3 , __ , G2 , __ , __ , G2 , __ , __ , G3 , __    ; 19
        .byte   E2 , __ , __ , E2 , __ , __ , E3 , __ , E2 , __ , __ , E2 , __ , __ , E3 , __    ; 20
        .byte   A4 , C5 , E5 , A5 , A4 , C5 , E5 , A5 , A4 , C5 , E5 , A5 , A4 , C5 , E5 , A5    ; 21
        .byte   F4 , A4 , C5 , F5 , F4 , A4 , C5 , F5 , F4 , A4 , C5 , F5 , F4 , A4 , C5 , F5    ; 22
        .byte   C4 , E4 , G4 , C5 , C4 , E4 , G4 , C5 , C4 , E4 , G4 , C5 , C4 , E4 , G4 , C5    ; 23
        .byte   G4 , B4 , D5 , G5 , G4 , B4 , D5 , G5 , G4 , B4 , D5 , G5 , G4 , B4 , D5 , G5    ; 24
        .byte   E4 , Gs4, B4 , E5 , E4 , Gs4, B4 , E5 , E4 , Gs4, B4 , E5 , E4 , Gs4, B4 , E5    ; 25
        .byte   C4 , __ , __ , __ , __ , __ , __ , __ , C4 , __ , __ , __ , __ , __ , __ , __    ; 26
        .byte   C4 , __ , __ , __ , __ , __ , __ , __ , C4 , __ , C4 , __ , __ , __ , C4 , __    ; 27
        .byte   __ , __ , __ , __ , C4 , __ , __ , __ , __ , __ , __ , __ , C4 , __ , __ , __    ; 28
        .byte   __ , __ , __ , __ , C4 , __ , __ , __ , __ , __ , __ , __ , C4 , C4 , __ , C4    ; 29
        .byte   __ , __ , C4 , __ , __ , __ , C4 , __ , __ , __ , C4 , __ , __ , __ , C4 , __    ; 30
        .byte   A3 , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __    ; 31
        .byte   F3 , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __    ; 32
        .byte   C4 , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __    ; 33
        .byte   G3 , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __    ; 34
        .byte   E3 , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __ , __    ; 35

; Each track's patterns for bars 1-8.
order:
        .byte   0, 1, 2, 3, 4, 5, 6, 7   ; lead
        .byte   8, 9, 10, 11, 12, 13, 14, 15   ; counter
        .byte   16, 17, 18, 19, 16, 17, 19, 20   ; bass
        .byte   21, 22, 23, 24, 21, 22, 24, 25   ; arp
        .byte   26, 26, 26, 26, 26, 26, 26, 27   ; kick
        .byte   28, 28, 28, 28, 28, 28, 28, 29   ; snare
        .byte   30, 30, 30, 30, 30, 30, 30, 30   ; hat
        .byte   31, 32, 33, 34, 31, 32, 34, 35   ; pad
