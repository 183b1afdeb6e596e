| Code that only an LEA before an indirect call or jump leads to. No hint names it, and the sweep
| of the gaps cannot find it either: each piece begins right after a word that the sweep reads as
| a JSR abs.L, whose address swallows the piece's first two words.
|
| idioms calls idiom_sub through LEA idiom_sub,A0 and JSR (A0), then goes on at idiom_cont
| through LEA idiom_cont,A1 and JMP (A1); idiom_cont stores the sum of both and returns to the
| caller of idioms.

        .equ    IDIOMS_RESULT, WORK_RAM+0xF00   | 0x1234 + 0x56789A once both pieces have run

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
