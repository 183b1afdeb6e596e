; Reset: copy the initial variables, set up both chips, enable the NMI, wait for commands and
; keep the tune going.

init:
        im      1
        ld      hl, initial_vars        ; LDIR with BC > 1
        ld      de, copy_area
        ld      bc, 16
        ldir
        ld      hl, initial_vars + 16   ; and with BC = 1
        ld      de, copy_area + 16
        ld      bc, 1
        ldir
        xor     a
        ld      (nmi_count), a
        ld      (nmi_count + 1), a
        ld      (irq_count), a
        ld      (irq_count + 1), a
        ld      hl, 0
        ld      (digest), hl
        ld      a, 0x31                 ; chip 1: enable, data-port reads, timer output
        ld      (chip1 + reg_control), a
        ld      a, 0x11                 ; chip 2: enable, data-port reads
        ld      (chip2 + reg_control), a
        ld      a, 0xFF                 ; timer rate 0xFF + 38
        ld      (chip1 + reg_timer), a
        ld      a, 0x10                 ; NMI on, bank 0
        ld      (ctl_shadow), a
        ld      (control), a
main_loop:
        ei
        halt
        di                              ; commands wait while the tune's registers are in use
        call    music_poll
        jr      main_loop

initial_vars:
        .byte   0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87
        .byte   0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F
        .byte   0x77
