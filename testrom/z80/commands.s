; The maskable interrupt's body and the commands. Each command leaves its reply in A and jumps
; back to irq_reply.

irq_main:
        ld      hl, (irq_count)
        inc     hl
        ld      (irq_count), hl
        ld      a, (latch1)
        ld      (cmd), a
        ld      c, a
        ld      a, (latch2)
        ld      (arg), a
        ld      b, a                    ; B = argument for the commands
        ld      a, c
        cp      cmd_count
        jr      nc, bad_command
        ld      l, a                    ; HL = cmd_table + 2 x command
        ld      h, 0
        add     hl, hl
        ld      de, cmd_table
        add     hl, de
        ld      e, (hl)
        inc     hl
        ld      d, (hl)
        ex      de, hl
        ld      a, b
        jp      (hl)
bad_command:
        ld      a, 0xFF
irq_reply:
        ld      (reply), a
        exx
        ex      af, af'
        ei
        reti

cmd_ping:
        cpl
        jp      irq_reply

cmd_play:
        call    play_preset
        ld      a, (arg)
        jp      irq_reply

; A = argument: bit 3 chip, bits 0-2 channel. Returns HL = the chip's register base + 0x200
; and A = the channel's bit.
channel_bit:
        ld      hl, chip1 + 0x200
        bit     3, a
        jr      z, channel_bit_1
        ld      hl, chip2 + 0x200
channel_bit_1:
        and     7
        ld      b, a
        inc     b
        ld      a, 0x80
channel_bit_2:
        rlca
        djnz    channel_bit_2
        ret

cmd_keyoff:
        call    channel_bit
        ld      l, reg_keyoff & 0xFF
        ld      (hl), a
        jp      irq_reply

cmd_freeze:
        ld      c, a
        call    channel_bit
        ld      l, reg_control & 0xFF
        bit     0, c
        jr      z, cmd_freeze_off
        set     7, (hl)
        jr      cmd_freeze_done
cmd_freeze_off:
        res     7, (hl)
cmd_freeze_done:
        ld      a, (hl)
        jp      irq_reply

cmd_port_rom:
        ld      (chip1 + reg_bank), a
        ld      ix, port_result
        ld      a, (chip1 + reg_port)
        ld      (ix + 0), a
        ld      a, (chip1 + reg_port)
        ld      (ix + 1), a
        ld      a, (chip1 + reg_port)
        ld      (ix + 2), a
        ld      a, (chip1 + reg_port)
        ld      (ix + 3), a
        jr      xor_result

cmd_port_ram:
        ld      a, 0x80                 ; the chip's own RAM, from position 0
        ld      (chip1 + reg_bank), a
        ld      hl, chip1 + reg_port
        ld      (hl), 0xAA
        ld      (hl), 0xBB
        ld      (hl), b
        ld      (chip1 + reg_bank), a   ; back to position 0
        ld      de, port_result
        ld      a, (hl)
        ld      (de), a
        inc     de
        ld      a, (hl)
        ld      (de), a
        inc     de
        ld      a, (hl)
        ld      (de), a
        inc     de
        xor     a
        ld      (de), a
xor_result:
        ld      hl, port_result
        ld      a, (hl)
        inc     hl
        xor     (hl)
        inc     hl
        xor     (hl)
        inc     hl
        xor     (hl)
        jp      irq_reply

cmd_port_wrap:
        ld      a, 0x80
        ld      (chip1 + reg_bank), a
        ld      hl, chip1 + reg_port
        ld      a, 0x3C                 ; 0x4000 writes of 0x3C: 64 x 256
        ld      c, 64
cmd_port_wrap_1:
        ld      b, 0
cmd_port_wrap_2:
        ld      (hl), a
        djnz    cmd_port_wrap_2
        dec     c
        jr      nz, cmd_port_wrap_1
        ld      (hl), 0xC3              ; the position wrapped: this lands on byte 0
        ld      a, 0x80
        ld      (chip1 + reg_bank), a
        ld      a, (hl)
        jp      irq_reply

cmd_bank:
        and     0x0F
        ld      c, a
        ld      a, (ctl_shadow)
        and     0xF0
        or      c
        ld      (ctl_shadow), a
        ld      (control), a
        ld      hl, window
        ld      de, bank_result
        ld      bc, 4
        ldir
        ld      a, (window)
        jp      irq_reply

cmd_selftest:
        call    selftest
        ld      a, (digest)
        jp      irq_reply

cmd_busy:                               ; the NMI still comes in between
cmd_busy_1:
        push    bc
        call    selftest
        pop     bc
        djnz    cmd_busy_1
        ld      a, (digest)
        jp      irq_reply

cmd_jump:
        jp      window

cmd_silence:
        ld      a, 0xFF
        ld      (chip1 + reg_keyoff), a
        ld      (chip2 + reg_keyoff), a
        jp      irq_reply

cmd_nmis:
        ld      a, (nmi_count)
        jp      irq_reply

cmd_timer:
        ld      (chip1 + reg_timer), a
        jp      irq_reply

cmd_all:
        ld      a, presets_all
cmd_all_1:
        push    af
        call    play_preset
        pop     af
        inc     a
        cp      presets_all + 16
        jr      nz, cmd_all_1
        ld      a, 16
        jp      irq_reply

; HL = 24 x A.
times24:
        ld      l, a
        ld      h, 0
        ld      d, h
        ld      e, l
        add     hl, hl
        add     hl, de
        add     hl, hl
        add     hl, hl
        add     hl, hl
        ret

; A = preset number (presets.s): writes the channel's registers and keys it on.
play_preset:
        call    times24
        ld      de, presets
        add     hl, de
        push    hl
        pop     ix
; The same for the record at IX (the presets' form).
play_record:
        ld      l, (ix + 0)             ; IY = the channel's registers
        ld      h, (ix + 1)
        push    hl
        pop     iy
        ld      a, (ix + 7)
        ld      (iy + 0x00), a          ; pitch
        ld      a, (ix + 8)
        ld      (iy + 0x01), a
        ld      a, (ix + 9)
        ld      (iy + 0x02), a
        ld      a, (ix + 10)
        ld      (iy + 0x03), a          ; volume
        ld      a, (ix + 11)
        ld      (iy + 0x04), a          ; reverb volume
        ld      a, (ix + 12)
        ld      (iy + 0x05), a          ; pan
        ld      a, (ix + 13)
        ld      (iy + 0x06), a          ; reverb delay
        ld      a, (ix + 14)
        ld      (iy + 0x07), a
        ld      a, (ix + 20)
        ld      (iy + 0x08), a          ; loop address
        ld      a, (ix + 21)
        ld      (iy + 0x09), a
        ld      a, (ix + 22)
        ld      (iy + 0x0A), a
        ld      a, (ix + 15)
        ld      (iy + 0x0C), a          ; start address (latched until key on)
        ld      a, (ix + 16)
        ld      (iy + 0x0D), a
        ld      a, (ix + 17)
        ld      (iy + 0x0E), a
        ld      l, (ix + 2)             ; mode and loop registers
        ld      h, (ix + 3)
        ld      a, (ix + 18)
        ld      (hl), a
        inc     hl
        ld      a, (ix + 19)
        ld      (hl), a
        ld      l, (ix + 4)             ; key on
        ld      h, (ix + 5)
        ld      a, (ix + 6)
        ld      (hl), a
        ret
