; Code that only the linear decoding of the gaps finds, and code that only the flow from such code
; reaches; no hint names any of it. The self-test runs it and folds what it leaves in A.
;
; idiom_dispatch jumps through idiom_table with a JP (HL) whose HL comes from the table, which the
; translator cannot follow: idiom_first and idiom_second are found by decoding the gap after the
; JP (HL). idiom_second jumps to idiom_hidden, whose first two bytes the linear decoding reads as
; the operand of the stray byte before them, so that only following idiom_second's jump gives
; idiom_hidden a member.
;
; idiom_tracked jumps through a JP (HL) whose HL an LD HL,nn loaded several instructions and an
; unconditional jump over data before it; its target idiom_reached sits behind a stray byte
; as idiom_hidden does, so that only the constant followed from the load leads there. It stores
; HL in tracked_at on the way.

idioms:
        xor     a
        call    idiom_dispatch          ; idiom_first: A = 0x3C
        call    fold
        ld      a, 1
        call    idiom_dispatch          ; idiom_second and idiom_hidden: A = 0x96
        call    fold
        call    idiom_tracked           ; idiom_reached: A = 0xA5
        call    fold
        ret

idiom_tracked:
        ld      hl, idiom_reached
        ld      a, 0x5A
        ld      b, a
        inc     b
        ld      (tracked_at), hl
        jr      idiom_tracked_jump
        .byte   0xFF, 0xFF              ; not code
idiom_tracked_jump:
        push    hl
        pop     de
        jp      (hl)

        .byte   0x01                    ; not code: LD BC,nn to the linear decoding
idiom_reached:
        xor     0xFF
        ret

; A = index into idiom_table.
idiom_dispatch:
        ld      l, a
        ld      h, 0
        add     hl, hl
        ld      de, idiom_table
        add     hl, de
        ld      e, (hl)
        inc     hl
        ld      d, (hl)
        ex      de, hl
        jp      (hl)

idiom_first:
        ld      a, 0x3C
        ret

idiom_second:
        ld      a, 0x69
        jp      idiom_hidden
        .byte   0x01                    ; not code: LD BC,nn to the linear decoding
idiom_hidden:
        xor     0xFF
        ret

idiom_table:
        .word   idiom_first, idiom_second
