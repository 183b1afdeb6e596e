| The self-test: each check runs instructions on known values and compares the outcome with the
| value the instruction's rules give; a check that fails records its return address. %a6 holds
| the results block throughout.

        .include "checks.inc"

        .equ    BUF, WORK_RAM+0x100             | scratch memory of the checks

selftest:
        bsr     moves
        bsr     arithmetic
        bsr     logic
        bsr     multiply_divide
        bsr     shifts
        bsr     bits
        bsr     blocks
        bsr     decimal
        bsr     status
        bsr     branches
        bsr     calls
        bsr     tables
        bsr     odd_decodings
        bsr     forms
        bsr     examples
        move.l  #MAGIC,R_DONE(%a6)
        rts

| Records a check: Z set means it passed. Keeps X (MOVE and address arithmetic leave it), so
| that checks can follow one another on a chain of extended operations.
record:
        bne.s   1f
        movea.l RESULTS+R_PASSED,%a5
        addq.l  #1,%a5
        move.l  %a5,RESULTS+R_PASSED
        rts
1:      movem.l %d0/%a0,-(%sp)
        move.l  RESULTS+R_FAILED,%d0
        addq.l  #1,RESULTS+R_FAILED
        cmpi.l  #16,%d0
        bcc.s   2f
        lsl.w   #2,%d0
        lea     RESULTS+R_FAILURES,%a0
        move.l  8(%sp),(0,%a0,%d0.w)            | the failed check's return address
2:      movem.l (%sp)+,%d0/%a0
        rts

| The condition codes into %d5 (X N Z V C in bits 4-0) without changing them first.
capture:
        lea     0x0.w,%a5
        bcc.s   1f
        addq.w  #1,%a5
1:      bvc.s   2f
        addq.w  #2,%a5
2:      bne.s   3f
        addq.w  #4,%a5
3:      bpl.s   4f
        addq.w  #8,%a5
4:      moveq   #0,%d5
        addx.b  %d5,%d5                         | X (MOVEQ leaves it)
        lsl.b   #4,%d5
        add.w   %a5,%d5
        btst    #4,%d5                          | X back as it was
        beq.s   5f
        ori.b   #0x10,%ccr
5:      rts

moves:
        lea     BUF,%a0
        move.l  #0x11223344,(%a0)
        move.l  (%a0)+,%d0
        expect  %d0,0x11223344
        expect_a %a0,BUF+4
        move.w  #0x5566,(%a0)
        move.w  -(%a0),%d1                      | the low word of the long above
        expect  %d1,0x00003344
        move.b  (2,%a0),%d1                     | (d16,An)
        expect  %d1,0x00003355
        moveq   #6,%d2
        move.b  (-4,%a0,%d2.w),%d1              | (d8,An,Xn): BUF+4
        expect  %d1,0x00003355
        move.w  (0x400).w,%d3                   | absolute short: the reset code's first word
        expect  %d3,0x000046FC
        move.l  (RESULTS+R_MAGIC).l,%d3
        expect  %d3,MAGIC
        move.l  word_table(%pc),%d3             | (d16,PC)
        expect  %d3,0x00100020
        moveq   #4,%d2
        move.w  (near_table,%pc,%d2.w),%d3      | (d8,PC,Xn)
        bra.s   1f
near_table:
        .word   0x0010, 0x0020, 0x0030
