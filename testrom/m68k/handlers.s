| The interrupt handlers. Level 6 saves the registers as the game's handlers do.

level6:
        movem.l %d0-%d7/%a0-%a6,-(%sp)
        addq.l  #1,RESULTS+R_LEVEL6
        movem.l (%sp)+,%d0-%d7/%a0-%a6
        rte

level5:
        addq.l  #1,RESULTS+R_LEVEL5
        rte

unexpected:
        addq.l  #1,RESULTS+R_UNEXPECTED
        rte
