; The tune and the effects.
;
; The tune (song.s) has eight tracks, one channel each: chip 1's channels 0-3 (lead, counter
; melody, bass, arpeggio) and chip 2's channels 0-3 (kick, snare, hi-hat, pad). It is timed by
; the first chip's timer: every NMIS_PER_TICK NMIs a tick steps the volume envelopes, every
; TICKS_PER_ROW ticks a row plays the next note of every track, ROWS rows make a bar and the
; BARS bars loop. A note starts its track's instrument at the note's pitch, panned as the
; instrument says (the hi-hat from side to side), with its reverb send, and runs its envelope:
; attack, decay to the sustain level, release once its gate has run out, then key off.
;
; The effects take chip 2's channels 4-7 in turn, so that up to four sound at once over the
; tune.

        .equ    NMIS_PER_TICK, 8
        .equ    TICKS_PER_ROW, 16
        .equ    ROWS, 16
        .equ    BARS, 8
        .equ    TRACKS, 8
        .equ    TUNE_CHANNELS, 0x0F     ; channels 0-3 of both chips
        .equ    EFFECTS, 11
        .equ    ATTACK_FROM, 0x60       ; the attenuation an attack starts from
        .equ    SILENT, 0xC0            ; the attenuation at which a release ends

; Note bytes (song.s): 0 nothing, 1 release, else the octave in bits 4-6 and the semitone in
; bits 0-3. Instrument flags (byte 23 of the record).
        .equ    NOTE_OFF, 1
        .equ    FLAG_FIXED, 0           ; bit: keep the record's pitch (drums)
        .equ    FLAG_SWING, 1           ; bit: alternate between the pan and the pan XOR 8

; A track's state (tracks + 8 x track).
        .equ    T_PHASE, 0              ; 0 silent, 1 attack, 2 decay, 3 sustain, 4 release
        .equ    T_ATT, 1                ; attenuation added to the instrument's volume
        .equ    T_GATE, 2               ; ticks until the release, 0 for none
        .equ    T_SWING, 3              ; the side of the next swinging note
        .equ    T_REGS, 4               ; 16-bit: the channel's registers
        .equ    T_BIT, 6                ; the channel's bit
        .equ    T_VOLUME, 7             ; the instrument's volume

; Envelope records (envelopes, 5 bytes a track).
        .equ    E_ATTACK, 0             ; attenuation taken off per tick, 0 for none
        .equ    E_DECAY, 1              ; attenuation added per tick until the sustain level
        .equ    E_SUSTAIN, 2
        .equ    E_RELEASE, 3            ; attenuation added per tick after the gate
        .equ    E_GATE, 4               ; ticks from the note to the release, 0 for none

; Called by the main loop after every interrupt: catches up with the NMIs that have come.
music_poll:
        ld      a, (music_on)
        or      a
        ret     z
music_poll_1:
        ld      hl, (nmi_count)
        ld      de, (music_seen)
        or      a
        sbc     hl, de
        ret     z
        inc     de
        ld      (music_seen), de
        ld      hl, music_nmis
        inc     (hl)
        ld      a, (hl)
        cp      NMIS_PER_TICK
        jr      nz, music_poll_1
        ld      (hl), 0
        ld      a, (music_tick)
        or      a
        call    z, music_row_step
        call    music_envelopes
        ld      hl, music_tick
        inc     (hl)
        ld      a, (hl)
        cp      TICKS_PER_ROW
        jr      nz, music_poll_1
        ld      (hl), 0
        jr      music_poll_1

; The row's note of every track, then on to the next row.
music_row_step:
        ld      b, 0
music_row_step_1:
        ld      a, b                    ; pattern = order[8 x track + bar]
        add     a, a
        add     a, a
        add     a, a
        ld      hl, music_bar
        add     a, (hl)
        ld      e, a
        ld      d, 0
        ld      hl, order
        add     hl, de
        ld      l, (hl)                 ; its note: patterns + 16 x pattern + row
        ld      h, 0
        add     hl, hl
        add     hl, hl
        add     hl, hl
        add     hl, hl
        ld      de, patterns
        add     hl, de
        ld      a, (music_row)
        ld      e, a
        ld      d, 0
        add     hl, de
        ld      a, (hl)
        or      a
        jr      z, music_row_step_3
        cp      NOTE_OFF
        jr      z, music_row_step_2
        push    bc
        call    note_on
        pop     bc
        jr      music_row_step_3