1:      expect  %d3,0x00100030
        move.b  #0x80,(BUF+8).l                 | absolute long destination
        move.b  (BUF+8).l,%d4
        set_ccr 0x10
        move.l  #-1,%d4
        expect_ccr 0x18                         | N, X kept
        moveq   #-2,%d4
        expect  %d4,0xFFFFFFFE
        move.w  #0x8000,%a1                     | MOVEA.W sign-extends, flags untouched
        set_ccr 0x05
        movea.w %a1,%a2
        expect_ccr 0x05
        expect_a %a2,0xFFFF8000
        lea     BUF,%a0
        lea     (4,%a0),%a3                     | LEA (d16,An)
        expect_a %a3,BUF+4
        lea     (2,%a0,%d2.w),%a3               | LEA (d8,An,Xn)
        expect_a %a3,BUF+6
        lea     0x0.w,%a3                       | LEA absolute short
        expect_a %a3,0
        lea     BUF+4,%a1
        clr.w   (%a1)+                          | CLR.W (An)+: one word, An by 2
        expect_a %a1,BUF+6
        expect_mem w,(BUF+4).l,0
        move.l  #0x0000000F,-(%sp)              | MOVE to -(A7)
        move.l  (%sp)+,%d0
        expect  %d0,0x0000000F
        exg     %d0,%d4
        expect  %d0,0xFFFFFFFE
        expect  %d4,0x0000000F
        lea     0x1234.w,%a3
        lea     0x5678.w,%a4
        exg     %a3,%a4
        expect_a %a3,0x5678
        expect_a %a4,0x1234
        move.l  #0x12340080,%d0
        set_ccr 0
        ext.w   %d0                             | the low word becomes 0xFF80, N
        expect_ccr 0x08
        expect  %d0,0x1234FF80
        ext.l   %d0
        expect  %d0,0xFFFFFF80
        move.l  #0x8000,%d0
        set_ccr 0
        swap    %d0
        expect_ccr 0x08
        expect  %d0,0x80000000
        rts

word_table:
        .word   0x0010, 0x0020, 0x0030

