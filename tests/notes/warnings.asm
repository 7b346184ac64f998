; What kov -w tells: one or more statements of each kind, and statements
; that need nothing.  warnings.err holds the warnings, file name left out.
BIT	MOV	C,A		; a label named like a Z80 instruction
ex	equ	12		; defined in lower case
R	EQU	52H
	MVI	A,R		; would read the refresh register
	CALL	DEC
	JNZ	BIT
JP	0110H			; jump if positive, from the first column
MOV	A,B
LOOP:	DCR	C		; a label with its colon: nothing
	mov	a,b		; lower case, told once
	mvi	b,1
	DB	JMP,'JMP'		; a name as a value: kov writes 0C3H, nothing told
	IF	RET			; here kov cannot tell it from a statement
	INX	Q
	NOP!LDAX	H!NOP	; a ! adds no line
	LXI	H,HL+1		; HL is a symbol after the comma
	INX	HL		; and a register here: nothing
	BIT	3,A		; a Z80.LIB call: nothing
	DW	R,I		; two in one line: one warning
	MOV	A,M		; translated whole: nothing
	MVI	A,HIGH X AND 0FH	; expression operators are no symbols
	LDIR
rh	equ	b		; an alias: told what it stands for
	PUSH	rh
	NOP
	LDA	I!STA	R
