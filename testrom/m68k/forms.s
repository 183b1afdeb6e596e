| Every operation class in every addressing mode and size the translator accepts. The results are
| folded into the checksum (R_FORMS); the tests compare the members with the decoder's plans on
| this code, and the conformance vectors check the forms themselves.

        .equ    FORMS_BUF, WORK_RAM+0x400       | 64 bytes of pattern, (A0) points into the middle

        | %d0 into the forms checksum (%d7).
        .macro  fold
        add.l   %d0,%d7
        rol.l   #3,%d7
        .endm

        | op.sz <every source form>,dst, then fold. \an: 1 when An may be a source.
        .macro  sources op,sz,dst,an=1
        \op\sz  %d1,\dst
        fold
        .if     \an
        \op\sz  %a2,\dst
        fold
        .endif
        \op\sz  (%a0),\dst
        fold
        \op\sz  (%a0)+,\dst
        fold
        \op\sz  -(%a0),\dst
        fold
        \op\sz  (6,%a0),\dst
        fold
        \op\sz  (-8,%a0,%d2.w),\dst
        fold
        \op\sz  (2,%a0,%a1.l),\dst
        fold
        \op\sz  (0x0404).w,\dst
        fold
        \op\sz  (FORMS_BUF+16).l,\dst
        fold
        \op\sz  forms_data(%pc),\dst
        fold
        \op\sz  (1f,%pc,%d2.w),\dst
        bra.s   2f
1:      .word   0x1234, 0x5678, 0x9ABC, 0x0DEF
2:      fold
        \op\sz  #0x35,\dst
        fold
        .endm

        | op.sz src,<every data-alterable destination>, then fold what it wrote. \dn: 1 when Dn may
        | be the destination.
        .macro  destinations op,sz,src,dn=1
        .if     \dn
        \op\sz  \src,%d0
        fold
        .endif
        \op\sz  \src,(%a0)
        \op\sz  \src,(%a0)+
        \op\sz  \src,-(%a0)
        \op\sz  \src,(6,%a0)
        \op\sz  \src,(-8,%a0,%d2.w)
        \op\sz  \src,(2,%a0,%a1.l)
        \op\sz  \src,(FORMS_BUF+16).l
        move.l  (%a0),%d0
        fold
        move.l  (4,%a0),%d0
        fold
        .endm

        | op.sz <every data-alterable destination> (one operand)
        .macro  single op,sz
        \op\sz  %d0
        fold
        \op\sz  (%a0)
        \op\sz  (%a0)+
        \op\sz  -(%a0)
        \op\sz  (6,%a0)
        \op\sz  (-8,%a0,%d2.w)
        \op\sz  (2,%a0,%a1.l)
        \op\sz  (FORMS_BUF+16).l
        move.l  (%a0),%d0
        fold
        .endm

forms:
        lea     FORMS_BUF,%a0
        move.l  #0x01234567,%d0
        moveq   #15,%d1
