| After the reset code: the sound output set up, the self-test with interrupts accepted, then the
| wait loop.

start:
        bsr     soundsetup
        bsr     idioms
        andi.w  #0xF8FF,%sr                     | accept interrupts
        bsr     selftest
        bsr     videoscene
        jmp     wait

| The level 6 handler's work: counts the frame and takes a step of the sound sequence; once the
| self-test is done, runs every form again; jumps to an address without code while the test switch is held.
level6_work:
        addq.l  #1,RESULTS+R_LEVEL6
        bsr     soundstep
        btst    #3,IN_SYSTEM
        bne.s   1f
        jmp     MISS_TARGET
1:      cmpi.l  #MAGIC,RESULTS+R_DONE
        bne.s   2f
        lea     RESULTS,%a6
        bsr     forms
        addq.l  #1,R_LOOPS(%a6)
2:      rts

level5_work:
        addq.l  #1,RESULTS+R_LEVEL5
        rts
