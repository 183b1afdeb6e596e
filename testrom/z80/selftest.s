; The self-test: runs every instruction shape the sound program uses, both paths of every
; condition, and folds A and F after each step into a 16-bit digest. Touches only RAM at
; scratch and the stack, so that a test can run it on a flat memory as well.

; digest = (digest rotated left by one) + A x 256 + F. Keeps every register.
fold:
        push    af
        push    hl
        push    de
        push    af
        pop     de
        ld      hl, (digest)
        add     hl, hl
        jr      nc, fold_1
        inc     l
fold_1:
        add     hl, de
        ld      (digest), hl
        pop     de
        pop     hl
        pop     af
        ret

bump_hl:
        inc     hl
        ret

        .irp    cc, nz, z, nc, c, po, pe, p, m
ret_test_\cc:
        ret     \cc
        inc     de
        ret
        .endr

; Every conditional form under the flags in F: DE counts JP and RET not taken, HL counts CALL
; taken, BC counts JR not taken. INC of a pair leaves the flags alone.
        .macro  conditions flags
        ld      bc, 0x3300 | \flags
        push    bc
        pop     af
        ld      bc, 0
        ld      de, 0
        ld      hl, 0
        .irp    cc, nz, z, nc, c, po, pe, p, m
        jp      \cc, 1f
        inc     de
1:
        call    \cc, bump_hl
        call    ret_test_\cc
        .endr
        .irp    cc, nz, z, nc, c
        jr      \cc, 2f
        inc     bc
2:
        .endr
        ld      a, e
        call    fold
        ld      a, l
        call    fold
        ld      a, c
        call    fold
        .endm

; One ALU operation on every operand form; `pre` is "a," for the forms written with A.
        .macro  alu_forms op, pre
        ld      a, 0x7F
        .irp    operand, b, c, d, e, a, 0x91, (hl), (ix + 1), (iy - 16 + 2), (iy + 3)
        \op     \pre \operand
        call    fold
        .endr
        .endm

selftest:
        push    ix
        push    iy
        ld      hl, 0
        ld      (digest), hl

; 8-bit loads
        ld      a, 0x5A
        ld      b, 0x01
        ld      c, 0x80
        ld      d, 0xFF
        ld      e, 0x7F
        ld      h, 0x10
        ld      l, 0x0F
        ld      a, b
        ld      b, c
        ld      c, d
        ld      d, e
        ld      e, h
        ld      h, l
        ld      l, a
        add     a, h
        call    fold
        ld      hl, scratch
        ld      (hl), 0x99
        ld      a, (hl)
        ld      (hl), e
        ld      b, (hl)
        ld      bc, scratch + 1
        ld      de, scratch + 2
        ld      (bc), a
        ld      a, 0x11
        ld      (de), a
        ld      a, (bc)
        add     a, b
        ld      b, a
        ld      a, (de)
        add     a, b
        ld      (scratch + 3), a
        ld      a, (scratch)
        call    fold

; 16-bit loads, the stack and exchanges
        ld      hl, 0x1234
        ld      (scratch + 4), hl
        ld      bc, (scratch + 4)
        ld      de, 0x5678
        ld      (scratch + 6), de
        ld      hl, (scratch + 6)
        ld      (scratch + 8), bc
        ld      (scratch + 10), sp
        ld      sp, (scratch + 10)
        push    hl
        push    bc
        push    de
        push    af
        pop     bc
        pop     af
        pop     hl
        pop     de
        ld      a, h
        xor     d
        call    fold
        ld      ix, 0x2468
        ld      iy, 0x1357
        push    ix
        pop     hl
        push    iy
        pop     ix
        push    hl
        pop     iy
        ex      de, hl
        ex      (sp), hl                ; swap with the return address, then back
        ex      (sp), hl
        ld      a, l
        add     a, e
        call    fold
        ex      af, af'             ; the alternate A and F, both known
        xor     a
        add     a, 0x3C
        ex      af, af'
        exx
        ld      b, 0x42
        exx
        ld      a, b
        exx
        add     a, b
        exx
        call    fold
        ex      af, af'
        call    fold
        ex      af, af'
        ld      hl, (scratch + 10)      ; LD SP,HL with the same value
        ld      sp, hl

; 8-bit arithmetic and logic: register, immediate, (HL), (IX+d), (IY+d)
        ld      hl, scratch + 16
        ld      ix, scratch + 16
        ld      iy, scratch + 32
        ld      (hl), 0x81
        ld      (ix + 1), 0x7F
        ld      (iy - 16 + 2), 0x0F
        ld      (iy + 3), 0xF0
        ld      b, 0x01
        ld      c, 0x80
        ld      d, 0xFF
        ld      e, 0x00
        alu_forms add, "a,"
        alu_forms adc, "a,"
        alu_forms sub, ""
        alu_forms sbc, "a,"
        alu_forms and, ""
        alu_forms xor, ""
        alu_forms or, ""
        alu_forms cp, ""

