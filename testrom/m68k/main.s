| The 68000 program of the board test set, linked at address 0. This is the entry file: the
| build assembles it alone (m68k-linux-gnu-as -m68000, this folder on the include path), so
| further files of the folder join the program through .include.
|
| What it does: the reset code, then a self-test of the instruction forms the translator
| supports, whose results land in the results block of main RAM, the video bus scene, then the
| scene that runs from then on (mainloop.s), and the wait loop. The level 6 handler counts
| frames, sends the sound program its commands one a frame (sound.s), runs every form once more,
| animates the scene and jumps to an address without code once the test switch and both service
| coins have been held together for a second (a deliberate miss); the level 5 handler counts
| too.
|
| The reset code, the two interrupt handlers, the wait loop and a few single instructions stand
| at the addresses of the game's own (examples.s), so that the translator's worked examples can
| be checked against this program; the rest of the program follows them.

        .include "defs.inc"
        .include "art.inc"

        .text
origin:
vectors:
        .long   STACK_TOP               | 0: initial supervisor stack pointer
        .long   reset                   | 1: initial program counter
        .rept   27                      | 2-28: bus error .. level 4 autovector
        .long   unexpected_low
        .endr
        .long   level5                  | 29: level 5 autovector (sprite chip, line 248)
        .long   level6                  | 30: level 6 autovector (line 24)
        .rept   225                     | 31-255
        .long   unexpected_high
        .endr

| The reset code. Its first instructions stand at the addresses of the game's own.
        at      0x400
reset:
        move.w  #0x2700,%sr                     | 0x000400
        move.b  #0x08,EEPROM_PINS               | 0x000404: chip select low, clock high
        lea     RESULTS,%a6                     | 0x00040C
        moveq   #0,%d7
        nop
        nop
        nop
        nop
        at      0x41C
        lea     0x0.w,%a0                       | 0x00041C
        lea     RESULTS,%a1                     | clear main RAM below the stack: 1024 longs
        move.w  #1023,%d1
1:      clr.l   (%a1)+
        dbf     %d1,1b
        lea     WORK_RAM,%a1                    | and the start of work RAM
        move.w  #1023,%d1
2:      clr.l   (%a1)+
        dbf     %d1,2b
        nop
        nop
        nop
        nop
        at      0x448
        moveq   #0,%d0                          | 0x000448: the delay loop
delay:  subi.w  #1,%d0                          | 0x00044A
        bne.s   delay                           | 0x00044E: 65,536 passes
        lea     USER_STACK,%a0                  | 0x000450
        move.b  #0x10,SPRIGG_CTRL               | enable the level 5 interrupt
        move.l  #MAGIC,R_MAGIC(%a6)
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        at      0x474
        move.l  %a0,%usp                        | 0x000474
        jmp     start

        .include "examples.s"

        .org    0x40000, 0xFF
        .include "mainloop.s"
        .include "selftest.s"
        .include "forms.s"
        .include "video.s"
        .include "sound.s"
        .include "scene.s"
        .include "stress.s"
        .include "palette.s"
        .include "demo.s"
        .include "eeprom.s"
        .include "idioms.s"
