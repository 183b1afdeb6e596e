| The demonstration, the scene a plain start shows. Layer 0 is a sky with stars that drifts
| slowly; layer 1 hills over water, scrolled line by line so that the water ripples; layer 2
| stone pillars on the ground, scrolled faster, with sprites passing in front of them and behind
| them; layer 3 the panel of texts and numbers in front of everything.
|
| Sprites: each player's ball moves with that player's joystick and stays on screen; eight orbs
| and rings circle, zooming in as they come in front of the pillars and out as they pass behind;
| a cloud's shadow drifts over the hills and the water; a blended diamond bounces about.
| The sound program plays its tune from the scene's start (the first command queued). Every
| button plays its own sound effect; coins add a credit and starts take one; the panel
| shows the credits, the count of starts the EEPROM keeps, the self-tests' counters, the frames,
| every control as it is held, the service coins and the test switch. Every 600 frames the
| landscape fades to dusk and back.

| Variables (SCENE_VARS).
        .equ    D_T,         SCENE_VARS+0x00    | word: frames animated
        .equ    D_HELD,      SCENE_VARS+0x04    | long: the controls held (CONTROLS below)
        .equ    D_PRESSED,   SCENE_VARS+0x08    | long: those pressed since the last frame
        .equ    D_PX,        SCENE_VARS+0x0C    | 3 words: players' centres, screen columns
        .equ    D_PY,        SCENE_VARS+0x12    | 3 words: and rows
        .equ    D_CREDITS,   SCENE_VARS+0x18    | word
        .equ    D_FADE_T,    SCENE_VARS+0x1A    | word: 0-599, the fade's cycle
        .equ    D_LEVEL,     SCENE_VARS+0x1C    | word: the landscape's brightness, 0-16
        .equ    D_GHOST_X,   SCENE_VARS+0x1E    | word: the diamond's centre
        .equ    D_GHOST_Y,   SCENE_VARS+0x20
        .equ    D_GHOST_DX,  SCENE_VARS+0x22    | words: its steps
        .equ    D_GHOST_DY,  SCENE_VARS+0x24
        .equ    D_HILLS,     SCENE_VARS+0x40    | 129 words: the hills' top at each column edge

| CONTROLS, the held and pressed words: bits 0-7 player 1, 8-15 player 2, 16-23 player 3 (each
| left, right, up, down, buttons 1-3, start), bits 24-26 coins 1-3, 27 test, 28-29 service
| coins 1-2.
        .equ    C_LEFT,      0
        .equ    C_RIGHT,     1
        .equ    C_UP,        2
        .equ    C_DOWN,      3
        .equ    C_START,     7
        .equ    C_TEST,      27

        .equ    PLAYER_STEP, 2                  | pixels a frame
        .equ    PLAYER_HALF, 16                 | half a player's size
        .equ    SCREEN_W,    384
        .equ    SCREEN_H,    224
        .equ    MAX_CREDITS, 99
        .equ    FADE_CYCLE,  600                | frames
        .equ    FADE_LOW,    4                  | the darkest brightness

| Sound program commands (testrom/z80/main.s).
        .equ    CMD_EFFECT,  15                 | argument: the effect
        .equ    CMD_MUSIC,   16                 | argument: 1 play the tune, 0 stop it
        .equ    EFFECT_COIN, 9
        .equ    EFFECT_START, 10

| Sprites.
        .equ    SPR_SHADOW,  3
        .equ    SPR_MOVERS,  4                  | 4-11
        .equ    MOVERS,      8
        .equ    SPR_GHOST,   12

| Pages: layers 0-3 on pages 0-1, 2-3, 4-5, 6-7 (layer_grid); line-scroll tables on page 15.
        .equ    PAGE_HUD,    6
        .equ    PAGE_SCROLL, 15
        .equ    WATER_ROW,   19                 | tile rows of layer 1: the water's first
        .equ    GROUND_ROW,  25                 | and of layer 2: the ground's first

| Panel cells: column + 64 x row of page 6, 4 bytes each (attribute, code); colour codes.
        .macro  hud_at col, row
        lea     VRAM_WINDOW+4*(\col+64*\row),%a0
        .endm
        .equ    HUD_WHITE,   0x00
        .equ    HUD_DIM,     0x10
        .equ    HUD_YELLOW,  0x20
        .equ    HUD_GREEN,   0x30
        .equ    HUD_RED,     0x40
        .equ    HUD_CYAN,    0x50

