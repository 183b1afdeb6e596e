| The sound side. At start-up: both output channels on, master volume at unit gain. Then, one
| step per frame from the level 6 handler, a fixed sequence of commands to the sound program:
| the command and its argument in the two latches, then the write to 0x264000 that interrupts
| the Z80; the reply latch is read one frame later, when the next step comes. The replies and
| the counters land in the results block; the sound tests read them and the audio they played.
|
| Once the sequence is done, the scenes' commands go out from a queue, one a frame, starting two
| frames after the last reply was read, so that the sequence's last frame stays silent.

        .equ    SOUND_CONTROL, 0x00268001       | bit 0 right channel on, bit 1 left channel on
        .equ    VOLUME_CLEAR,  0x00268005       | any write: master volume 0
        .equ    VOLUME_UP,     0x00268007       | a non-zero write: master volume + 1 (up to 64)
        .equ    SOUND_LATCH1,  0x0026800D       | the command
        .equ    SOUND_LATCH2,  0x0026800F       | its argument
        .equ    SOUND_REPLY,   0x00268015       | the sound program's reply
        .equ    SOUND_IRQ,     0x00264000       | any write interrupts the sound program
        .equ    UNIT_VOLUME,   40               | the master volume of gain 1.0
        .equ    CMD_ALL,       14               | the sound program's command: every channel

        .equ    R_SOUND_SENT,  0x80             | commands sent
        .equ    R_SOUND_READ,  0x84             | replies read
        .equ    R_SOUND_GOOD,  0x88             | replies as expected
        .equ    R_SOUND_DONE,  0x8C             | MAGIC once the last reply is read
        .equ    R_SOUND_REPLY, 0x90             | the replies, one byte per command in order

| The queue (SOUND_QUEUE): head and tail indexes (bytes), frames to hold back (word), then
| QUEUE_SIZE commands of two bytes (command, argument). Only soundstep moves the head and only
| soundqueue_push the tail, so the main flow and the level 6 handler can share it.
        .equ    Q_HEAD,        0
        .equ    Q_TAIL,        1
        .equ    Q_HOLD,        2
        .equ    Q_ITEMS,       4
        .equ    QUEUE_SIZE,    16

soundsetup:
        move.l  %d0,-(%sp)
        move.b  #3,SOUND_CONTROL
        move.b  #0,VOLUME_CLEAR
        moveq   #UNIT_VOLUME-1,%d0
1:      move.b  #1,VOLUME_UP
        dbf     %d0,1b
        move.l  (%sp)+,%d0
        rts

| One step of the sequence, or once it is done of the queue (called from the level 6 handler,
| which saves every register).
soundstep:
        lea     RESULTS,%a0
        cmpi.l  #MAGIC,R_SOUND_DONE(%a0)
        beq.s   soundqueue_step
        lea     sound_commands,%a1
        move.l  R_SOUND_SENT(%a0),%d0
        move.w  %d0,%d2
        lsl.w   #2,%d2                          | D2: the next command's record
        tst.l   %d0
        beq.s   2f                              | nothing sent yet, nothing to read
        move.b  SOUND_REPLY,%d1
        lea     R_SOUND_REPLY-1(%a0),%a2
        move.b  %d1,0(%a2,%d0.w)
        addq.l  #1,R_SOUND_READ(%a0)
        cmp.b   -2(%a1,%d2.w),%d1               | the previous command's expected reply
        bne.s   1f
        addq.l  #1,R_SOUND_GOOD(%a0)
1:      cmpi.l  #SOUND_COMMANDS,%d0
        bne.s   2f
        move.l  #MAGIC,R_SOUND_DONE(%a0)
        move.w  #1,SOUND_QUEUE+Q_HOLD
        rts
2:      move.b  0(%a1,%d2.w),SOUND_LATCH1
        move.b  1(%a1,%d2.w),SOUND_LATCH2
        move.b  #0,SOUND_IRQ
        addq.l  #1,R_SOUND_SENT(%a0)
        rts

| The next queued command, if any, once the hold is over (%a0: the results block).
soundqueue_step:
        lea     SOUND_QUEUE,%a1
        tst.w   Q_HOLD(%a1)
        beq.s   1f
        subq.w  #1,Q_HOLD(%a1)
        rts
1:      moveq   #0,%d0
        move.b  Q_HEAD(%a1),%d0
        cmp.b   Q_TAIL(%a1),%d0
        beq.s   2f                              | empty
        add.w   %d0,%d0
        move.b  Q_ITEMS(%a1,%d0.w),SOUND_LATCH1
        move.b  Q_ITEMS+1(%a1,%d0.w),SOUND_LATCH2
        move.b  #0,SOUND_IRQ
        addq.l  #1,R_QUEUE_SENT(%a0)
        move.b  Q_HEAD(%a1),%d0
        addq.b  #1,%d0
        andi.b  #QUEUE_SIZE-1,%d0
        move.b  %d0,Q_HEAD(%a1)
2:      rts

| Queues the command %d0 with the argument %d1 (bytes); a full queue drops it. Keeps every
| register.
soundqueue_push:
        movem.l %d2/%a0,-(%sp)
        lea     SOUND_QUEUE,%a0
        moveq   #0,%d2
        move.b  Q_TAIL(%a0),%d2
        addq.b  #1,%d2
        andi.b  #QUEUE_SIZE-1,%d2
        cmp.b   Q_HEAD(%a0),%d2
        bne.s   1f
        addq.l  #1,RESULTS+R_QUEUE_LOST
        bra.s   2f
1:      move.b  Q_TAIL(%a0),%d2
        add.w   %d2,%d2
        move.b  %d0,Q_ITEMS(%a0,%d2.w)
        move.b  %d1,Q_ITEMS+1(%a0,%d2.w)
        lsr.w   #1,%d2
        addq.b  #1,%d2
        andi.b  #QUEUE_SIZE-1,%d2
        move.b  %d2,Q_TAIL(%a0)
2:      movem.l (%sp)+,%d2/%a0
        rts

| The sequence: command, argument, expected reply, 0. The sound program's commands: 0 ping
| (replies NOT argument), 1 play a preset (replies the preset), 2 key off (argument bit 3 chip,
| bits 0-2 channel; replies the channel's bit). The presets leave the first chip's channels 0
| and 1 alone and send nothing to the reverb.
sound_commands:
        .byte   0, 0x5A, 0xA5, 0                | ping
        .byte   1, 7, 7, 0                      | chip 1 channel 7: 8-bit ramp played in reverse
        .byte   1, 3, 3, 0                      | chip 1 channel 3: 16-bit ramp
        .byte   1, 4, 4, 0                      | chip 1 channel 4: DPCM that saturates
        .byte   1, 9, 9, 0                      | chip 2 channel 1: 8-bit run high in the ROM
        .byte   1, 14, 14, 0                    | chip 2 channel 6: 16-bit ramp played in reverse
        .byte   1, 13, 13, 0                    | chip 2 channel 5: looping DPCM
        .byte   2, 0x0D, 0x20, 0                | key off chip 2 channel 5
        .byte   0, 0x00, 0xFF, 0                | ping
        .equ    SOUND_COMMANDS, (. - sound_commands) / 4