arithmetic:
        move.l  #0x123456FF,%d0
        moveq   #1,%d1
        add.b   %d1,%d0                         | 0xFF + 1: X C Z
        expect_ccr 0x15
        expect  %d0,0x12345600
        move.w  #0x7FFF,%d0
        addq.w  #1,%d0                          | 0x7FFF + 1: N V
        expect_ccr 0x0A
        expect  %d0,0x12348000
        moveq   #0,%d0
        subq.l  #1,%d0                          | 0 - 1: X N C
        expect_ccr 0x19
        expect  %d0,0xFFFFFFFF
        moveq   #5,%d0
        moveq   #5,%d1
        set_ccr 0x10
        cmp.b   %d1,%d0                         | CMP leaves X
        expect_ccr 0x14
        set_ccr 0
        sub.b   %d1,%d0                         | SUB sets X from C
        expect_ccr 0x04
        move.l  #0xFFFF,%a0
        set_ccr 0x0A
        addq.w  #1,%a0                          | all 32 bits, flags untouched
        expect_ccr 0x0A
        expect_a %a0,0x10000
        subq.l  #8,%a0
        expect_a %a0,0xFFF8
        moveq   #0,%d0
        moveq   #0,%d1
        set_ccr 0x04
        addx.b  %d1,%d0                         | zero result keeps Z set
        expect_ccr 0x04
        set_ccr 0
        addx.b  %d1,%d0                         | and clear
        expect_ccr 0x00
        moveq   #1,%d1
        set_ccr 0x14
        addx.b  %d1,%d0                         | 0 + 1 + X = 2, Z cleared
        expect_ccr 0x00
        expect  %d0,2
        set_ccr 0x10
        subx.l  %d1,%d0                         | 2 - 1 - 1 = 0
        expect_ccr 0x00
        expect  %d0,0
        set_ccr 0x10
        subx.w  %d1,%d0                         | 0 - 1 - 1: X N C
        expect_ccr 0x19
        expect  %d0,0x0000FFFE
        moveq   #-128,%d0
        neg.b   %d0                             | NEG.B 0x80: N V X C
        expect_ccr 0x1B
        expect  %d0,0xFFFFFF80
        moveq   #0,%d0
        neg.l   %d0
        expect_ccr 0x04
        moveq   #0,%d0
        set_ccr 0x04
        negx.b  %d0                             | 0 - 0 - 0: nothing set, Z kept
        expect_ccr 0x04
        set_ccr 0x14
        negx.b  %d0                             | 0 - 0 - 1 = 0xFF: X N C, Z cleared
        expect_ccr 0x19
        expect  %d0,0x000000FF
        moveq   #-1,%d0
        movea.l %d0,%a0
        set_ccr 0
        cmpa.w  #0xFFFF,%a0                     | the source word sign-extended
        expect_ccr 0x04
        move.l  #0x89,%d0
        cmpi.b  #0x89,%d0
        expect_ccr 0x04
        cmpi.l  #0x8A,%d0
        expect_ccr 0x19 & 0x0F | 0x00           | 0x89 - 0x8A: N C (X untouched, clear)
        lea     BUF,%a0
        move.l  #0x11223344,(%a0)
        addi.l  #0x01010101,(%a0)
        expect_mem l,(BUF).l,0x12233445
        subi.w  #0x0045,(2,%a0)
        expect_mem l,(BUF).l,0x12233400
        addq.b  #1,(3,%a0)
        expect_mem l,(BUF).l,0x12233401
        move.l  #0x100,%d0
        add.l   %d0,(%a0)                       | ADD Dn,memory
        expect_mem l,(BUF).l,0x12233501
        sub.w   %d0,(2,%a0)
        expect_mem l,(BUF).l,0x12233401
        moveq   #3,%d1
        add.w   (2,%a0),%d1                     | ADD memory,Dn
        expect  %d1,0x00003404
        sub.l   (%a0),%d1
        expect  %d1,0xEDDD0003
        lea     BUF,%a1
        adda.w  #8,%a1
        expect_a %a1,BUF+8
        suba.l  #4,%a1
        expect_a %a1,BUF+4
        adda.l  %d0,%a1
        suba.w  (0x400).w,%a1                   | minus 0x46FC
        expect_a %a1,BUF+4+0x100-0x46FC
        set_ccr 0
        cmpa.l  #BUF+4+0x100-0x46FC,%a1
        expect_ccr 0x04
        move.l  #0x00050005,(%a0)
        lea     BUF,%a1
        lea     BUF+2,%a2
        cmpm.w  (%a1)+,(%a2)+                   | CMPM: both step
        expect_ccr 0x04
        expect_a %a2,BUF+4
        cmpm.b  (%a1)+,(%a2)+
        expect_a %a1,BUF+3
        lea     BUF+4,%a2
        move.l  #0x00000001,(%a2)
        move.l  #0x0000FFFF,(4,%a2)
        lea     BUF+8,%a0
        lea     BUF+12,%a1
        set_ccr 0x04
        addx.w  -(%a0),-(%a1)                   | 0xFFFF + 1: 0, X C, Z kept
        expect_ccr 0x15
        expect_mem l,(BUF+8).l,0x00000000
        subx.w  -(%a0),-(%a1)                   | 0 - 0 - 1 = 0xFFFF: X N C
        expect_ccr 0x19
        expect_mem l,(BUF+8).l,0xFFFF0000
        tst.w   (BUF+8).l
        expect_ccr 0x18
        clr.l   (BUF+8).l
        tst.l   (BUF+8).l
        expect_ccr 0x14
        not.w   (BUF+10).l
        expect_mem l,(BUF+8).l,0x0000FFFF
        rts

logic:
        move.l  #0xF0F0F0F0,%d0
        move.l  #0x0FF00FF0,%d1
        and.l   %d1,%d0
        expect  %d0,0x00F000F0
        or.w    #0x0F00,%d0
        expect  %d0,0x00F00FF0
        eor.b   %d1,%d0
        expect  %d0,0x00F00F00
        andi.b  #0xFB,%d0
        expect  %d0,0x00F00F00
        set_ccr 0
        ori.w   #0x8000,%d0
        expect_ccr 0x08
        expect  %d0,0x00F08F00
        eori.l  #0xFFFFFFFF,%d0
        expect  %d0,0xFF0F70FF
        not.b   %d0
        expect  %d0,0xFF0F7000
        lea     BUF,%a0
        move.l  #0x0000FFFF,(%a0)
        andi.w  #0x0F0F,(2,%a0)
        ori.b   #0x80,(%a0)
        eori.w  #0x00FF,(%a0)
        expect_mem l,(BUF).l,0x80FF0F0F
        and.w   %d1,(%a0)                       | AND Dn,memory
        or.l    %d1,(%a0)
        eor.w   %d1,(2,%a0)
        expect_mem l,(BUF).l,0x0FF0000F
        move.l  (%a0),%d2
        and.b   (%a0),%d2                       | AND memory,Dn
        or.w    (2,%a0),%d2
        expect  %d2,0x0FF0000F
        clr.b   %d2
        clr.w   %d2
        expect_ccr 0x04
        clr.l   %d2
        expect  %d2,0
        rts

