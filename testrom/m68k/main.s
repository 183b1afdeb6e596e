| The 68000 program of the board test set, linked at address 0. This is the entry file: the
| build assembles it alone (m68k-linux-gnu-as -m68000, this folder on the include path), so
| further files of the folder join the program through .include.

        .text
vectors:
        .long   0x00210000              | initial supervisor stack pointer: top of main RAM
        .long   reset                   | initial program counter
        .rept   62
        .long   unexpected              | every other exception and interrupt
        .endr

reset:
        bra.s   reset

unexpected:
        rte
