| The serial EEPROM, bit by bit through its pins (0x27C001: bit 0 data in, bit 1 chip select,
| bit 2 clock) and its outputs (0x278003: bit 0 data out, bit 1 ready), and the count of starts
| it keeps: bytes 0-3 hold 0x5A, the count's high and low byte, and the two XOR 0xA5. An image
| without that form (the set's default one) counts from 0.

        .equ    EE_PINS,     EEPROM_PINS+1
        .equ    EE_OUT,      0x00278003
        .equ    EE_CS,       0x02
        .equ    EE_CLOCK,    0x04
        .equ    EE_READ,     0xC00              | start bit, operation 10, then the address
        .equ    EE_WRITE,    0xA00              | start bit, operation 01
        .equ    EE_ENABLE,   0x980              | start bit, operation 00, address bits 11
        .equ    EE_DISABLE,  0x800              | start bit, operation 00, address bits 00
        .equ    R_BOOTS,     0xB4               | the count of starts, this one included

| Waits until the device is ready, selects it and clocks in the 12 command bits of %d0.
ee_command:
1:      btst    #1,EE_OUT
        beq.s   1b
        move.b  #0,EE_PINS
        move.b  #EE_CS,EE_PINS
        moveq   #12,%d1
| Clocks the %d1 low bits of %d0 in, most significant first, the chip selected. Uses %d1, %d2.
ee_bits:
        subq.w  #1,%d1
1:      moveq   #EE_CS,%d2
        btst    %d1,%d0
        beq.s   2f
        moveq   #EE_CS+1,%d2
2:      move.b  %d2,EE_PINS                     | clock low, the bit on data in
        addq.b  #EE_CLOCK,%d2
        move.b  %d2,EE_PINS                     | clock high: the device takes it
        dbf     %d1,1b
        rts

| The byte at address %d0 into %d0. Uses %d1-%d3.
ee_read:
        ori.w   #EE_READ,%d0
        bsr     ee_command
        moveq   #0,%d3
        moveq   #7,%d1
1:      move.b  #EE_CS,EE_PINS
        move.b  #EE_CS+EE_CLOCK,EE_PINS         | the next bit on data out
        move.b  EE_OUT,%d2
        lsr.b   #1,%d2
        addx.b  %d3,%d3
        dbf     %d1,1b
        move.b  #0,EE_PINS
        move.l  %d3,%d0
        rts

| Writes the byte %d1 at address %d0 (writes enabled). Uses %d0-%d3.
ee_write:
        move.w  %d1,%d3
        ori.w   #EE_WRITE,%d0
        bsr     ee_command
        move.w  %d3,%d0
        moveq   #8,%d1
        bsr     ee_bits
        move.b  #0,EE_PINS
        rts

| Reads the count of starts, adds this one and writes it back; the count also lands in the
| results block (R_BOOTS). Keeps every register.
boot_count:
        movem.l %d0-%d5,-(%sp)
        moveq   #0,%d4
        moveq   #0,%d5
1:      move.w  %d5,%d0
        bsr     ee_read
        lsl.l   #8,%d4
        move.b  %d0,%d4                         | %d4: bytes 0-3, byte 0 highest
        addq.w  #1,%d5
        cmpi.w  #4,%d5
        bne.s   1b
        move.l  %d4,%d0
        swap    %d0
        lsr.w   #8,%d0
        cmpi.b  #0x5A,%d0
        bne.s   2f
        move.l  %d4,%d0
        lsr.l   #8,%d0                          | count
        move.w  %d0,%d1
        lsr.w   #8,%d1
        eor.b   %d0,%d1
        eori.b  #0xA5,%d1
        cmp.b   %d4,%d1
        bne.s   2f
        moveq   #0,%d5
        move.w  %d0,%d5
        bra.s   3f
2:      moveq   #0,%d5                          | no count kept yet
3:      addq.w  #1,%d5
        move.l  %d5,RESULTS+R_BOOTS
        move.w  #EE_ENABLE,%d0
        bsr     ee_command
        move.b  #0,EE_PINS
        moveq   #0,%d0
        moveq   #0x5A,%d1
        bsr     ee_write
        moveq   #1,%d0
        move.w  %d5,%d1
        lsr.w   #8,%d1
        bsr     ee_write
        moveq   #2,%d0
        move.w  %d5,%d1
        bsr     ee_write
        moveq   #3,%d0
        move.w  %d5,%d1
        lsr.w   #8,%d1
        eor.b   %d5,%d1
        eori.b  #0xA5,%d1
        bsr     ee_write
        move.w  #EE_DISABLE,%d0
        bsr     ee_command
        move.b  #0,EE_PINS
        movem.l (%sp)+,%d0-%d5
        rts