multiply_divide:
        move.l  #0x1234FFFF,%d0
        move.w  #0xFFFF,%d1
        mulu.w  %d1,%d0
        expect_ccr 0x08
        expect  %d0,0xFFFE0001
        moveq   #-1,%d0
        muls.w  #-1,%d0
        expect  %d0,1
        moveq   #100,%d0
        muls.w  #-3,%d0
        expect  %d0,0xFFFFFED4
        mulu.w  #0x60,%d0
        expect  %d0,0x0005F7F8*0+0xFED4*0x60
        move.l  #0x12345678,%d0
        moveq   #0,%d1
        set_ccr 0x10
        divu.w  %d1,%d0                         | by zero: N V, X kept, unchanged
        expect_ccr 0x1A
        expect  %d0,0x12345678
        move.l  #0x10000,%d0
        moveq   #1,%d1
        divu.w  %d1,%d0                         | overflow
        expect_ccr 0x1A
        expect  %d0,0x10000
        moveq   #100,%d0
        divu.w  #7,%d0                          | 14 remainder 2
        expect_ccr 0x10
        expect  %d0,0x0002000E
        move.l  #0x80000000,%d0
        moveq   #-1,%d1
        divs.w  %d1,%d0                         | overflow on the magnitudes
        expect_ccr 0x1A
        expect  %d0,0x80000000
        moveq   #0,%d1
        divs.w  %d1,%d0                         | by zero
        expect_ccr 0x1A
        move.l  #0x10000,%d0
        divs.w  #2,%d0                          | 32768 does not fit
        expect_ccr 0x1A
        expect  %d0,0x10000
        move.l  #0xFFFF0000,%d0
        divs.w  #2,%d0                          | -32768 fits
        expect_ccr 0x18
        expect  %d0,0x00008000
        moveq   #-7,%d0
        lea     two,%a0
        divs.w  (%a0),%d0                       | -3 remainder -1
        expect  %d0,0xFFFFFFFD
        rts
two:    .word   2