demo_init:
        movem.l %d0-%d7/%a0-%a4,-(%sp)
        moveq   #16,%d7
        lea     scenery_palette,%a0
        bsr     palette_apply
        lea     fixed_palette,%a0
        bsr     palette_apply
        move.w  #16,D_LEVEL
        bsr     layer_grid
        lea     TESSEL,%a0
        move.w  #0x00FF,2(%a0)                  | register 1: flips enabled
        move.w  #0x0080,6(%a0)                  | register 3: split mode 2
        move.w  #0x0051,10(%a0)                 | register 5: layer 1 line by line, the others whole
        move.l  #0xFFF0FFF0,32(%a0)             | registers 16-19: row 0 of every layer at the top
        move.l  #0xFFF0FFF0,36(%a0)
        move.w  #0xFFDC,46(%a0)                 | register 23: the panel's column 0 at the left
        move.w  #0x001B,48(%a0)                 | register 24: line-scroll tables on page 15
        bsr     sky_pages
        bsr     hill_pages
        bsr     pillar_pages
        bsr     hud_page
        lea     demo_priorel,%a1
        bsr     priorel_set
        lea     demo_blendel,%a1
        bsr     blendel_set
        move.w  #0x0000,SPRIGG_WREG6
| Sprites: clear them all, then the ones that stay as they are.
        lea     SPRITE_RAM,%a0
        move.w  #511,%d0
1:      clr.l   (%a0)+
        dbf     %d0,1b
        lea     demo_sprites,%a1
        lea     SPRITE_RAM,%a0
        moveq   #13*8/2-1,%d0
2:      move.l  (%a1)+,(%a0)+
        dbf     %d0,2b
        lea     D_PX,%a0
        move.l  #96*65536+192,(%a0)+            | players at columns 96, 192, 288
        move.w  #288,(%a0)+
        move.l  #150*65536+150,(%a0)+           | rows 150
        move.w  #150,(%a0)+
        move.l  #140*65536+60,D_GHOST_X
        move.l  #0x0001FFFF,D_GHOST_DX          | right 1, up 1
        bsr     demo_inputs                     | what is held now counts as held before
        clr.l   D_PRESSED
        bsr     demo_sprites_frame
        bsr     demo_scrolls
        moveq   #CMD_MUSIC,%d0
        moveq   #1,%d1
        bsr     soundqueue_push
        movem.l (%sp)+,%d0-%d7/%a0-%a4
        rts

| Mixers: layer 3 in front, then 2, the sprites' priorities 8-16 and 32 around it, then 1, 0.
demo_priorel:
        .byte   45, 0x1F                        | everything drawn
        .byte   7, 0x38, 10, 0x30, 13, 0x18, 14, 0x00   | layers 0-3
        .byte   33, 0x00                        | no layer blended
        .byte   23, 0, 24, 1, 25, 2, 26, 3      | palette banks 0-3
        .byte   27, 0x04                        | sprite colours from 1024
        .byte   37, 0x20                        | the shadow below layer 2
        .byte   0xFF
        .even
demo_blendel:
        .word   0, 0x0000, 1, 0x0010            | background 0x000010
        .word   2, 0x01C0, 3, 0x01C0, 4, 0x01E0 | shadow group 0: red -64, green -64, blue -32
        .word   14, 0x000C                      | selector 3 at level 156
        .word   15, 0x0001                      | drawing on
        .word   0xFFFF

| Words 0-7 of sprites 0-12; positions, zooms and priorities change every frame.
demo_sprites:
        .word   0x8510, ART_PLAYER1, 0, 0, 64, 64, 0x0020, 0
        .word   0x8511, ART_PLAYER2, 0, 0, 64, 64, 0x0021, 0
        .word   0x8512, ART_PLAYER3, 0, 0, 64, 64, 0x0022, 0
        .word   0x86F0, ART_ELLIPSE, 0, 0, 64, 64, 0x0407, 0    | shadow code 1
        .word   0x8540, ART_ORB,     0, 0, 64, 64, 0x0003, 0
        .word   0x8541, ART_RING,    0, 0, 64, 64, 0x0004, 0
        .word   0x8542, ART_ORB,     0, 0, 64, 64, 0x0006, 0
        .word   0x8543, ART_RING,    0, 0, 64, 64, 0x0004, 0
        .word   0x8544, ART_ORB,     0, 0, 64, 64, 0x0003, 0
        .word   0x8545, ART_RING,    0, 0, 64, 64, 0x0004, 0
        .word   0x8546, ART_ORB,     0, 0, 64, 64, 0x0006, 0
        .word   0x8547, ART_RING,    0, 0, 64, 64, 0x0004, 0
        .word   0x8530, ART_DIAMOND, 0, 0, 64, 64, 0x0305, 0    | blended

| Layer 0, pages 0-1: the sky.
sky_pages:
        moveq   #0,%d0
        bsr     select_page
        page_cells sky_cell
        moveq   #1,%d0
        bsr     select_page
        page_cells sky_cell
        rts

