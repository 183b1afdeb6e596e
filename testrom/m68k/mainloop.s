| After the reset code: the sound output set up, the self-test with interrupts accepted, the
| video bus scene, then the scene that runs from then on, and the wait loop.

start:
        bsr     soundsetup
        bsr     idioms
        bsr     tracked_idioms
        andi.w  #0xF8FF,%sr                     | accept interrupts
        bsr     selftest
        bsr     videoscene
        bsr     await_frame                     | the bus scene stays as built for a whole
        bsr     await_frame                     | frame, where the video tests read it
        bsr     scene_init
        jmp     wait

| Returns once the level 6 handler has run again.
await_frame:
        move.l  RESULTS+R_LEVEL6,%d0
1:      cmp.l   RESULTS+R_LEVEL6,%d0
        beq.s   1b
        rts

| Chooses the scene by the inputs held now: the stress scene while both player 1's and player
| 2's start are held, otherwise the demonstration.
| Either way, the EEPROM counts the start first.
scene_init:
        move.b  IN_P1_P3+1,%d0
        or.b    IN_P2+1,%d0
        bsr     boot_count
        tst.b   %d0
        bmi.s   1f                              | a start is up (bit 7, active low)
        bsr     stress_init
        move.l  #SCENE_STRESS,RESULTS+R_SCENE
        rts
1:      bsr     demo_init
        move.l  #SCENE_DEMO,RESULTS+R_SCENE
        rts

| The level 6 handler's work: counts the frame and takes a step of the sound sequence; once the
| self-test is done, runs every form again; then animates the scene. Jumps to an address
| without code once the test switch and both service coins have been held together for
| MISS_FRAMES frames.
level6_work:
        addq.l  #1,RESULTS+R_LEVEL6
        bsr     soundstep
        move.b  IN_SYSTEM,%d0
        andi.b  #0x08,%d0                       | test, active low
        move.b  IN_COINS,%d1
        andi.b  #0x30,%d1                       | service coins, active low
        or.b    %d1,%d0
        bne.s   2f
        addq.w  #1,RESULTS+R_MISS_HELD
        cmpi.w  #MISS_FRAMES,RESULTS+R_MISS_HELD
        bcs.s   3f
        jmp     MISS_TARGET
2:      clr.w   RESULTS+R_MISS_HELD
3:      cmpi.l  #MAGIC,RESULTS+R_DONE
        bne.s   4f
        lea     RESULTS,%a6
        bsr     forms
        addq.l  #1,R_LOOPS(%a6)
4:      move.l  RESULTS+R_SCENE,%d0
        cmpi.l  #SCENE_STRESS,%d0
        bne.s   5f
        bsr     stress_frame
        bra.s   6f
5:      cmpi.l  #SCENE_DEMO,%d0
        bne.s   7f
        bsr     demo_frame
6:      addq.l  #1,RESULTS+R_SCENE_FRAMES
7:      rts

level5_work:
        addq.l  #1,RESULTS+R_LEVEL5
        rts
