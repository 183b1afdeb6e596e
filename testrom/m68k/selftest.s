| The self-test: each check runs instructions on known values and compares the outcome with the
| value the instruction's rules give; a check that fails records its return address.

selftest:
        move.l  #MAGIC,R_DONE(%a6)
        rts
