| The video scene: once the self-test is done, the program builds a picture through the bus
| with byte, word and long writes to the chip registers, the VRAM window under its page select,
| line RAM, sprite RAM and the palette. The video tests build the same scene by writing the
| video block directly and expect the same registers, memories and picture.

        .equ    R_VIDEO,     0x3C               | MAGIC once the video scene is built

videoscene:
        movem.l %d0-%d3/%a0-%a2,-(%sp)
| Palette: colour n is 0x5A00 OR n / 8 (the high byte is ignored), then n << 8 OR (n << 3) AND 0xF8.
        lea     PALETTE,%a0
        moveq   #0,%d0
1:      move.w  %d0,%d1
        lsr.w   #3,%d1
        ori.w   #0x5A00,%d1
        move.w  %d1,(%a0)+
        move.w  %d0,%d1
        lsl.w   #8,%d1
        move.w  %d0,%d2
        lsl.w   #3,%d2
        andi.w  #0xF8,%d2
        or.w    %d2,%d1
        move.w  %d1,(%a0)+
        addq.w  #1,%d0
        cmpi.w  #2048,%d0
        bne.s   1b
| Blendel: background 0x102030, shadow group 0 red -16, blend code 0x10 for selector 1, drawing on.
        lea     BLENDEL,%a0
        move.w  #0x0010,0(%a0)
        move.w  #0x2030,2(%a0)
        move.w  #0x01F0,4(%a0)
        move.b  #0x10,27(%a0)                   | register 13, odd byte
        move.w  #0x0001,30(%a0)
| Priorel: a word write stores its high byte, a write to the odd byte its low byte.
        lea     PRIOREL,%a0
        move.w  #0x1FAA,90(%a0)                 | register 45: everything drawn
        move.w  #0x3000,14(%a0)                 | register 7: layer 0 behind
        move.b  #0x20,21(%a0)                   | register 10
        move.b  #0x10,26(%a0)                   | register 13 (even byte)
        move.w  #0x4000,66(%a0)                 | register 33: layer 3 blended with selector 1
        move.l  #0x00000100,46(%a0)             | registers 23, 24: banks 0 and 1
        move.l  #0x02000300,50(%a0)             | registers 25, 26: banks 2 and 3
        move.b  #0x02,55(%a0)                   | register 27: sprite palette part
        move.w  #0x0800,74(%a0)                 | register 37: shadow priority of group 0
| Tessel: split mode 2, flips enabled, the four layers' rectangles, scrolls and scroll modes.
        lea     TESSEL,%a0
        move.b  #0x80,7(%a0)                    | register 3, odd byte
        move.w  #0x00FF,2(%a0)                  | register 1
        move.w  #0x0001,24(%a0)                 | register 12: layer 0 columns 0-1
        move.l  #0x00100001,26(%a0)             | registers 13, 14: layer 1 column 2, layer 2 columns 0-1
        move.w  #0x0018,30(%a0)                 | register 15: layer 3 column 3
        move.w  #0x0001,18(%a0)                 | register 9: layer 1 rows 0-1
        move.l  #0x00110018,20(%a0)             | registers 10, 11: layer 2 rows 2-3, layer 3 row 3
        move.l  #0xFFFB0028,32(%a0)             | registers 16, 17: vertical scrolls -5, 40
        move.l  #0x0003029C,36(%a0)             | registers 18, 19
        move.l  #0xFFFD0000,40(%a0)             | registers 20, 21: horizontal scrolls -3, 0
        move.l  #0x00B403E8,44(%a0)             | registers 22, 23: 180, 1000
        move.w  #0x0061,10(%a0)                 | register 5: modes 1, 0, 2, 1
        move.w  #0x000B,48(%a0)                 | register 24: line-scroll tables in page 7
| Line RAM: seen through the window while register 0 bit 1 is set; never drawn.
        move.w  #0x0002,0(%a0)
        lea     VRAM_WINDOW,%a1
        move.w  #15,%d0
2:      move.l  #0x12345678,(%a1)+
        dbf     %d0,2b
        move.w  #0x0000,0(%a0)
| Tile pages 0, 1, 2, 6, 8, 9, 12, 13, 15: cell i of page p has attribute 0x7E00 OR
| (3i + 16p) AND 0xFF, written as two bytes, and code (i + p) AND 7. Register 25 selects the
| page with its bits 0-1 and 3-4.
        lea     pages,%a2
3:      moveq   #0,%d3
        move.b  (%a2)+,%d3
        bmi.s   6f
        move.w  %d3,%d0
        andi.w  #3,%d0
        move.w  %d3,%d1
        andi.w  #0xC,%d1
        add.w   %d1,%d1
        or.w    %d1,%d0
        move.w  %d0,50(%a0)                     | register 25
        lea     VRAM_WINDOW+0x2000,%a1          | the window's second view of the page
        move.w  %d3,%d2
        lsl.w   #4,%d2                          | attribute of cell 0: 16p
        moveq   #0,%d1                          | cell i
4:      move.b  #0x7E,(%a1)+                    | attribute, high byte
        move.b  %d2,(%a1)+                      | attribute, low byte
        move.w  %d1,%d0
        add.w   %d3,%d0
        andi.w  #7,%d0
        move.w  %d0,(%a1)+                      | code
        addq.w  #3,%d2
        addq.w  #1,%d1
        cmpi.w  #2048,%d1
        bne.s   4b
        bra.s   3b
| Line-scroll tables (page 7): long i of the page holds 2i.
6:      move.w  #0x000B,50(%a0)                 | register 25: page 7
        lea     VRAM_WINDOW,%a1
        moveq   #0,%d0
7:      move.l  %d0,(%a1)+
        addq.l  #2,%d0
        cmpi.l  #4096,%d0
        bne.s   7b
| Sprites: eight of them from the table below, and Sprigg word register 6.
        lea     sprites,%a1
        lea     SPRITE_RAM,%a0
        move.w  #63,%d0
8:      move.w  (%a1)+,(%a0)+
        dbf     %d0,8b
        move.w  #0x0000,SPRIGG_WREG6
        move.l  #MAGIC,RESULTS+R_VIDEO
        movem.l (%sp)+,%d0-%d3/%a0-%a2
        rts

pages:  .byte   0, 1, 2, 6, 8, 9, 12, 13, 15, 0xFF
        .even

| Eight sprites of eight words: plain 2 x 2, x flipped, 4 x 4 at half size, mirrored and
| doubled, blended, shadowed (code 1), shadow code 2 over pen 15, and an 8 x 8 off the edge.
sprites:
        .word   0x8500, 0x0040, 0x0361, 0x0052, 64, 64, 0x0000, 0
        .word   0x9500, 0x0040, 0x0361, 0x0098, 64, 64, 0x0020, 0
        .word   0x8A00, 0x0011, 0x0361, 0x00DE, 128, 128, 0x0040, 0
        .word   0x8900, 0x0000, 0x0357, 0x0134, 32, 32, 0x4001, 0
        .word   0x8500, 0x0080, 0x0307, 0x0098, 64, 64, 0x0302, 0
        .word   0x8500, 0x0040, 0x0307, 0x00DE, 64, 64, 0x0403, 0
        .word   0x8500, 0x00C0, 0x0307, 0x0124, 64, 64, 0x0804, 0
        .word   0x8F00, 0x0000, 0x02CB, 0x0174, 64, 64, 0x0025, 0
