; What kov -w tells: every kind of warning, in a program that the CP/M
; assemblers take (each line that gives bytes says which, ;=), and past its
; END what no assembler takes.  warnings.err holds what -w tells and
; warnings-renamed.err what -w -r tells (the file name left out);
; warnings-advised.asm is this program with the advice followed.
	MACLIB	Z80
BIT	MOV	C,A		; a label named like a Z80 instruction ;= 4F
ex	equ	12		; defined in lower case
R	EQU	52H
	MVI	A,R		; would read the refresh register ;= 3E 52
	JNZ	BIT		;= C2 00 00
BIT_	NOP			; the name -r would give BIT is taken ;= 00
JP	0110H			; a statement in the first column: nothing ;= F2 10 01
	MVI	A,L		; a register name as a value ;= 3E 05
	LXI	H,M		;= 21 06 00
SUB	EQU	26		; a mnemonic the Z80 shares, as a symbol
	DB	1,SUB		;= 01 1A
	DB	JMP,'JMP'	; an instruction name as a value: nothing ;= C3 4A 4D 50
TRUE	EQU	1
	IF	NOT TRUE	; false: IF tests bit 0, nothing told
	NOP
	ENDIF
	NOP	; done! MVI A,1 ;= 00 3E 01
	DJNZ	$		;= 10 FF
CON$OUT	EQU	2		; a name with a $ inside
	MVI	C,CONOUT	;= 0E 02
JUMP	MACRO	CC,ADDR
	J&CC	ADDR
	ENDM
	JUMP	Z,BIT		;= CA 00 00
	mov	a,b		; lower case, told once ;= 78
	MOV	A,M		; translated whole: nothing ;= 7E
	MVI	A,1234H AND 0FH	; expression operators are no symbols ;= 3E 04
rh	equ	b		; an alias: told what it stands for
	PUSH	rh		;= C5
	LDIR			; a Z80.LIB call: nothing ;= ED B0
DO	MACRO	S
	S
	ENDM
	DO	<JMP BIT>	; a statement as an argument: translated ;= C3 00 00
	DO	<MVI A,L>	; one with a value in it: left ;= 3E 05
SAVE	MACRO	R
	PUSH	R		; a register from a parameter
	ENDM
	SAVE	B		;= C5
RX	SET	B		; an alias that only EQU makes
	DB	1$1		; a number with a $ inside ;= 0B
	INX	M		; M as a pair is SP here ;= 33
; a comment line ends at a ! too! NOP ;= 00
HALT	MACRO	S
	S
	ENDM
	HALT	<JMP BIT>	; a macro named like a Z80 word ;= C3 00 00
	END
	INX	Q		; past the END: what no assembler takes
	IN	(2),A
	RIM
	NOP!LDAX	H!NOP	; a ! adds no line
	MACLIB	OTHER		; a library that needs translating too
	LXI	C,5		; no register pair
	CALL	DEC		; a reserved word the program does not define
	PUBLIC	R		; the module's interface changes with -r
