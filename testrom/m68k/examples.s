| The code that stands at the addresses of the game's own: the interrupt handlers, the exception
| handlers' RTEs, the wait loop and single instructions that the self-test calls (each followed
| by RTS). The space between is erased ROM (0xFF), which the program never reaches.

        .org    0x000A52, 0xFF
ex_andi_sr:
        andi.w  #0xF0FF,%sr                     | 0x000A52
        rts
        .org    0x000A8E, 0xFF
ex_movea_indexed:
        movea.l (0,%a1,%d6.w),%a1               | 0x000A8E
        rts
        .org    0x000B9E, 0xFF
ex_cmpi:
        cmpi.b  #0x89,%d0                       | 0x000B9E
        rts
        .org    0x000E22, 0xFF
ex_movem_store:
        movem.l %d0-%d3,-(%a0)                  | 0x000E22
        rts

| Level 6: saves the registers, does the frame's work, restores them.
        .org    0x0019F8, 0xFF
level6:
        nop                                     | 0x0019F8
        nop
        movem.l %d0-%d7/%a0-%a6,-(%sp)          | 0x0019FC
        jsr     level6_work
        bra.w   level6_end
        .org    0x001A88, 0xFF
level6_end:
        movem.l (%sp)+,%d0-%d7/%a0-%a6          | 0x001A88
        rte                                     | 0x001A8C

| Level 5: the same frame, its work called through A6.
level5:
        movem.l %d0-%d7/%a0-%a6,-(%sp)          | 0x001A8E
        lea     level5_work,%a6
        bra.w   level5_call
        .org    0x001B86, 0xFF
level5_call:
        jsr     (%a6)                           | 0x001B86
        bra.w   level5_end
        .org    0x001BDE, 0xFF
level5_end:
        movem.l (%sp)+,%d0-%d7/%a0-%a6
        rte                                     | 0x001BE2

        .org    0x001C3C, 0xFF
ex_move_pc_indexed:
        move.b  (30,%pc,%d0.w),%d0              | 0x001C3C: the bytes at 0x001C5C
        rts
        .org    0x001C5C, 0xFF
        .byte   0x10, 0x21, 0x32, 0x43

| Every other exception: counted.
        .org    0x0020B8, 0xFF
unexpected_low:
        addq.l  #1,(RESULTS+R_UNEXPECTED).l
        rte                                     | 0x0020BE
unexpected_high:
        addq.l  #1,(RESULTS+R_UNEXPECTED).l
        rte                                     | 0x0020C6

| Targets that absolute short addresses reach (below 0x8000).
        .org    0x002600, 0xFF
low_add4:
        addq.l  #4,%d3
        rts
low_jump:
        jmp     (jmp2).l

        .org    0x002628, 0xFF
ex_move_disp:
        move.l  #0x100001,(-4,%a4)              | 0x002628
        rts
        .org    0x0038BA, 0xFF
ex_abcd:
        abcd    -(%a6),-(%a0)                   | 0x0038BA
        rts
        .org    0x0075A8, 0xFF
ex_suba:
        suba.w  (2,%a3),%a3                     | 0x0075A8
        rts
        .org    0x0079F8, 0xFF
ex_mulu:
        mulu.w  #0x60,%d0                       | 0x0079F8
        rts
        .org    0x00A538, 0xFF
ex_addx:
        addx.b  %d0,%d0                         | 0x00A538
        rts
        .org    0x013C44, 0xFF
ex_eori_ccr:
        eori.b  #0x01,%ccr                      | 0x013C44
        rts

| The wait loop: a branch to itself, left only by interrupts.
        .org    0x0166C6, 0xFF
wait:   bra.s   wait                            | 0x0166C6

        .org    0x0283C8, 0xFF
ex_divs:
        divs.w  (%a6),%d0                       | 0x0283C8
        rts
        .org    0x0283E8, 0xFF
ex_divu:
        divu.w  (64,%a6,%d0.w),%d3              | 0x0283E8
        rts
        .org    0x02EDAE, 0xFF
ex_negx:
        negx.b  %d0                             | 0x02EDAE
        rts
        .org    0x03DA12, 0xFF
ex_bset:
        bset    %d2,%d1                         | 0x03DA12
        rts
        .org    0x03E56E, 0xFF
ex_rol:
        rol.w   %d2,%d4                         | 0x03E56E
        rts
