; warnings.asm with the advice of kov -w followed: translated with -i and
; -r, the calls that kov cannot translate or pasmo cannot expand (a pasted
; mnemonic, an argument in <...>) written out by hand, and what follows the
; END (which no assembler takes) left out; kov's translation of it must give
; the bytes of warnings.asm (;=).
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
	JZ	BIT		; JUMP Z,BIT written out ;= CA 00 00
	mov	a,b		; lower case, told once ;= 78
	MOV	A,M		; translated whole: nothing ;= 7E
	MVI	A,1234H AND 0FH	; expression operators are no symbols ;= 3E 04
rh	equ	b		; an alias: told what it stands for
	PUSH	rh		;= C5
	LDIR			; a Z80.LIB call: nothing ;= ED B0
	JMP	BIT		; DO <JMP BIT> written out ;= C3 00 00
	MVI	A,L		; DO <MVI A,L> written out ;= 3E 05
	PUSH	B		; SAVE B written out ;= C5
RX	SET	B		; an alias that only EQU makes
	DB	1$1		; a number with a $ inside ;= 0B
	INX	M		; M as a pair is SP here ;= 33
; a comment line ends at a ! too! NOP ;= 00
HALT	MACRO	S
	S
	ENDM
	JMP	BIT		; HALT <JMP BIT> written out ;= C3 00 00
	END