shifts:
        moveq   #0x40,%d0
        set_ccr 0
        asl.b   #1,%d0                          | sign change: V
        expect_ccr 0x0A
        moveq   #0x40,%d0
        asl.b   #2,%d0                          | sign 0 before and after: no V
        expect_ccr 0x15
        move.l  #0xC0,%d0
        asl.b   #2,%d0
        expect_ccr 0x17
        move.l  #0x12340001,%d0
        moveq   #16,%d1
        lsl.w   %d1,%d0                         | by the width: C from bit 0
        expect_ccr 0x15
        expect  %d0,0x12340000
        moveq   #1,%d0
        moveq   #17,%d1
        lsl.w   %d1,%d0                         | past the width
        expect_ccr 0x04
        move.l  #0x80000000,%d0
        moveq   #32,%d1
        lsr.l   %d1,%d0
        expect_ccr 0x15
        moveq   #40,%d1
        move.l  #0x80000000,%d0
        lsr.l   %d1,%d0
        expect_ccr 0x04
        move.l  #0x80000000,%d0
        asr.l   %d1,%d0                         | negative by 40: all ones
        expect_ccr 0x19
        expect  %d0,0xFFFFFFFF
        moveq   #0x7F,%d0
        asr.l   %d1,%d0
        expect_ccr 0x04
        move.l  #0x80,%d0
        moveq   #64,%d1                         | a count of 64 is 0
        set_ccr 0x11
        asr.b   %d1,%d0
        expect_ccr 0x18
        expect  %d0,0x80
        moveq   #63,%d1
        move.l  #0xFFFF,%d0
        lsr.w   %d1,%d0
        expect_ccr 0x04
        expect  %d0,0
        moveq   #0,%d1
        move.l  #0x81,%d0
        set_ccr 0x11
        roxl.b  %d1,%d0                         | by 0: C cleared, X kept
        expect_ccr 0x18
        moveq   #8,%d1
        move.l  #0x81,%d0
        set_ccr 0x00
        rol.b   %d1,%d0                         | unchanged, C = bit 0
        expect_ccr 0x09
        expect  %d0,0x81
        moveq   #17,%d1
        move.l  #0x00010003,%d0
        ror.w   %d1,%d0                         | as by 1
        expect  %d0,0x00018001
        moveq   #9,%d1
        move.l  #0x5A,%d0
        set_ccr 0x10
        roxl.b  %d1,%d0                         | by the width + 1: value and X back
        expect_ccr 0x11
        expect  %d0,0x5A
        move.l  #0x80,%d0
        set_ccr 0
        roxl.b  #1,%d0
        expect_ccr 0x15
        moveq   #1,%d0
        set_ccr 0x10
        roxr.w  #1,%d0                          | X in at the top, bit 0 out to X
        expect_ccr 0x19
        expect  %d0,0x8000
        move.l  #0x12345678,%d0
        rol.l   #8,%d0
        expect  %d0,0x34567812
        ror.w   #4,%d0
        expect  %d0,0x34562781
        lsr.b   #3,%d0
        expect  %d0,0x34562710
        asr.w   #8,%d0
        expect  %d0,0x34560027
        moveq   #2,%d2
        rol.w   %d2,%d0                         | by a register count
        expect  %d0,0x3456009C
        lsl.l   %d2,%d0
        expect  %d0,0xD1580270
        lea     BUF,%a0
        move.l  #0x40000001,(%a0)
        asl.w   (%a0)                           | memory word, one bit
        expect_ccr 0x0A
        lsr.w   (2,%a0)
        expect_ccr 0x15
        roxr.w  (%a0)
        ror.w   (%a0)+
        rol.w   -(%a0)
        roxl.w  (%a0)
        asr.w   (%a0)
        lsl.w   (BUF+2).l
        expect_mem l,(BUF).l,0xC0000000
        rts

bits:
        move.l  #0x00000200,%d0
        btst    #9,%d0
        expect_ccr 0x00
        lea     BUF,%a0
        move.b  #0x02,(%a0)
        btst    #9,(%a0)                        | a byte: bit 9 is bit 1
        expect_ccr 0x00
        btst    #0,(%a0)
        expect_ccr 0x04
        moveq   #0x21,%d2
        moveq   #0,%d1
        bset    %d2,%d1                         | bit 33 of a register is bit 1
        expect  %d1,2
        set_ccr 0
        bclr    #1,%d1
        expect_ccr 0x00
        expect  %d1,0
        bchg    %d2,%d1
        expect  %d1,2
        move.l  %sp,%a4
        move.w  #0x0100,-(%sp)
        bset    #3,(%sp)+                       | A7 moves by 2, once
        move.w  (-2,%sp),%d0
        cmpa.l  %sp,%a4
        bsr     record
        expect  %d0,0x00000900
        moveq   #6,%d4
        set_ccr 0
        btst    %d4,#0x44                       | BTST Dm,#data
        expect_ccr 0x00
        moveq   #3,%d4
        set_ccr 0
        btst    %d4,#0x44
        expect_ccr 0x04
        bset    %d4,(%a0)
        bchg    #7,(%a0)
        bclr    %d4,(BUF).l
        btst    %d4,(1,%a0)
        expect_mem b,(BUF).l,0x82
        rts