| The sky's cell at row %d3, column %d4: pen 1 + 12 row / 27 (a gradient of colour code 0), a
| star where (7 column + 13 row) mod 23 is 0 in the upper 11 rows.
sky_cell:
        moveq   #0,%d5
        move.w  %d3,%d0
        mulu    #12,%d0
        divu    #27,%d0
        addq.w  #1,%d0                          | pen
        move.w  #SOLID_TILE,%d2
        cmpi.w  #11,%d3
        bcc.s   1f
        move.w  %d4,%d1
        mulu    #7,%d1
        add.w   %d3,%d1
        add.w   %d3,%d1
        move.w  %d3,%d5
        mulu    #11,%d5
        add.w   %d5,%d1                         | 7 column + 13 row
        moveq   #0,%d5
        divu    #23,%d1
        swap    %d1
        tst.w   %d1
        bne.s   1f
        move.w  #STAR_TILE,%d2
1:      add.w   %d0,%d2
        rts

| Layer 1, pages 2-3: hills whose top edge runs through hill_top at each tile column's left
| and right, shaded darker with depth (colour codes 0-7), then the water (colour code 8) from
| tile row WATER_ROW to the ground.
hill_pages:
        lea     D_HILLS,%a1                     | the tops at the 129 column edges
        moveq   #0,%d1
1:      move.w  %d1,%d0
        bsr     hill_top
        move.w  %d0,(%a1)+
        addq.w  #1,%d1
        cmpi.w  #129,%d1
        bne.s   1b
        moveq   #2,%d0
        bsr     select_page
        lea     D_HILLS,%a1                     | the page's first column
        page_cells hill_cell
        moveq   #3,%d0
        bsr     select_page
        lea     D_HILLS+128,%a1
        page_cells hill_cell
        rts

| The hills' cell at row %d3, column %d4 of the page whose tops start at %a1.
hill_cell:
        moveq   #0,%d5
        moveq   #0,%d2
        cmpi.w  #WATER_ROW,%d3
        bcc.s   5f
        move.w  %d4,%d0
        add.w   %d0,%d0
        move.w  0(%a1,%d0.w),%d1                | a: the edge's row at the left
        move.w  2(%a1,%d0.w),%d0                | b: at the right
        move.w  %d3,%d2
        lsl.w   #3,%d2
        sub.w   %d2,%d1                         | a and b from the tile's top
        sub.w   %d2,%d0
        moveq   #0,%d2
        cmpi.w  #8,%d1
        blt.s   1f
        cmpi.w  #8,%d0
        bge.s   4f                              | above the hills: nothing
1:      tst.w   %d1
        bgt.s   3f
        tst.w   %d0
        bgt.s   3f
        move.w  %d1,%d5                         | below the edge: solid, darker with depth
        neg.w   %d5
        lsr.w   #3,%d5
        addq.w  #1,%d5
        cmpi.w  #7,%d5
        bls.s   2f
        moveq   #7,%d5
2:      lsl.w   #4,%d5
        move.w  #SOLID_TILE+1,%d2
        rts
3:      bsr.s   clamp_row                       | the edge crosses the tile
        exg     %d0,%d1
        bsr.s   clamp_row
        lsl.w   #3,%d0
        add.w   %d1,%d0
        move.w  #SLOPE_TILE,%d2
        add.w   %d0,%d2
4:      rts
5:      cmpi.w  #GROUND_ROW,%d3
        bcc.s   6f
        move.w  #WATER_TILE,%d2
        move.w  #0x80,%d5
6:      rts

| %d1 limited to 0-7.
clamp_row:
        tst.w   %d1
        bge.s   1f
        moveq   #0,%d1
1:      cmpi.w  #7,%d1
        ble.s   2f
        moveq   #7,%d1
2:      rts

| The hills' top at the left edge of tile column %d0 (0-127, both pages; wraps), in pixels from
| the top of the layer: 100 + 20 sin(2c) + 8 sin(6c + 40), in steps of the sine table. Into %d0.
| Keeps the other registers.
hill_top:
        movem.l %d1/%a1,-(%sp)
        lea     sine,%a1
        move.w  %d0,%d1
        mulu    #6,%d1
        addi.w  #40,%d1
        andi.w  #0xFF,%d1
        add.w   %d1,%d1
        move.w  (%a1,%d1.w),%d1
        asr.w   #4,%d1
        add.w   %d0,%d0
        andi.w  #0xFF,%d0
        add.w   %d0,%d0
        move.w  (%a1,%d0.w),%d0
        muls    #5,%d0
        asr.w   #5,%d0
        add.w   %d1,%d0
        addi.w  #100,%d0
        movem.l (%sp)+,%d1/%a1
        rts

