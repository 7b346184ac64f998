; The free format of the CP/M assemblers: labels that end in a colon in any
; column, with or without a blank after the colon, register aliases in any
; column, and every form after a ! read as at a line start.  Translated with
; kov -i; each line carries the bytes it must give (";=").
	org	0
	start:mvi a,1		;= 3E 01
	loop: dcr a		;= 3D
  next:	jnz	loop		;= C2 02 00
	arech	equ	b
	ctrkh:	equ	h
	mov	a,arech		;= 78
	push	ctrkh		;= E5
	mvi	arech,5		;= 06 05
	mvi	a,ctrkh		;= 3E 04
	nop ! cnt equ 5 ! mvi a,cnt	;= 00 3E 05
	nop ! rl equ c ! mov a,rl	;= 00 79
	nop ! here: jmp here	;= 00 C3 12 00
	xra a!!ora a		;= AF B7
	inx h ! ! dcx h !	;= 23 2B
	cma:	cma		;= 2F
	lbl2:mov a,m!inx h	;= 7E 23
	push psw!lxi h,0	;= F5 21 00 00
	x2: dw here		;= 12 00
