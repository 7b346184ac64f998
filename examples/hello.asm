; HELLO: prints a greeting through the BDOS, then counts down a
; little table with a few Z80.LIB calls.  8080 source; kov makes Z80 of it.

BDOS	EQU	5
PRSTR	EQU	9

	ORG	100H

START:	LXI	SP,STACK	; a stack of our own
	LXI	D,MSG
	MVI	C,PRSTR
	CALL	BDOS
	LXI	H,TABLE
	MVI	B,COUNT
LOOP:	MOV	A,M		; next entry
	ORA	A
	JZ	DONE
	DCR	M
	INX	H
	DJNZ	LOOP
DONE:	LDA	FLAG
	CPI	1
	RNZ
	PUSH	PSW
	LXIX	TABLE
	LDX	A,2
	POP	PSW
	RET

MSG:	DB	'Hello from the 8080!',0DH,0AH,'$'
TABLE:	DB	3,2,1,0
COUNT	EQU	$-TABLE
FLAG:	DS	1
	DS	32
STACK:
	END	START