| Layer 2, pages 4-5: pillars and the ground.
pillar_pages:
        moveq   #4,%d0
        bsr     select_page
        page_cells pillar_cell
        moveq   #5,%d0
        bsr     select_page
        page_cells pillar_cell
        rts

| The cell at row %d3, column %d4: a pillar of three tiles every 16 columns from row 4 (its
| head) to the ground, then grass and soil (colour code 1).
pillar_cell:
        moveq   #0,%d5
        moveq   #0,%d2
        cmpi.w  #GROUND_ROW,%d3
        bcs.s   1f
        move.w  #0x10,%d5
        move.w  #GROUND_TILE,%d2
        cmpi.w  #GROUND_ROW,%d3
        beq.s   2f
        addq.w  #1,%d2
        rts
1:      cmpi.w  #4,%d3
        bcs.s   2f
        move.w  %d4,%d0
        andi.w  #15,%d0
        cmpi.w  #3,%d0
        bcc.s   2f
        move.w  #PILLAR_TILE,%d2
        add.w   %d0,%d2
        cmpi.w  #4,%d3
        bne.s   2f
        addq.w  #3,%d2                          | the head
2:      rts

| Layer 3, page 6: empty, then the texts that stay.
hud_page:
        moveq   #PAGE_HUD,%d0
        bsr     select_page
        lea     VRAM_WINDOW,%a0
        move.w  #2047,%d0
1:      clr.l   (%a0)+
        dbf     %d0,1b
        lea     hud_texts,%a1
2:      move.w  (%a1)+,%d0                      | cell offset
        bmi.s   3f
        lea     VRAM_WINDOW,%a0
        adda.w  %d0,%a0
        move.w  (%a1)+,%d1                      | attribute
        bsr     hud_text
        bra.s   2b
3:      rts

| Texts: cell offset (4 x (column + 64 row)), attribute, then the characters and a 0.
        .macro  text col, row, attr, string
        .word   4*(\col+64*\row), \attr
        .asciz  "\string"
        .even
        .endm
hud_texts:
        text    1, 0, HUD_CYAN, "GORLUND BOARD TEST"
        text    34, 0, HUD_WHITE, "STARTS"
        text    1, 1, HUD_WHITE, "CPU"
        text    9, 1, HUD_WHITE, "OK"
        text    16, 1, HUD_WHITE, "BAD"
        text    21, 1, HUD_WHITE, "SOUND"
        text    33, 1, HUD_WHITE, "FRAMES"
        text    1, 26, HUD_WHITE, "1P"
        text    16, 26, HUD_WHITE, "2P"
        text    31, 26, HUD_WHITE, "3P"
        text    1, 27, HUD_WHITE, "CREDIT"
        .word   -1

| Writes the characters at %a1 (up to a 0) from the cell %a0 on, with attribute %d1; %a1 ends
| after the 0 (even). Keeps the other registers.
hud_text:
        move.l  %d0,-(%sp)
1:      moveq   #0,%d0
        move.b  (%a1)+,%d0
        beq.s   2f
        addi.w  #FONT_TILE,%d0
        move.w  %d1,(%a0)+
        move.w  %d0,(%a0)+
        bra.s   1b
2:      move.l  %a1,%d0
        addq.l  #1,%d0
        andi.w  #0xFFFE,%d0
        movea.l %d0,%a1
        move.l  (%sp)+,%d0
        rts

| Writes %d0 (unsigned, below 655,360,000) in %d2 decimal digits, the last at the cell before
| %a0, with attribute %d1. Keeps every register.
hud_number:
        movem.l %d0/%d2-%d5/%a0,-(%sp)
        move.l  %d0,%d3
        divu    #10000,%d3
        moveq   #0,%d4
        move.w  %d3,%d4                         | the high part
        clr.w   %d3
        swap    %d3                             | the low four digits
        moveq   #0,%d5
        subq.w  #1,%d2
1:      cmpi.w  #4,%d5
        bne.s   2f
        move.l  %d4,%d3                         | from the fifth digit on, the high part
2:      divu    #10,%d3
        move.l  %d3,%d0
        swap    %d0                             | the digit
        addi.w  #FONT_TILE+0x30,%d0
        move.w  %d0,-(%a0)
        move.w  %d1,-(%a0)
        andi.l  #0xFFFF,%d3                     | the rest
        addq.w  #1,%d5
        dbf     %d2,1b
        movem.l (%sp)+,%d0/%d2-%d5/%a0
        rts