; Increment and decrement
        ld      a, 0x7F
        inc     a
        call    fold
        dec     a
        call    fold
        ld      b, 0xFF
        inc     b
        ld      a, b
        call    fold
        ld      c, 0
        dec     c
        ld      a, c
        call    fold
        inc     d
        dec     e
        inc     h
        dec     l
        inc     (hl)
        dec     (hl)
        dec     (hl)
        ld      a, (hl)
        call    fold
        inc     (ix + 1)
        ld      a, (ix + 1)
        call    fold
        dec     (iy - 16 + 2)
        ld      a, (iy - 16 + 2)
        call    fold
        ld      bc, 0xFFFF
        inc     bc
        ld      de, 0
        dec     de
        inc     hl
        dec     hl
        ld      a, c
        add     a, e
        call    fold

; Accumulator operations
        ld      a, 0x15
        add     a, 0x27
        daa
        call    fold
        ld      a, 0x42
        sub     0x15
        daa
        call    fold
        ld      a, 0x99
        add     a, 0x01
        daa
        call    fold
        cpl
        call    fold
        scf
        call    fold
        ccf
        call    fold
        neg
        call    fold
        ld      a, 0x80
        neg
        call    fold
        ld      a, 0x81
        rlca
        call    fold
        rrca
        call    fold
        rla
        call    fold
        rra
        call    fold

; Rotates and shifts on registers
        ld      b, 0x81
        ld      c, 0x42
        ld      d, 0x80
        ld      e, 0x01
        ld      h, 0xC3
        ld      l, 0x3C
        .irp    op, rlc, rl, rr, sla, sra, srl
        ld      a, 0xA5
        \op     a
        call    fold
        \op     b
        \op     c
        \op     d
        \op     e
        \op     h
        \op     l
        ld      a, b
        xor     c
        xor     d
        xor     e
        xor     h
        xor     l
        call    fold
        .endr

; Bits
        ld      hl, scratch + 16
        ld      (hl), 0x5A
        ld      (scratch + 40), hl      ; wz = scratch + 41 before BIT b,(HL)
        .irp    b, 0, 1, 2, 3, 4, 5, 6, 7
        ld      a, 0x5A
        bit     \b, a
        call    fold
        bit     \b, (hl)
        call    fold
        bit     \b, (ix + 0)
        call    fold
        set     \b, c
        res     \b, d
        set     \b, (hl)
        res     \b, (ix + 1)
        set     \b, (iy + 3)
        .endr
        ld      a, c
        xor     d
        xor     (hl)
        xor     (ix + 1)
        xor     (iy + 3)
        call    fold
        res     0, (hl)
        set     0, b
        res     7, e
        ld      a, (hl)
        add     a, b
        add     a, e
        call    fold

; 16-bit arithmetic
        ld      hl, 0x8000
        ld      de, 0x8000
        add     hl, de
        call    fold_hl
        ld      bc, 0x7FFF
        add     hl, bc
        add     hl, hl
        ld      sp, (scratch + 10)
        add     hl, sp
        call    fold_hl
        scf
        ld      hl, 0x7FFF
        adc     hl, bc
        call    fold_hl
        adc     hl, de
        adc     hl, hl
        adc     hl, sp
        call    fold_hl
        scf
        ld      hl, 0
        sbc     hl, de
        call    fold_hl
        or      a
        ld      hl, 0
        ld      de, 1
        sbc     hl, de
        call    fold_hl
        sbc     hl, bc
        sbc     hl, hl
        sbc     hl, sp
        call    fold_hl
        ld      ix, 0xF000
        add     ix, bc
        add     ix, de
        add     ix, ix
        add     ix, sp
        push    ix
        pop     hl
        call    fold_hl
        ld      iy, 0x0FFF
        add     iy, iy
        add     iy, bc
        push    iy
        pop     hl
        call    fold_hl

; Control flow: every condition both ways, DJNZ, RST, JP (HL), LDIR, OUT
        conditions 0x00
        conditions 0xFF
        conditions 0x41
        xor     a
        ld      b, 5
selftest_djnz:
        add     a, b
        djnz    selftest_djnz
        call    fold
        xor     a
        rst     0x08
        rst     0x10
        rst     0x18
        rst     0x20
        rst     0x28
        rst     0x30
        call    fold
        ld      hl, selftest_jp_hl
        jp      (hl)
        ld      a, 0xEE                 ; never runs
selftest_jp_hl:
        call    fold
        ld      hl, initial_vars
        ld      de, scratch + 64
        ld      bc, 8
        xor     a
        ldir
        call    fold
        ld      a, (scratch + 71)
        call    fold
        out     (0x10), a
        call    idioms
        jp      selftest_end
        jr      selftest_end            ; never runs
selftest_end:
        pop     iy
        pop     ix
        ret

fold_hl:
        push    af
        ld      a, h
        call    fold
        ld      a, l
        call    fold
        pop     af
        ret
