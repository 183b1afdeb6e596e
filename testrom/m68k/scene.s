| What the scenes share: the page grid of the four layers, the VRAM page select and a sine table.

| The four layers side by side in the page grid, each two pages wide and one page high: layer 0
| on pages 0-1, layer 1 on pages 2-3, layer 2 on pages 4-5, layer 3 on pages 6-7. Every layer on.
layer_grid:
        move.l  %a0,-(%sp)
        lea     TESSEL,%a0
        move.l  #0x00000000,16(%a0)             | registers 8, 9: layers 0 and 1 on page row 0
        move.l  #0x00080008,20(%a0)             | registers 10, 11: layers 2 and 3 on row 1
        move.l  #0x00010011,24(%a0)             | registers 12, 13: columns 0-1 and 2-3
        move.l  #0x00010011,28(%a0)             | registers 14, 15
        move.w  #0x000F,8(%a0)                  | register 4: every layer enabled
        move.l  (%sp)+,%a0
        rts

| Shows VRAM page %d0 (0-15) in the window: register 25 takes the page's bits 0-1 as they are
| and its bits 2-3 in bits 3-4. Keeps every register.
select_page:
        movem.l %d0-%d1,-(%sp)
        move.w  %d0,%d1
        andi.w  #3,%d0
        andi.w  #0xC,%d1
        add.w   %d1,%d1
        or.w    %d1,%d0
        move.w  %d0,TESSEL+50
        movem.l (%sp)+,%d0-%d1
        rts

| Writes Priorel registers from the byte pairs (register, value) at %a1, up to a register 0xFF.
| Keeps every register.
priorel_set:
        movem.l %d0/%a0-%a1,-(%sp)
        lea     PRIOREL+1,%a0                   | register n: the odd byte of word n
1:      moveq   #0,%d0
        move.b  (%a1)+,%d0
        cmpi.b  #0xFF,%d0
        beq.s   2f
        add.w   %d0,%d0
        move.b  (%a1)+,0(%a0,%d0.w)
        bra.s   1b
2:      movem.l (%sp)+,%d0/%a0-%a1
        rts

| Writes Blendel registers from the word pairs (register, value) at %a1, up to a register
| 0xFFFF. Keeps every register.
blendel_set:
        movem.l %d0/%a0-%a1,-(%sp)
        lea     BLENDEL,%a0
1:      move.w  (%a1)+,%d0
        bmi.s   2f
        add.w   %d0,%d0
        move.w  (%a1)+,0(%a0,%d0.w)
        bra.s   1b
2:      movem.l (%sp)+,%d0/%a0-%a1
        rts

| Fills the page in the VRAM window cell by cell: for row %d3 (0-31) and column %d4 (0-63) the
| routine `cell` leaves the attribute in %d5 and the code in %d2.
        .macro  page_cells cell
        lea     VRAM_WINDOW,%a0
        moveq   #0,%d3
1:      moveq   #0,%d4
2:      bsr     \cell
        move.w  %d5,(%a0)+
        move.w  %d2,(%a0)+
        addq.w  #1,%d4
        cmpi.w  #64,%d4
        bne.s   2b
        addq.w  #1,%d3
        cmpi.w  #32,%d3
        bne.s   1b
        .endm

| 256 words: 127 x sin(2 pi k / 256), rounded.
sine:
        .word   0, 3, 6, 9, 12, 16, 19, 22, 25, 28, 31, 34, 37, 40, 43, 46
        .word   49, 51, 54, 57, 60, 63, 65, 68, 71, 73, 76, 78, 81, 83, 85, 88
        .word   90, 92, 94, 96, 98, 100, 102, 104, 106, 107, 109, 111, 112, 113, 115, 116
        .word   117, 118, 120, 121, 122, 122, 123, 124, 125, 125, 126, 126, 126, 127, 127, 127
        .word   127, 127, 127, 127, 126, 126, 126, 125, 125, 124, 123, 122, 122, 121, 120, 118
        .word   117, 116, 115, 113, 112, 111, 109, 107, 106, 104, 102, 100, 98, 96, 94, 92
        .word   90, 88, 85, 83, 81, 78, 76, 73, 71, 68, 65, 63, 60, 57, 54, 51
        .word   49, 46, 43, 40, 37, 34, 31, 28, 25, 22, 19, 16, 12, 9, 6, 3
        .word   0, -3, -6, -9, -12, -16, -19, -22, -25, -28, -31, -34, -37, -40, -43, -46
        .word   -49, -51, -54, -57, -60, -63, -65, -68, -71, -73, -76, -78, -81, -83, -85, -88
        .word   -90, -92, -94, -96, -98, -100, -102, -104, -106, -107, -109, -111, -112, -113, -115, -116
        .word   -117, -118, -120, -121, -122, -122, -123, -124, -125, -125, -126, -126, -126, -127, -127, -127
        .word   -127, -127, -127, -127, -126, -126, -126, -125, -125, -124, -123, -122, -122, -121, -120, -118
        .word   -117, -116, -115, -113, -112, -111, -109, -107, -106, -104, -102, -100, -98, -96, -94, -92
        .word   -90, -88, -85, -83, -81, -78, -76, -73, -71, -68, -65, -63, -60, -57, -54, -51
        .word   -49, -46, -43, -40, -37, -34, -31, -28, -25, -22, -19, -16, -12, -9, -6, -3