blocks:
        move.l  %sp,%a4
        move.l  #0x13572468,%d0
        movem.l %d0/%sp,-(%sp)                  | A7 is written already lowered
        cmpa.l  #0,%a4
        move.l  (%sp),%d1
        expect  %d1,0x13572468
        move.l  4(%sp),%d1
        sub.l   %a4,%d1
        expect  %d1,0xFFFFFFFC
        move.l  %a4,%d1
        sub.l   %sp,%d1
        expect  %d1,8
        addq.l  #8,%sp
        lea     BUF,%a0
        move.l  #0x8001FFFE,(%a0)
        movem.w (%a0)+,%d1/%a1                  | sign-extended words, A0 + 4
        expect  %d1,0xFFFF8001
        expect_a %a1,0xFFFFFFFE
        expect_a %a0,BUF+4
        moveq   #1,%d0
        moveq   #2,%d1
        moveq   #3,%d2
        moveq   #4,%d3
        movem.l %d0-%d3,-(%a0)                  | mask 0x000F
        expect_a %a0,BUF-12
        movem.l %d0-%d3,(BUF+16).l              | to an absolute long address
        expect_mem l,(BUF+28).l,4
        moveq   #0,%d0
        moveq   #0,%d3
        movem.l (%a0)+,%d0-%d3
        expect  %d0,1
        expect  %d3,4
        move.l  #0x11223344,%d1
        lea     BUF,%a0
        clr.l   (8,%a0)
        movep.l %d1,(1,%a0)                     | odd bytes of four words
        movep.w %d1,(8,%a0)
        expect_mem l,(BUF).l,0x00110022
        expect_mem l,(BUF+4).l,0x00330044
        expect_mem w,(BUF+8).l,0x3300
        expect_mem w,(BUF+10).l,0x4400
        move.l  #0xAAAAAAAA,%d2
        movep.w (8,%a0),%d2                     | the high word stays
        expect  %d2,0xAAAA3344
        movep.l (1,%a0),%d3
        expect  %d3,0x11223344
        movem.l %d0-%d7/%a0-%a6,-(%sp)          | as the interrupt handlers do
        moveq   #0,%d0
        movea.l %d0,%a6
        movem.l (%sp)+,%d0-%d7/%a0-%a6
        cmpa.l  #RESULTS,%a6
        bsr     record
        rts

decimal:
        move.l  #0x45,%d0
        move.l  #0x38,%d1
        set_ccr 0
        abcd    %d0,%d1                         | 45 + 38 = 83: N V
        expect_ccr 0x0A
        expect  %d1,0x83
        move.l  #0x99,%d0
        moveq   #1,%d1
        set_ccr 0x04
        abcd    %d1,%d0                         | 99 + 1 = 00 carry, Z kept
        expect_ccr 0x15
        expect  %d0,0
        moveq   #1,%d0
        moveq   #0x10,%d1
        set_ccr 0
        sbcd    %d0,%d1                         | 10 - 1 = 09
        expect_ccr 0x00
        expect  %d1,0x09
        moveq   #0,%d1
        sbcd    %d0,%d1                         | 00 - 1 = 99 borrow
        expect_ccr 0x19
        expect  %d1,0x99
        lea     BUF,%a0
        move.l  #0x12340199,(%a0)               | 0x1234 + 0x0199 as BCD words, byte by byte
        lea     BUF+2,%a1
        lea     BUF+4,%a2
        set_ccr 0x04
        abcd    -(%a1),-(%a2)                   | low bytes: 34 + 99
        abcd    -(%a1),-(%a2)                   | high bytes: 12 + 01 + 1
        expect_ccr 0x00
        expect_mem w,(BUF+2).l,0x1433
        lea     BUF+1,%a1
        lea     BUF+3,%a2
        set_ccr 0
        sbcd    -(%a1),-(%a2)                   | 14 - 12 = 02
        expect_mem b,(BUF+2).l,0x02
        rts

status:
        set_ccr 0
        ori.b   #0x1F,%ccr
        expect_ccr 0x1F
        set_ccr 0x1F
        andi.b  #0x0A,%ccr
        expect_ccr 0x0A
        set_ccr 0x0A
        eori.b  #0x1F,%ccr
        expect_ccr 0x15
        ori.w   #0x0700,%sr                     | mask all interrupts
        andi.w  #0xF8FF,%sr                     | and accept them again
        move.w  #0x2000,%sr                     | supervisor, mask 0
        rts

