| The stress scene: the busiest frame the board test set makes, for measuring whole frames.
| Chosen instead of the demonstration when both player 1's and player 2's start are held as the
| program starts (scene_init). Every layer is scrolled line by line and blended over the ones
| behind it, 256 sprites of one to eight cells move and zoom in and out, with shadows of all
| three groups and a few blended, and the sound program keeps all 16 channels playing with their
| reverb sends. The palette is the bus scene's.

        .equ    STRESS_T, SCENE_VARS+0          | word: frames animated

stress_init:
        movem.l %d0-%d7/%a0-%a1,-(%sp)
        bsr     layer_grid
        lea     TESSEL,%a0
        move.w  #0x00FF,2(%a0)                  | register 1: flips enabled on every layer
        move.w  #0x0080,6(%a0)                  | register 3: split mode 2
        move.w  #0x0000,10(%a0)                 | register 5: every layer line by line
        move.l  #0x00000020,32(%a0)             | registers 16-19: vertical scrolls 0, 32,
        move.l  #0x00400060,36(%a0)             | 64 and 96
        move.w  #0x001B,48(%a0)                 | register 24: line-scroll tables in page 15
| Tile pages 0-7. Cell i of page p: colour code (3i + 2 (i >> 6) + 7p) AND 15 with the flips of
| i's bits 4-5; on layer 0's pages the patterned tiles 8-39, on the others holes, the
| checkerboard, the corner mark and patterned tiles mixed.
        moveq   #0,%d3
1:      move.w  %d3,%d0
        bsr     select_page
        lea     VRAM_WINDOW,%a1
        moveq   #0,%d1
2:      move.w  %d1,%d4
        lsr.w   #6,%d4                          | the cell's row
        move.w  %d1,%d0
        mulu    #3,%d0
        add.w   %d4,%d0
        add.w   %d4,%d0
        move.w  %d3,%d2
        mulu    #7,%d2
        add.w   %d2,%d0
        andi.w  #15,%d0
        lsl.w   #4,%d0
        move.w  %d1,%d2
        lsr.w   #2,%d2
        andi.w  #0x0C,%d2
        or.w    %d2,%d0
        move.w  %d0,(%a1)+                      | attribute
        cmpi.w  #2,%d3
        bcc.s   3f
        move.w  %d4,%d0                         | layer 0: 8 + (i + 5 row + p) AND 31
        mulu    #5,%d0
        add.w   %d1,%d0
        add.w   %d3,%d0
        bra.s   5f
3:      move.w  %d4,%d0                         | t = (i + 2 row + 3 p) AND 7
        add.w   %d0,%d0
        add.w   %d1,%d0
        add.w   %d3,%d0
        add.w   %d3,%d0
        add.w   %d3,%d0
        andi.w  #7,%d0
        moveq   #0,%d2
        cmpi.w  #2,%d0
        bcs.s   6f                              | 0, 1: a hole
        moveq   #7,%d2
        beq.s   6f                              | 2: the checkerboard
        moveq   #3,%d2
        cmpi.w  #3,%d0
        beq.s   6f                              | 3: the corner mark
        move.w  %d1,%d0                         | else 8 + (5i + p) AND 31
        mulu    #5,%d0
        add.w   %d3,%d0
5:      andi.w  #31,%d0
        addq.w  #8,%d0
        move.w  %d0,%d2
6:      move.w  %d2,(%a1)+                      | code
        addq.w  #1,%d1
        cmpi.w  #2048,%d1
        bne.s   2b
        addq.w  #1,%d3
        cmpi.w  #8,%d3
        bne     1b
        lea     stress_priorel,%a1
        bsr     priorel_set
        lea     stress_blendel,%a1
        bsr     blendel_set
        move.w  #0x0000,SPRIGG_WREG6
| Sprites: the words that stay. Sprite s: size stress_sizes[s AND 7], flips from s's bits 5-6,
| order byte 7s; cells from block s AND 63 (odd blocks carry the shadow pen); palette part
| s AND 31 and priority s AND 7; shadow code from s's bits 3-4; blended when s AND 15 is 5.
        lea     SPRITE_RAM,%a0
        lea     stress_sizes,%a1
        moveq   #0,%d5
7:      move.w  %d5,%d0
        andi.w  #7,%d0
        add.w   %d0,%d0
        move.w  (%a1,%d0.w),%d1
        move.w  %d5,%d0
        lsl.w   #7,%d0
        andi.w  #0x3000,%d0
        or.w    %d0,%d1
        move.w  %d5,%d0
        mulu    #7,%d0
        andi.w  #0xFF,%d0
        or.w    %d0,%d1
        ori.w   #0x8000,%d1
        move.w  %d1,(%a0)+                      | word 0
        move.w  %d5,%d1
        andi.w  #63,%d1
        lsl.w   #6,%d1
        move.w  %d5,%d0
        lsr.w   #2,%d0
        andi.w  #63,%d0
        or.w    %d0,%d1
        move.w  %d1,(%a0)+                      | word 1
        clr.l   (%a0)+                          | words 2-5: every frame
        move.l  #0x00400040,(%a0)+
        move.w  %d5,%d1
        andi.w  #31,%d1
        move.w  %d5,%d0
        andi.w  #7,%d0
        lsl.w   #5,%d0
        or.w    %d0,%d1
        move.w  %d5,%d0
        lsl.w   #7,%d0
        andi.w  #0x0C00,%d0
        or.w    %d0,%d1
        move.w  %d5,%d0
        andi.w  #15,%d0
        cmpi.w  #5,%d0
        bne.s   8f
        ori.w   #0x0300,%d1