music_row_step_2:
        call    track_state
        ld      a, (iy + T_PHASE)
        or      a
        jr      z, music_row_step_3
        ld      (iy + T_PHASE), 4
music_row_step_3:
        inc     b
        ld      a, b
        cp      TRACKS
        jr      nz, music_row_step_1
        ld      hl, music_row
        inc     (hl)
        ld      a, (hl)
        cp      ROWS
        ret     nz
        ld      (hl), 0
        ld      hl, music_bar
        ld      a, (hl)
        inc     a
        and     BARS - 1
        ld      (hl), a
        ret

; IY = the state of track B. Keeps BC.
track_state:
        ld      l, b
        ld      h, 0
        add     hl, hl
        add     hl, hl
        add     hl, hl
        ld      de, tracks
        add     hl, de
        push    hl
        pop     iy
        ret

; IX = the envelope of track B. Keeps BC.
track_envelope:
        ld      l, b
        ld      h, 0
        ld      e, l
        ld      d, h
        add     hl, hl
        add     hl, hl
        add     hl, de
        ld      de, envelopes
        add     hl, de
        push    hl
        pop     ix
        ret

; Plays note A on track B: its instrument into note_record, at the note's pitch unless fixed,
; swung if it swings, at the attenuation its envelope starts from, keyed on.
note_on:
        ld      c, a
        ld      a, b
        call    times24
        ld      de, instruments
        add     hl, de
        ld      de, note_record
        push    bc
        ld      bc, 24
        ldir
        pop     bc
        ld      ix, note_record
        bit     FLAG_FIXED, (ix + 23)
        jr      nz, note_on_1
        ld      a, c
        call    note_pitch
note_on_1:
        call    track_state
        bit     FLAG_SWING, (ix + 23)
        jr      z, note_on_2
        ld      a, (iy + T_SWING)
        xor     1
        ld      (iy + T_SWING), a
        jr      z, note_on_2
        ld      a, (ix + 12)
        xor     0x08
        ld      (ix + 12), a
note_on_2:
        ld      a, (ix + 0)             ; the channel, for the envelope
        ld      (iy + T_REGS), a
        ld      a, (ix + 1)
        ld      (iy + T_REGS + 1), a
        ld      a, (ix + 6)
        ld      (iy + T_BIT), a
        ld      a, (ix + 10)
        ld      (iy + T_VOLUME), a
        push    ix
        call    track_envelope
        ld      a, (ix + E_GATE)
        ld      (iy + T_GATE), a
        ld      a, (ix + E_ATTACK)
        pop     ix
        ld      c, 2                    ; no attack: straight to the decay
        or      a
        jr      z, note_on_3
        ld      a, ATTACK_FROM
        ld      c, 1
note_on_3:
        ld      (iy + T_PHASE), c
        ld      (iy + T_ATT), a
        call    track_volume
        ld      (ix + 10), a
        push    iy
        call    play_record
        pop     iy
        ret

; A = the volume register's value for the track at IY: its instrument's volume plus its
; attenuation, at most 255.
track_volume:
        ld      a, (iy + T_ATT)
        add     a, (iy + T_VOLUME)
        ret     nc
        ld      a, 0xFF
        ret

; The pitch of note A (octave bits 4-6, semitone bits 0-3) into the record at IX, bytes 7-9:
; the semitone's pitch in octave 7 halved for every octave below. Keeps BC.
note_pitch:
        push    bc
        ld      c, a
        and     0x0F
        ld      l, a
        ld      h, 0
        ld      e, l
        ld      d, h
        add     hl, hl
        add     hl, de
        ld      de, pitches
        add     hl, de
        ld      e, (hl)
        inc     hl
        ld      d, (hl)
        inc     hl
        ld      h, (hl)                 ; H, D, E: the pitch in octave 7
        ld      a, c
        rrca
        rrca
        rrca
        rrca
        and     7
        ld      b, a
        ld      a, 7
        sub     b
        jr      z, note_pitch_2
        ld      b, a
note_pitch_1:
        srl     h
        rr      d
        rr      e
        djnz    note_pitch_1
note_pitch_2:
        ld      (ix + 7), e
        ld      (ix + 8), d
        ld      (ix + 9), h
        pop     bc
        ret

; One tick of every track's envelope; the volume registers follow.
music_envelopes:
        ld      b, 0