| One frame (called from the level 6 handler, which saves every register).
demo_frame:
        addq.w  #1,D_T
        bsr     demo_inputs
        bsr     demo_players
        bsr     demo_credits
        bsr     demo_sprites_frame
        bsr     demo_scrolls
        bsr     demo_hud
        bra     demo_fade

| The controls held now (D_HELD, active high, see CONTROLS) and those pressed since the last
| call (D_PRESSED).
demo_inputs:
        move.b  IN_COINS,%d1
        not.b   %d1
        move.b  %d1,%d2
        andi.b  #0x07,%d1                       | coins: bits 24-26
        andi.b  #0x30,%d2                       | service coins: bits 28-29
        or.b    %d2,%d1
        move.b  IN_SYSTEM,%d2
        not.b   %d2
        andi.b  #0x08,%d2                       | test: bit 27
        or.b    %d2,%d1
        moveq   #0,%d0
        move.b  %d1,%d0
        lsl.l   #8,%d0
        move.b  IN_P1_P3,%d1                    | player 3
        not.b   %d1
        move.b  %d1,%d0
        lsl.l   #8,%d0
        move.b  IN_P2+1,%d1                     | player 2
        not.b   %d1
        move.b  %d1,%d0
        lsl.l   #8,%d0
        move.b  IN_P1_P3+1,%d1                  | player 1
        not.b   %d1
        move.b  %d1,%d0
        move.l  D_HELD,%d1
        not.l   %d1
        and.l   %d0,%d1
        move.l  %d1,D_PRESSED
        move.l  %d0,D_HELD
        rts

| Each player's ball follows that player's joystick, PLAYER_STEP pixels a frame, and stays on
| screen; each of the player's buttons pressed plays effect 3 x player + button.
demo_players:
        move.l  D_HELD,%d6
        move.l  D_PRESSED,%d5
        lea     D_PX,%a0
        moveq   #0,%d4                          | player
1:      move.w  (%a0),%d0
        moveq   #C_LEFT,%d2
        move.w  #SCREEN_W-PLAYER_HALF,%d1
        bsr.s   axis
        move.w  %d0,(%a0)
        move.w  6(%a0),%d0
        moveq   #C_UP,%d2
        move.w  #SCREEN_H-PLAYER_HALF,%d1
        bsr.s   axis
        move.w  %d0,6(%a0)
        moveq   #0,%d3                          | button
6:      move.w  %d3,%d0
        addq.w  #4,%d0
        btst    %d0,%d5
        beq.s   7f
        move.w  %d4,%d1
        mulu    #3,%d1
        add.w   %d3,%d1
        moveq   #CMD_EFFECT,%d0
        bsr     soundqueue_push
7:      addq.w  #1,%d3
        cmpi.w  #3,%d3
        bne.s   6b
        lsr.l   #8,%d6
        lsr.l   #8,%d5
        addq.l  #2,%a0
        addq.w  #1,%d4
        cmpi.w  #3,%d4
        bne.s   1b
        rts

| %d0 moved PLAYER_STEP back while bit %d2 of %d6 is set and forward while bit %d2 + 1 is, then
| limited to PLAYER_HALF .. %d1.
axis:
        btst    %d2,%d6
        beq.s   1f
        subq.w  #PLAYER_STEP,%d0
1:      addq.w  #1,%d2
        btst    %d2,%d6
        beq.s   clip
        addq.w  #PLAYER_STEP,%d0
| %d0 limited to PLAYER_HALF .. %d1.
clip:
        cmpi.w  #PLAYER_HALF,%d0
        bge.s   1f
        moveq   #PLAYER_HALF,%d0
1:      cmp.w   %d1,%d0
        ble.s   2f
        move.w  %d1,%d0
2:      rts

| Every coin and service coin pressed adds a credit (up to MAX_CREDITS), every start pressed
| takes one while there are any; each plays its effect.
demo_credits:
        move.l  D_PRESSED,%d5
        moveq   #24,%d3                         | coins 1-3, (test), service coins 1-2
1:      cmpi.w  #C_TEST,%d3
        beq.s   2f
        btst    %d3,%d5
        beq.s   2f
        cmpi.w  #MAX_CREDITS,D_CREDITS
        bcc.s   2f
        addq.w  #1,D_CREDITS
        moveq   #CMD_EFFECT,%d0
        moveq   #EFFECT_COIN,%d1
        bsr     soundqueue_push
2:      addq.w  #1,%d3
        cmpi.w  #30,%d3
        bne.s   1b
        moveq   #C_START,%d3                    | the three starts
3:      btst    %d3,%d5
        beq.s   4f
        tst.w   D_CREDITS
        beq.s   4f
        subq.w  #1,D_CREDITS
        moveq   #CMD_EFFECT,%d0
        moveq   #EFFECT_START,%d1
        bsr     soundqueue_push