| Every condition taken and not taken, short and word.
branches:
        condition hi,0x00,0x01
        condition ls,0x01,0x00
        condition cc,0x00,0x01
        condition cs,0x01,0x00
        condition ne,0x00,0x04
        condition eq,0x04,0x00
        condition vc,0x00,0x02
        condition vs,0x02,0x00
        condition pl,0x00,0x08
        condition mi,0x08,0x00
        condition ge,0x0A,0x08
        condition lt,0x08,0x0A
        condition gt,0x00,0x04
        condition le,0x02,0x00
        moveq   #0,%d2                          | DBF with counts 0, 1 and many
        moveq   #0,%d1
1:      addq.l  #1,%d2
        dbf     %d1,1b
        expect  %d2,1
        expect  %d1,0x0000FFFF
        moveq   #0,%d2
        moveq   #1,%d1
2:      addq.l  #1,%d2
        dbf     %d1,2b
        expect  %d2,2
        moveq   #0,%d2
        move.l  #0x00070063,%d1                 | the high word stays
3:      addq.l  #1,%d2
        dbf     %d1,3b
        expect  %d2,100
        expect  %d1,0x0007FFFF
        bra.s   4f
        nop
4:      bra.w   5f
        nop
5:      rts

| Calls and jumps in every form; each target adds its own weight to %d3.
calls:
        moveq   #0,%d3
        bsr.s   add1
        bsr.w   add2
        jsr     (low_add4).w
        jsr     (add8).l
        jsr     add16(%pc)
        lea     add32,%a0
        jsr     (%a0)
        moveq   #0,%d0
        jsr     (call_list,%pc,%d0.w)
        expect  %d3,0x7F
        jmp     (low_jump).w                    | which jumps on with JMP abs.L
jmp2:   jmp     jmp3(%pc)
jmp3:   lea     jmp4,%a0
        jmp     (%a0)
jmp4:   moveq   #2,%d0
        jmp     (jmp_list,%pc,%d0.w)
jmp_list:
        bra.s   jmp_bad
        bra.s   jmp5
jmp_bad:
        addq.l  #1,%d3
jmp5:   expect  %d3,0x7F
        rts
call_list:
        bra.w   add64
add1:   addq.l  #1,%d3
        rts
add2:   addq.l  #2,%d3
        rts
add8:   addq.l  #8,%d3
        rts
add16:  addq.l  #8,%d3
        addq.l  #8,%d3
        rts
add32:  moveq   #32,%d0
        add.l   %d0,%d3
        rts
add64:  moveq   #64,%d0
        add.l   %d0,%d3
        rts

| The three jump-table idioms.
tables:
        moveq   #0,%d3
        moveq   #4,%d0                          | word offsets read by MOVE.W, used by JSR
        move.w  (offsets,%pc,%d0.w),%d0
        jsr     (offsets,%pc,%d0.w)
        expect  %d3,3
        moveq   #2,%d0
        move.w  (offsets,%pc,%d0.w),%d0
        jmp     (offsets,%pc,%d0.w)
offsets:
        .word   case0-offsets, case1-offsets, case2-offsets
case0:  moveq   #1,%d3
        rts
case1:  moveq   #2,%d3
        bra.s   after_offsets
case2:  moveq   #3,%d3
        rts
after_offsets:
        expect  %d3,2
        moveq   #8,%d0                          | BRA list entered by JMP (d8,PC,Xn)
        jmp     (bras,%pc,%d0.w)
bras:   bra.w   bra0
        bra.w   bra1
        bra.w   bra2
bra0:   moveq   #10,%d3
        bra.s   after_bras
bra1:   moveq   #11,%d3
        bra.s   after_bras
bra2:   moveq   #12,%d3
after_bras:
        expect  %d3,12
        lea     longs(%pc),%a0                  | long addresses loaded by MOVEA.L
        moveq   #4,%d0
        movea.l (0,%a0,%d0.w),%a1
        jsr     (%a1)
        expect  %d3,21
        moveq   #8,%d0
        movea.l (longs,%pc,%d0.w),%a1
        jsr     (%a1)
        expect  %d3,22
        rts