1:      move.l  %d0,(%a0)+                      | the pattern
        addi.l  #0x11111111,%d0
        dbf     %d1,1b
        lea     FORMS_BUF+32,%a0
        lea     0x2.w,%a1
        lea     0x3456.w,%a2
        moveq   #0,%d7
        move.l  #0x89ABCDEF,%d1
        moveq   #4,%d2

        | Moves.
        sources move,.b,%d0,0
        sources move,.w,%d0
        sources move,.l,%d0
        destinations move,.b,%d1
        destinations move,.w,%d1
        destinations move,.l,#0x7F00FF01
        sources movea,.w,%a3
        move.l  %a3,%d0
        fold
        sources movea,.l,%a3
        move.l  %a3,%d0
        fold

        | <ea>,Dn arithmetic and logic.
        .irp    op,add,sub,cmp
        sources \op,.b,%d0,0
        sources \op,.w,%d0
        sources \op,.l,%d0
        .endr
        .irp    op,and,or
        sources \op,.b,%d0,0
        sources \op,.w,%d0,0
        sources \op,.l,%d0,0
        .endr
        .irp    op,adda,suba,cmpa
        sources \op,.w,%a3
        sources \op,.l,%a3
        .endr
        move.l  %a3,%d0
        fold

        | Dn,<memory> and immediates to every data-alterable destination.
        .irp    op,add,sub,and,or
        destinations \op,.b,%d1,0
        destinations \op,.w,%d1,0
        destinations \op,.l,%d1,0
        .endr
        destinations eor,.b,%d1
        destinations eor,.w,%d1
        destinations eor,.l,%d1
        .irp    op,addi,subi,andi,ori,eori,cmpi
        destinations \op,.b,#0x5A
        destinations \op,.w,#0x8001
        destinations \op,.l,#0x00FF00FF
        .endr
        .irp    op,addq,subq
        destinations \op,.b,#3
        destinations \op,.w,#8
        destinations \op,.l,#1
        \op\().w #2,%a3
        \op\().l #5,%a3
        move.l  %a3,%d0
        fold
        .endr

        | One operand.
        .irp    op,clr,neg,negx,not,tst
        single  \op,.b
        single  \op,.w
        single  \op,.l
        .endr

        | Multiply and divide (the pattern has no zero words).
        .irp    op,mulu,muls,divu,divs
        sources \op,.w,%d0,0
        .endr

        | Shifts of a memory word.
        .irp    op,asl,asr,lsl,lsr,rol,ror,roxl,roxr
        \op\().w (%a0)
        \op\().w (%a0)+
        \op\().w -(%a0)
        \op\().w (6,%a0)
        \op\().w (-8,%a0,%d2.w)
        \op\().w (2,%a0,%a1.l)
        \op\().w (FORMS_BUF+16).l
        move.l  (%a0),%d0
        fold
        .endr
        | Shifts of a register by an immediate and by a register count, every size.
        moveq   #37,%d3
        .irp    op,asl,asr,lsl,lsr,rol,ror,roxl,roxr
        .irp    sz,.b,.w,.l
        move.l  %d1,%d0
        \op\sz  #1,%d0
        \op\sz  #8,%d0
        \op\sz  %d3,%d0
        fold
        .endr
        .endr

        | LEA in every control form; the register-pair forms in every size.
        lea     (%a0),%a3
        lea     (6,%a0),%a3
        lea     (-8,%a0,%d2.w),%a3
        lea     (0x0404).w,%a3
        lea     (FORMS_BUF+16).l,%a3
        lea     forms_data(%pc),%a3
        lea     (1f,%pc,%d2.w),%a3
        bra.s   2f
1:      .word   0, 0, 0, 0
2:
        move.l  %a3,%d0
        fold
        lea     FORMS_BUF+16,%a3
        lea     FORMS_BUF+32,%a4
        .irp    sz,.b,.w,.l
        cmpm\sz (%a3)+,(%a4)+
        move.l  %d1,%d0
        addx\sz %d2,%d0
        subx\sz %d1,%d0
        fold
        addx\sz -(%a3),-(%a4)
        subx\sz -(%a3),-(%a4)
        .endr
        move.l  %d1,%d0
        abcd    %d2,%d0
        sbcd    %d1,%d0
        fold
        abcd    -(%a3),-(%a4)
        sbcd    -(%a3),-(%a4)
        move.l  (%a4),%d0
        fold
        lea     FORMS_BUF+48,%a3
        movem.w %d0-%d3/%a1,-(%a3)
        movem.l %d0-%d2,-(%a3)
        movem.w (%a3)+,%d4-%d5
        movem.l (%a3)+,%d3-%d4/%a4
        movem.l %d1-%d2,(FORMS_BUF+8).l
        movem.w %d1-%d2,(FORMS_BUF+12).l
        move.l  %d4,%d0
        fold
        movep.w %d1,(1,%a0)
        movep.l %d1,(9,%a0)
        movep.w (0,%a0),%d0
        movep.l (8,%a0),%d0
        fold
        exg     %d0,%d1
        exg     %a3,%a4
        swap    %d0
        ext.w   %d0
        ext.l   %d0
        fold
        lea     FORMS_BUF+32,%a0                | as it was

        | Bit operations with an immediate and a register bit number, every destination.
        moveq   #13,%d3
        .irp    op,btst,bchg,bclr,bset
        move.l  %d1,%d0
        \op     #5,%d0
        \op     %d3,%d0
        \op     #6,(%a0)
        \op     %d3,(%a0)+
        \op     #7,-(%a0)
        \op     %d3,(6,%a0)
        \op     #0,(-8,%a0,%d2.w)
        \op     %d3,(2,%a0,%a1.l)
        \op     #1,(FORMS_BUF+16).l
        fold
        move.l  (%a0),%d0
        fold
        .endr
        btst    #2,(0x0404).w
        btst    %d3,(0x0404).w
        btst    #3,forms_data(%pc)
        btst    %d3,forms_data(%pc)
        btst    #4,(forms_data,%pc,%d2.w)
        btst    %d3,(forms_data,%pc,%d2.w)


        move.l  %d7,R_FORMS(%a6)
        rts

forms_data:
        .word   0x2468, 0x1357, 0xFEDC, 0xBA98
