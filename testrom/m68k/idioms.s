| Code that only an LEA before an indirect call or jump leads to. No hint names it, and the sweep
| of the gaps cannot find it either: each piece begins right after a word that the sweep reads as
| a JSR abs.L, whose address swallows the piece's first two words.
|
| idioms calls idiom_sub through LEA idiom_sub,A0 and JSR (A0), then goes on at idiom_cont
| through LEA idiom_cont,A1 and JMP (A1); idiom_cont stores the sum of both and returns to the
| caller of idioms.

        .equ    IDIOMS_RESULT, WORK_RAM+0xF00   | 0x1234 + 0x56789A once both pieces have run
        .equ    IDIOMS_TRACKED, WORK_RAM+0xF04  | four longs: each tracked target's own address
        .equ    IDIOMS_JOIN, WORK_RAM+0xF14     | the address of the join's target that ran

idioms:
        movem.l %d0/%a0-%a1,-(%sp)
        moveq   #0,%d0
        lea     idiom_sub,%a0
        jsr     (%a0)
        lea     idiom_cont,%a1
        jmp     (%a1)

        .word   0x4EB9                          | not code: JSR abs.L to the sweep
idiom_cont:
        addi.l  #0x56789A,%d0
        move.l  %d0,IDIOMS_RESULT
        movem.l (%sp)+,%d0/%a0-%a1
        rts

        .word   0x4EB9                          | not code: JSR abs.L to the sweep
idiom_sub:
        addi.w  #0x1234,%d0
        rts

| Constant addresses that the analysis follows through a routine, not only right before the jump:
| tracked_idioms reaches far_target, jump_target, bra_target and agreed_target only through an
| address register loaded earlier, and each stores its own address in its slot of
| IDIOMS_TRACKED. Where two paths load different addresses the analysis follows neither:
| join_first and join_second lie where the sweep finds them, and the one that runs stores its
| address in IDIOMS_JOIN.

tracked_idioms:
        movem.l %d0-%d1/%a0-%a4,-(%sp)
        lea     far_target,%a2                  | loaded 20 instructions before its call
        moveq   #0,%d0
        moveq   #3,%d1
1:      addq.l  #5,%d0                          | a loop in between
        lsl.l   #1,%d0
        dbf     %d1,1b
        cmpi.l  #150,%d0
        beq.s   2f
        moveq   #-1,%d0
2:      swap    %d0
        swap    %d0
        ext.l   %d0
        tst.l   %d0
        eori.l  #0x5A5A,%d0
        eori.l  #0x5A5A,%d0
        addq.l  #1,%d0
        subq.l  #1,%d0
        not.l   %d0
        not.l   %d0
        move.l  %d0,%d1
        jsr     (%a2)
        movea.l #jump_target,%a3                | an immediate, then a jump through it
        jmp     (%a3)
jump_back:
        lea     bra_target(%pc),%a4             | a branch over data between load and call
        bra.s   3f
        .word   0xFFFF, 0xFFFF
3:      jsr     (%a4)
        tst.l   %d1                             | 150: two paths that load the same address
        beq.s   4f
        lea     agreed_target,%a0
        bra.s   5f
4:      movea.l #agreed_target,%a0
5:      jsr     (%a0)
        tst.l   %d1                             | two paths that load different addresses
        beq.s   6f
        lea     join_first,%a1
        bra.s   7f
6:      lea     join_second,%a1
7:      jsr     (%a1)
        movem.l (%sp)+,%d0-%d1/%a0-%a4
        rts

join_first:
        move.l  #join_first,IDIOMS_JOIN
        rts

join_second:
        move.l  #join_second,IDIOMS_JOIN
        rts

        .word   0x4EB9                          | not code: JSR abs.L to the sweep
far_target:
        move.l  #far_target,IDIOMS_TRACKED
        rts

        .word   0x4EB9                          | not code: JSR abs.L to the sweep
jump_target:
        move.l  #jump_target,IDIOMS_TRACKED+4
        bra.w   jump_back

        .word   0x4EB9                          | not code: JSR abs.L to the sweep
bra_target:
        move.l  #bra_target,IDIOMS_TRACKED+8
        rts

        .word   0x4EB9                          | not code: JSR abs.L to the sweep
agreed_target:
        move.l  #agreed_target,IDIOMS_TRACKED+12
        rts