8:      move.w  %d1,(%a0)+                      | word 6
        clr.w   (%a0)+                          | word 7
        addq.w  #1,%d5
        cmpi.w  #256,%d5
        bne.s   7b
        bsr     stress_frame                    | positions and scrolls before the first frame
        moveq   #CMD_ALL,%d0
        moveq   #0,%d1
        bsr     soundqueue_push
        movem.l (%sp)+,%d0-%d7/%a0-%a1
        rts

| Mixers: layers 3, 2, 1, 0 from front to back, blended with selectors 1, 3, 2, 1; sprites on
| palette part 2; shadow groups 0-2 active, at priorities 0x10, 0x20 and 0x30.
stress_priorel:
        .byte   45, 0x1F                        | everything drawn
        .byte   7, 0x38, 10, 0x28, 13, 0x18, 14, 0x08   | layers 0-3
        .byte   33, 0x79                        | selectors 1, 2, 3, 1
        .byte   23, 0, 24, 1, 25, 2, 26, 3      | palette banks 0-3
        .byte   27, 0x02                        | sprite palette part
        .byte   37, 0x10, 38, 0x20, 39, 0x30    | shadow priorities
        .byte   0xFF
        .even
stress_blendel:
        .word   0, 0x0018, 1, 0x2838            | background 0x182838
        .word   2, 0x01E0, 3, 0x01E0, 4, 0x01F0 | group 0: red -32, green -32, blue -16
        .word   5, 0, 6, 0, 7, 0x0030           | group 1: blue +48
        .word   8, 0x0030, 9, 0x0010, 10, 0     | group 2: red +48, green +16
        .word   13, 0x0010                      | selector 1 at level 123
        .word   14, 0x2508                      | selector 2 at 132, 3 at 189
        .word   15, 0x0001                      | drawing on
        .word   0xFFFF

| Word 0's size bits (width in bits 8-9, height in bits 10-11): 1 x 1, 2 x 1, 2 x 2, 4 x 1,
| 1 x 2, 4 x 2, 2 x 1, 2 x 2 cells.
stress_sizes:
        .word   0x0000, 0x0100, 0x0500, 0x0200, 0x0400, 0x0600, 0x0100, 0x0500

| One frame (called from the level 6 handler, which saves every register): every sprite's
| position and zoom on sines of the frame count, and every layer's line-scroll entries for the
| 224 rows on screen, a scroll of its own speed plus a wave.
stress_frame:
        addq.w  #1,STRESS_T
        move.w  STRESS_T,%d7
        lea     sine,%a1
| Sprites: angles kept doubled (word offsets into the sine table).
        lea     SPRITE_RAM+4,%a0                | word 2 of sprite 0
        move.w  %d7,%d2
        lsl.w   #2,%d2                          | x: 2 steps a frame
        move.w  %d7,%d3
        mulu    #6,%d3                          | y: 3 steps a frame
        move.w  %d7,%d4
        lsl.w   #3,%d4                          | zoom: 4 steps a frame
        move.w  #255,%d5
1:      andi.w  #0x1FE,%d2
        andi.w  #0x1FE,%d3
        andi.w  #0x1FE,%d4
        move.w  (%a1,%d3.w),%d1
        neg.w   %d1
        addi.w  #SPRITE_Y0-112,%d1
        move.w  %d1,(%a0)+                      | word 2: row 112 + 127 sin
        move.w  (%a1,%d2.w),%d0
        move.w  %d0,%d1
        asr.w   #1,%d1
        add.w   %d1,%d0
        addi.w  #SPRITE_X0+192,%d0
        andi.w  #0x3FF,%d0
        move.w  %d0,(%a0)+                      | word 3: column 192 + 190 sin
        move.w  (%a1,%d4.w),%d0
        asr.w   #2,%d0
        addi.w  #70,%d0
        move.w  %d0,(%a0)+                      | word 4: zoom 70 + 32 sin
        move.w  %d4,%d1
        addi.w  #128,%d1
        andi.w  #0x1FE,%d1
        move.w  (%a1,%d1.w),%d0
        asr.w   #2,%d0
        addi.w  #70,%d0
        move.w  %d0,(%a0)+                      | word 5: zoom 70 + 32 cos
        lea     8(%a0),%a0                      | word 2 of the next sprite
        addi.w  #74,%d2
        addi.w  #118,%d3
        addi.w  #46,%d4
        dbf     %d5,1b
| Line scroll: layer L's entries for rows 16-239 start at entry 16 + 32L (its vertical scroll),
| at byte 2048L + 4 (16 + 32L) of page 15. Entry = (L + 1) x t x (1 or -1) + the wave
| sin(4 row + 2 (L + 1) t) >> (3 - L).
        moveq   #15,%d0
        bsr     select_page
        lea     VRAM_WINDOW+64,%a0
        moveq   #0,%d6                          | layer
2:      move.w  %d7,%d3
        move.w  %d6,%d0
        addq.w  #1,%d0
        mulu    %d0,%d3                         | base: (L + 1) t
        btst    #0,%d6
        beq.s   3f
        neg.w   %d3                             | odd layers the other way
3:      move.w  %d7,%d2
        mulu    %d0,%d2
        lsl.w   #2,%d2                          | wave phase, doubled
        moveq   #3,%d4
        sub.w   %d6,%d4                         | the wave's shift
        move.w  #223,%d5
4:      andi.w  #0x1FE,%d2
        move.w  (%a1,%d2.w),%d0
        asr.w   %d4,%d0
        add.w   %d3,%d0
        ext.l   %d0
        move.l  %d0,(%a0)+
        addq.w  #8,%d2
        dbf     %d5,4b
        lea     2048-4*224+128(%a0),%a0         | the next layer's first entry
        addq.w  #1,%d6
        cmpi.w  #4,%d6
        bne.s   2b
        rts