longs:  .long   long0, long1, long2, 0
long0:  moveq   #20,%d3
        rts
long1:  moveq   #21,%d3
        rts
long2:  moveq   #22,%d3
        rts

| Decodings the flow reaches inside other instructions and in data.
odd_decodings:
        bsr.s   inner                           | MOVE.L #imm,D0; RTS
        expect  %d0,0x4E714E75
        moveq   #0,%d0
        bsr.s   inner+2                         | the immediate's words: NOP; RTS
        expect  %d0,0
        moveq   #0,%d6
        bsr.s   data_words                      | data after an RTS, run as ORI
        expect  %d6,0x00000012
        rts
inner:  move.l  #0x4E714E75,%d0
        rts
        rts                                     | data follows
data_words:
        .word   0x0000, 0x0000                  | ORI.B #0,D0
        .word   0x0046, 0x0012                  | ORI.W #$12,D6
        .word   0x4E75                          | RTS

| The single instructions at the game's addresses (examples.s), called with known values.
examples:
        ori.w   #0x0700,%sr
        jsr     ex_andi_sr                      | the mask back to 0
        lea     example_longs,%a1
        moveq   #4,%d6
        jsr     ex_movea_indexed
        expect_a %a1,0x22222222
        move.l  #0x89,%d0
        set_ccr 0
        jsr     ex_cmpi                         | the immediate passes as 0xFFFFFF89
        expect_ccr 0x04
        lea     BUF+16,%a0
        moveq   #1,%d0
        moveq   #2,%d1
        moveq   #3,%d2
        moveq   #4,%d3
        jsr     ex_movem_store
        expect_a %a0,BUF
        expect_mem l,(BUF+12).l,4
        moveq   #3,%d0
        jsr     ex_move_pc_indexed
        expect  %d0,0x43
        lea     BUF+4,%a4
        jsr     ex_move_disp
        expect_mem l,(BUF).l,0x00100001
        move.l  %a6,-(%sp)
        lea     BUF+2,%a6                       | 0x10 at BUF+1 (from the MOVE above)...
        lea     BUF+4,%a0                       | ... plus 0x08 at BUF+3
        move.b  #0x08,(BUF+3).l
        set_ccr 0x04
        jsr     ex_abcd
        move.l  (%sp)+,%a6
        expect_mem b,(BUF+3).l,0x18
        lea     example_longs,%a3
        jsr     ex_suba                         | minus the word 0x1111 at +2
        expect_a %a3,example_longs-0x1111
        move.l  #0x12340100,%d0
        jsr     ex_mulu
        expect  %d0,0x6000
        moveq   #0x41,%d0
        set_ccr 0x10
        jsr     ex_addx
        expect  %d0,0x83
        set_ccr 0x00
        jsr     ex_eori_ccr
        expect_ccr 0x01
        move.l  %a6,-(%sp)
        lea     example_words,%a6
        moveq   #-100,%d0
        jsr     ex_divs                         | by 7: -14 remainder -2
        expect  %d0,0xFFFEFFF2
        moveq   #2,%d0
        move.l  #100000,%d3
        jsr     ex_divu                         | by the word at 66(A6): 1000
        move.l  (%sp)+,%a6
        expect  %d3,0x00000064
        moveq   #0,%d0
        set_ccr 0x10
        jsr     ex_negx
        expect_ccr 0x19
        expect  %d0,0xFF
        moveq   #0x21,%d2
        moveq   #0,%d1
        jsr     ex_bset
        expect  %d1,2
        moveq   #64,%d2
        move.l  #0x8001,%d4
        jsr     ex_rol                          | a count of 64 is 0
        expect  %d4,0x8001
        moveq   #4,%d2
        jsr     ex_rol
        expect  %d4,0x0018
        rts

example_longs:
        .long   0x11111111, 0x22222222
example_words:
        .word   7
        .rept   32
        .word   0
        .endr
        .word   1000
