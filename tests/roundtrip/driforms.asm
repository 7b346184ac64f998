; The forms of the CP/M assemblers' own dialect that kov takes: register
; aliases, PUSH A and POP A, and 8080 instruction names used as values.
; Translated with kov -i; each line carries the bytes it must give (";=").
	org	0
rh	equ	b
rl:	EQU	c		; with a colon
rx	equ	rh		; an alias of an alias
	push	rh		;= C5
	dad	rh		;= 09
	inx	rh		;= 03
	sub	rh		;= 90
	mov	rl,m		;= 4E
	mvi	rh,5		;= 06 05
	mvi	a,rh		;= 3E 00
	pop	rx		;= C1
	db	rl,rx		;= 01 00
	cmp	rl!ora	rh	;= B9 B0
	PUSH	A		;= F5
	pop	a		;= F1
	MVI	A,( JMP )	;= 3E C3
	CPI	(JMP)		;= FE C3
	db	jmp,ret		;= C3 C9
	MVI	B,MOV		;= 06 40
	LXI	H,CALL+1	;= 21 CE 00
	ADI	HLT		;= C6 76
X	EQU	RST
	DB	X		;= C7
	DW	XCHG		;= EB 00