4:      addq.w  #8,%d3
        cmpi.w  #C_START+24,%d3
        bne.s   3b
        rts

| Sprite words that move: the players at their places, the orbs and rings on their circles, the
| cloud's shadow and the diamond.
demo_sprites_frame:
        lea     sine,%a1
        move.w  D_T,%d7
        lea     SPRITE_RAM+4,%a0                | word 2 of sprite 0
        lea     D_PX,%a2
        moveq   #2,%d2
1:      move.w  #SPRITE_Y0,%d0
        sub.w   6(%a2),%d0
        move.w  %d0,(%a0)+                      | word 2: row
        move.w  (%a2)+,%d0
        addi.w  #SPRITE_X0,%d0
        move.w  %d0,(%a0)+                      | word 3: column
        lea     12(%a0),%a0
        dbf     %d2,1b
| The cloud's shadow drifts right, half a pixel a frame, over the hills and the water.
        move.w  %d7,%d0
        lsr.w   #1,%d0
        andi.w  #511,%d0
        addi.w  #SPRITE_X0-64,%d0
        andi.w  #0x3FF,%d0
        move.w  #SPRITE_Y0-136,(%a0)+
        move.w  %d0,(%a0)+
        lea     12(%a0),%a0
| Orbs and rings: mover i at column 192 + 143 sin(2t + 32i), row 96 + 63 sin(3t + 45i); depth
| sin(t + 32i): near (depth above 0) in front of the pillars and enlarged, far behind them and
| shrunk.
        moveq   #0,%d6                          | i
2:      move.w  %d6,%d0
        lsl.w   #5,%d0
        move.w  %d7,%d1
        add.w   %d1,%d1
        add.w   %d0,%d1
        bsr     sine_of
        muls    #9,%d1
        asr.w   #3,%d1
        addi.w  #SPRITE_X0+192,%d1
        andi.w  #0x3FF,%d1
        move.w  %d1,%d3                         | column
        move.w  %d6,%d0
        mulu    #45,%d0
        move.w  %d7,%d1
        mulu    #3,%d1
        add.w   %d0,%d1
        bsr     sine_of
        asr.w   #1,%d1
        move.w  #SPRITE_Y0-96,%d0
        sub.w   %d1,%d0
        move.w  %d0,(%a0)+                      | word 2
        move.w  %d3,(%a0)+                      | word 3
        move.w  %d6,%d1
        lsl.w   #5,%d1
        add.w   %d7,%d1
        bsr.s   sine_of                         | depth
        move.w  %d1,%d0
        asr.w   #2,%d0
        moveq   #64,%d2
        sub.w   %d0,%d2
        move.w  %d2,(%a0)+                      | word 4: zoom 32-96
        move.w  %d2,(%a0)+                      | word 5
        move.w  (%a0),%d0                       | word 6: the priority by depth
        andi.w  #0xFF1F,%d0
        ori.w   #0x0040,%d0                     | near: 16
        tst.w   %d1
        bgt.s   3f
        eori.w  #0x00C0,%d0                     | far: 32
3:      move.w  %d0,(%a0)
        lea     8(%a0),%a0                      | word 2 of the next sprite
        addq.w  #1,%d6
        cmpi.w  #MOVERS,%d6
        bne.s   2b
| The diamond bounces off the screen's edges.
        lea     D_GHOST_X,%a2
        move.w  (%a2),%d0
        add.w   4(%a2),%d0
        move.w  #SCREEN_W-PLAYER_HALF,%d1
        bsr.s   bounce
        move.w  %d0,(%a2)
        move.w  2(%a2),%d0
        add.w   6(%a2),%d0
        move.w  #SCREEN_H-PLAYER_HALF,%d1
        addq.l  #2,%a2
        bsr.s   bounce
        move.w  %d0,(%a2)
        move.w  #SPRITE_Y0,%d0
        sub.w   D_GHOST_Y,%d0
        move.w  %d0,(%a0)+
        move.w  D_GHOST_X,%d0
        addi.w  #SPRITE_X0,%d0
        move.w  %d0,(%a0)+
        rts

| 127 sin(%d1 x 2 pi / 256) into %d1.
sine_of:
        andi.w  #0xFF,%d1
        add.w   %d1,%d1
        move.w  (%a1,%d1.w),%d1
        rts

| %d0 kept within PLAYER_HALF .. %d1: at an edge, the step at 4(%a2) turns round.
bounce:
        cmpi.w  #PLAYER_HALF,%d0
        blt.s   1f
        cmp.w   %d1,%d0
        ble.s   2f