music_envelopes_1:
        call    track_state
        call    track_envelope
        ld      a, (iy + T_PHASE)
        or      a
        jr      z, music_envelopes_next
        cp      4
        jr      z, music_envelopes_release
        ld      a, (iy + T_GATE)        ; the gate runs while the note sounds
        or      a
        jr      z, music_envelopes_2
        dec     (iy + T_GATE)
        jr      nz, music_envelopes_2
        ld      (iy + T_PHASE), 4
        jr      music_envelopes_release
music_envelopes_2:
        ld      a, (iy + T_PHASE)
        cp      2
        jr      z, music_envelopes_decay
        jr      nc, music_envelopes_set_same
        ld      a, (iy + T_ATT)         ; attack
        sub     (ix + E_ATTACK)
        jr      nc, music_envelopes_set
        xor     a
        ld      (iy + T_PHASE), 2
        jr      music_envelopes_set
music_envelopes_decay:
        ld      a, (iy + T_ATT)
        add     a, (ix + E_DECAY)
        jr      c, music_envelopes_3
        cp      (ix + E_SUSTAIN)
        jr      c, music_envelopes_set
music_envelopes_3:
        ld      a, (ix + E_SUSTAIN)
        ld      (iy + T_PHASE), 3
        jr      music_envelopes_set
music_envelopes_release:
        ld      a, (iy + T_ATT)
        add     a, (ix + E_RELEASE)
        jr      c, music_envelopes_4
        cp      SILENT
        jr      c, music_envelopes_set
music_envelopes_4:
        ld      (iy + T_PHASE), 0       ; silent: key the channel off
        ld      a, (iy + T_REGS + 1)
        and     0xFC
        add     a, 2
        ld      h, a
        ld      l, reg_keyoff & 0xFF
        ld      a, (iy + T_BIT)
        ld      (hl), a
        jr      music_envelopes_next
music_envelopes_set_same:
        ld      a, (iy + T_ATT)
music_envelopes_set:
        ld      (iy + T_ATT), a
        call    track_volume
        ld      l, (iy + T_REGS)
        ld      h, (iy + T_REGS + 1)
        inc     hl
        inc     hl
        inc     hl
        ld      (hl), a
music_envelopes_next:
        inc     b
        ld      a, b
        cp      TRACKS
        jp      nz, music_envelopes_1
        ret

; Command 16: A = 1 plays the tune from its start (unless it plays), 0 stops it.
cmd_music:
        or      a
        jr      z, cmd_music_off
        ld      a, (music_on)
        or      a
        jr      nz, cmd_music_done
        ld      hl, (nmi_count)
        ld      (music_seen), hl
        xor     a
        ld      (music_tick), a
        ld      (music_row), a
        ld      (music_bar), a
        ld      hl, tracks
        ld      b, 8 * TRACKS
cmd_music_1:
        ld      (hl), a
        inc     hl
        djnz    cmd_music_1
        ld      a, NMIS_PER_TICK - 1    ; the first row at the next NMI
        ld      (music_nmis), a
        ld      a, 1
        ld      (music_on), a
        jr      cmd_music_done
cmd_music_off:
        ld      (music_on), a
        ld      a, TUNE_CHANNELS
        ld      (chip1 + reg_keyoff), a
        ld      (chip2 + reg_keyoff), a
cmd_music_done:
        ld      a, (music_on)
        jp      irq_reply

; Command 15: effect A (song.s) on chip 2's channel 4 + effect_next, which moves on.
cmd_effect:
        cp      EFFECTS
        jp      nc, bad_command
        call    times24
        ld      de, effects
        add     hl, de
        ld      de, effect_record
        ld      bc, 24
        ldir
        ld      a, (effect_next)
        ld      c, a
        inc     a
        and     3
        ld      (effect_next), a
        ld      ix, effect_record
        ld      a, c                    ; registers: + 0x20 x C
        rrca
        rrca
        rrca
        add     a, (ix + 0)
        ld      (ix + 0), a
        ld      a, c                    ; mode register: + 2 x C
        add     a, a
        add     a, (ix + 2)
        ld      (ix + 2), a
        ld      a, (ix + 6)             ; the channel's bit
        inc     c
        jr      cmd_effect_2
cmd_effect_1:
        add     a, a
cmd_effect_2:
        dec     c
        jr      nz, cmd_effect_1
        ld      (ix + 6), a
        call    play_record
        ld      a, (arg)
        jp      irq_reply
