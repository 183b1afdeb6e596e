| The main loop: counts its passes; holding the test switch jumps to an address without code.

start:
        andi.w  #0xF8FF,%sr                     | accept interrupts
        bsr     selftest
loop:
        addq.l  #1,R_LOOPS(%a6)
        btst    #3,IN_SYSTEM
        bne.s   loop
        jmp     MISS_TARGET