1:      neg.w   4(%a2)
        bsr     clip
2:      rts

| Scrolls: the sky a quarter of a pixel a frame, the pillars two pixels; the hills half a pixel,
| line by line, the water's rows rippling with a wave of their own.
demo_scrolls:
        move.w  D_T,%d7
        lea     TESSEL,%a0
        move.w  %d7,%d0
        lsr.w   #2,%d0
        move.w  %d0,40(%a0)                     | register 20: layer 0
        move.w  %d7,%d0
        add.w   %d0,%d0
        move.w  %d0,44(%a0)                     | register 22: layer 2
        moveq   #PAGE_SCROLL,%d0
        bsr     select_page
        lea     VRAM_WINDOW+2048,%a0            | layer 1's table: entry y for screen row y
        lea     sine,%a1
        move.w  %d7,%d3
        lsr.w   #1,%d3                          | the hills' scroll
        ext.l   %d3
        move.w  #WATER_ROW*8-1,%d2
1:      move.l  %d3,(%a0)+
        dbf     %d2,1b
        move.w  #SCREEN_H-WATER_ROW*8-1,%d2
        move.w  %d7,%d1
        lsl.w   #2,%d1                          | the wave's phase
        addi.w  #WATER_ROW*8*8,%d1
2:      move.w  %d1,%d0
        andi.w  #0xFF,%d0
        add.w   %d0,%d0
        move.w  (%a1,%d0.w),%d0
        asr.w   #4,%d0
        ext.l   %d0
        add.l   %d3,%d0
        move.l  %d0,(%a0)+
        addq.w  #8,%d1
        dbf     %d2,2b
        rts

| The panel's numbers and the controls held.
demo_hud:
        moveq   #PAGE_HUD,%d0
        bsr     select_page
        lea     RESULTS,%a2
        move.l  R_BOOTS(%a2),%d0
        hud_at  46, 0
        moveq   #5,%d2
        moveq   #HUD_YELLOW,%d1
        bsr     hud_number
        moveq   #HUD_GREEN,%d1                  | the self-test: green while nothing failed
        tst.l   R_FAILED(%a2)
        beq.s   1f
        moveq   #HUD_RED,%d1
1:      move.l  R_PASSED(%a2),%d0
        hud_at  8, 1
        moveq   #3,%d2
        bsr     hud_number
        move.l  R_FAILED(%a2),%d0
        hud_at  15, 1
        bsr     hud_number
        moveq   #HUD_GREEN,%d1                  | the sound replies: green while all are good
        move.l  R_SOUND_GOOD(%a2),%d0
        cmp.l   R_SOUND_READ(%a2),%d0
        beq.s   2f
        moveq   #HUD_RED,%d1
2:      hud_at  29, 1
        moveq   #2,%d2
        bsr     hud_number
        move.w  %d1,(%a0)
        move.w  #FONT_TILE+0x2F,2(%a0)          | "/"
        move.l  R_SOUND_SENT(%a2),%d0
        hud_at  32, 1
        bsr     hud_number
        move.l  R_SCENE_FRAMES(%a2),%d0
        hud_at  46, 1
        moveq   #6,%d2
        moveq   #HUD_WHITE,%d1
        bsr     hud_number
        moveq   #0,%d0
        move.w  D_CREDITS,%d0
        hud_at  10, 27
        moveq   #2,%d2
        moveq   #HUD_YELLOW,%d1
        bsr     hud_number
| Every control: lit while held.
        move.l  D_HELD,%d6
        lea     hud_controls,%a1
3:      move.w  (%a1)+,%d0                      | cell offset
        bmi.s   5f
        lea     VRAM_WINDOW,%a0
        adda.w  %d0,%a0
        move.w  (%a1)+,%d0                      | the control's bit
        moveq   #HUD_YELLOW,%d1
        btst    %d0,%d6
        bne.s   4f
        moveq   #HUD_DIM,%d1
4:      bsr     hud_text
        bra.s   3b
5:      rts

| Controls on the panel: cell offset, the bit in D_HELD, the text.
        .macro  control col, row, bit, string
        .word   4*(\col+64*\row), \bit
        .asciz  "\string"
        .even
        .endm
hud_controls:
        .irp    p, 0, 1, 2
        control 4+15*\p, 26, 8*\p+C_UP, "U"
        control 5+15*\p, 26, 8*\p+C_DOWN, "D"
        control 6+15*\p, 26, 8*\p+C_LEFT, "L"
        control 7+15*\p, 26, 8*\p+C_RIGHT, "R"
        control 8+15*\p, 26, 8*\p+4, "1"
        control 9+15*\p, 26, 8*\p+5, "2"
        control 10+15*\p, 26, 8*\p+6, "3"
        control 11+15*\p, 26, 8*\p+C_START, "S"
        .endr
        control 14, 27, 24, "C1"
        control 17, 27, 25, "C2"
        control 20, 27, 26, "C3"
        control 24, 27, 28, "SERVICE1"
        control 33, 27, 29, "SERVICE2"
        control 42, 27, C_TEST, "TEST"
        .word   -1

