| Palettes as lists of ramps: the first colour, the count, then the red, green and blue of the
| first and of the last colour; the colours between are interpolated. 0xFFFF ends a list.

        .macro  ramp first, count, r0, g0, b0, r1, g1, b1
        .word   \first, \count
        .byte   \r0, \g0, \b0, \r1, \g1, \b1
        .endm

        .macro  colour index, r, g, b
        ramp    \index, 1, \r, \g, \b, \r, \g, \b
        .endm

| Writes the list at %a0 into palette RAM at brightness %d7 (0-16, 16 as written). Keeps every
| register.
palette_apply:
        movem.l %d0-%d6/%a0-%a2,-(%sp)
1:      move.w  (%a0)+,%d0                      | first colour
        cmpi.w  #0xFFFF,%d0
        beq.s   5f
        move.w  (%a0)+,%d6                      | count
        lsl.w   #2,%d0
        lea     PALETTE,%a1
        adda.w  %d0,%a1
        moveq   #0,%d5                          | k
2:      lea     0(%a0),%a2
        bsr.s   ramp_channel
        move.w  %d0,(%a1)+                      | red word
        bsr.s   ramp_channel
        move.w  %d0,%d4
        lsl.w   #8,%d4
        bsr.s   ramp_channel
        or.w    %d0,%d4
        move.w  %d4,(%a1)+                      | green and blue word
        addq.w  #1,%d5
        cmp.w   %d6,%d5
        bne.s   2b
        addq.l  #6,%a0
        bra.s   1b
5:      movem.l (%sp)+,%d0-%d6/%a0-%a2
        rts

| Channel value of colour %d5 of %d6 from the byte pair (%a2) and 3(%a2), scaled by %d7 / 16,
| into %d0; %a2 moves to the next channel. Uses %d1-%d3.
ramp_channel:
        moveq   #0,%d0
        move.b  (%a2),%d0
        moveq   #0,%d1
        move.b  3(%a2),%d1
        addq.l  #1,%a2
        sub.w   %d0,%d1                         | last - first
        move.w  %d6,%d2
        subq.w  #1,%d2
        beq.s   1f                              | a single colour
        muls    %d5,%d1
        divs    %d2,%d1
        add.w   %d1,%d0
1:      mulu    %d7,%d0
        lsr.w   #4,%d0
        rts