| Every FADE_CYCLE frames the landscape fades to brightness FADE_LOW over 60 frames and back
| over the next 60.
demo_fade:
        move.w  D_FADE_T,%d0
        addq.w  #1,%d0
        cmpi.w  #FADE_CYCLE,%d0
        bcs.s   1f
        moveq   #0,%d0
1:      move.w  %d0,D_FADE_T
        moveq   #16,%d7
        subi.w  #FADE_CYCLE-120,%d0
        bcs.s   3f                              | before the dip
        cmpi.w  #60,%d0
        bcs.s   2f
        subi.w  #120,%d0                        | on the way back: 60 .. 1 frames left
        neg.w   %d0
2:      ext.l   %d0
        divu    #5,%d0
        sub.w   %d0,%d7
3:      cmp.w   D_LEVEL,%d7
        beq.s   4f
        move.w  %d7,D_LEVEL
        lea     scenery_palette,%a0
        bsr     palette_apply
4:      rts

| The landscape's colours (layers 0-2), faded by demo_fade.
scenery_palette:
        ramp    1, 13, 0x10, 0x14, 0x40, 0xF0, 0x90, 0x60       | the sky, top to horizon
        colour  14, 0xA0, 0xA0, 0xE0                            | star glow
        colour  15, 0xFF, 0xFF, 0xF0                            | star
        .irp    k, 0, 1, 2, 3, 4, 5, 6, 7                       | hills, darker with depth
        colour  257+16*\k, 0x48-6*\k, 0x98-12*\k, 0x40-4*\k
        .endr
        colour  258, 0x98, 0xD8, 0x60                           | the hills' edge
        ramp    385, 4, 0x18, 0x40, 0x90, 0x70, 0xB0, 0xE8      | water
        ramp    513, 12, 0x38, 0x28, 0x20, 0xF0, 0xE0, 0xC0     | pillars
        colour  531, 0x70, 0xC0, 0x40                           | grass
        colour  532, 0x38, 0x88, 0x28
        ramp    533, 3, 0x30, 0x20, 0x14, 0x48, 0x34, 0x20      | soil
        .word   0xFFFF

| The panel's (layer 3, colour codes 0-5: pen 1 the text, pen 2 its shadow) and the sprites'
| colours (palette parts 0-7 from colour 1024).
fixed_palette:
        colour  769, 0xF0, 0xF0, 0xF0                           | white
        colour  785, 0x80, 0x88, 0x98                           | dim
        colour  801, 0xFF, 0xE0, 0x40                           | yellow
        colour  817, 0x60, 0xF0, 0x60                           | green
        colour  833, 0xFF, 0x50, 0x50                           | red
        colour  849, 0x60, 0xE0, 0xFF                           | cyan
        .irp    k, 0, 1, 2, 3, 4, 5
        colour  770+16*\k, 0x00, 0x00, 0x00
        .endr
        ramp    1025, 6, 0xFF, 0xA0, 0x90, 0x80, 0x10, 0x10     | player 1
        colour  1031, 0x30, 0x00, 0x00
        colour  1032, 0xFF, 0xFF, 0xFF
        ramp    1041, 6, 0xA0, 0xC0, 0xFF, 0x10, 0x20, 0x90     | player 2
        colour  1047, 0x00, 0x00, 0x30
        colour  1048, 0xFF, 0xFF, 0xFF
        ramp    1057, 6, 0xB0, 0xFF, 0xA0, 0x10, 0x70, 0x10     | player 3
        colour  1063, 0x00, 0x28, 0x00
        colour  1064, 0xFF, 0xFF, 0xFF
        ramp    1073, 12, 0xFF, 0xFF, 0xC0, 0x90, 0x40, 0x00    | gold orb
        colour  1085, 0xFF, 0xFF, 0xFF
        ramp    1089, 6, 0xD0, 0xFF, 0xFF, 0x20, 0x70, 0x90     | ring
        ramp    1105, 5, 0xFF, 0xC0, 0xFF, 0x70, 0x30, 0xC0     | diamond
        ramp    1121, 12, 0xFF, 0xE0, 0xF0, 0x90, 0x10, 0x50    | pink orb
        colour  1133, 0xFF, 0xFF, 0xFF
        .word   0xFFFF
