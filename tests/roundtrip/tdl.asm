; Every TDL form that kov --from=tdl translates, each line with the bytes
; that TDL's assembler gives for it (";="), from the byte-checked cases of
; its manual and of the test fixtures of a TDL-compatible assembler, and the
; Zilog encoding.  kov's translation of this file, assembled by a Z80
; assembler, must give exactly these bytes in this order.
.PABS
.XLINK
OFS	==	5
N	=	3
	.LOC	0
; indexed operands d(X), d(Y)
	MOV	A,5(X)		;= DD 7E 05
	MOV	B,-8(Y)		;= FD 46 F8
	MOV	E,OFS+1(X)	;= DD 5E 06
	MOV	3(X),C		;= DD 71 03
	MVI	2(Y),0FFH	;= FD 36 02 FF
	ADD	1(X)		;= DD 86 01
	ADC	1(Y)		;= FD 8E 01
	SUB	2(X)		;= DD 96 02
	SBB	2(Y)		;= FD 9E 02
	ANA	3(X)		;= DD A6 03
	XRA	3(Y)		;= FD AE 03
	ORA	4(X)		;= DD B6 04
	CMP	0(X)		;= DD BE 00
	INR	4(X)		;= DD 34 04
	DCR	4(Y)		;= FD 35 04
	INR	B(X)		;= DD 34 00
	BIT	2,4(X)		;= DD CB 04 56
	SET	7,1(Y)		;= FD CB 01 FE
	RES	1,0(X)		;= DD CB 00 8E
	RLCR	3(X)		;= DD CB 03 06
	RRCR	3(X)		;= DD CB 03 0E
	RALR	3(X)		;= DD CB 03 16
	RARR	3(X)		;= DD CB 03 1E
	SLAR	3(Y)		;= FD CB 03 26
	SRAR	3(Y)		;= FD CB 03 2E
	SRLR	3(Y)		;= FD CB 03 3E
; the index registers themselves
	LXI	X,1234H		;= DD 21 34 12
	LXI	Y,OFS		;= FD 21 05 00
	PUSH	X		;= DD E5
	POP	Y		;= FD E1
	INX	X		;= DD 23
	DCX	Y		;= FD 2B
	DADX	B		;= DD 09
	DADX	X		;= DD 29
	DADY	Y		;= FD 29
	DADY	SP		;= FD 39
	PCIX			;= DD E9
	XTIY			;= FD E3
	SPIX			;= DD F9
; SET b,r is the instruction; the bit instructions on registers
	SET	3,A		;= CB DF
	SET	0,M		;= CB C6
	RES	5,B		;= CB A8
	BIT	7,H		;= CB 7C
	RLCR	B		;= CB 00
; jumps
TOP:	JMPR	TOP		;= 18 FE
	JMPR	.+5		;= 18 03
	JRNZ	.-3		;= 20 FB
	DJNZ	TOP		;= 10 F8
	JO	TOP		;= EA 81 00
	JNO	TOP		;= E2 81 00
	CO	TOP		;= EC 81 00
	CNO	TOP		;= E4 81 00
	RO			;= E8
	RNO			;= E0
	RST	7		;= FF
; the ports, the shared Z80.LIB names
	INP	M		;= ED 70
	OUTP	M		;= ED 71
	INP	A		;= ED 78
	LDIR			;= ED B0
	EXAF			;= 08
	EXX			;= D9
	LBCD	1234H		;= ED 4B 34 12
	DSBC	D		;= ED 52
; registers as values, a machine-op name as a value
	MOV	1,2		;= 4A
	MVI	1,55H		;= 0E 55
	INR	(X)		;= 24
	MVI	A,JMP		;= 3E C3
	MVI	A,B		;= 3E 00
; pseudo-ops
	.BYTE	1,N,'A'		;= 01 03 41
	.WORD	1234H,TOP	;= 34 12 81 00
	.ASCII	/AB'C/[13]	;= 41 42 27 43 0D
	.ASCIS	"OK"		;= 4F CB
	.ASCIZ	'HI'		;= 48 49 00
	.BLKB	2		;= 00 00
	.BLKW	1		;= 00 00
; expressions with TDL's operators, binding and radix
	.BYTE	2*3&1		;= 02
	.BYTE	N<2!1		;= 0D
	.BYTE	7@4		;= 03
	.BYTE	#0&0FH		;= 0F
	.BYTE	^HFF		;= FF
	.BYTE	10.		;= 0A
	.WORD	100H>4		;= 10 00
; ..locals, a block, a macro
A1:	JMPR	..X		;= 18 00
..X:	JMPR	..X		;= 18 FE
B1:	JMPR	..X		;= 18 00
..X:	NOP			;= 00
	.IFE	N-3,[
	.BYTE	1]		;= 01
	.IFN	N-3,[
	.BYTE	2]
.DEFINE	TWICE[V,%L]=[
%L:	.BYTE	V,V]
	TWICE	9		;= 09 09
	TWICE	'Z'		;= 5A 5A
.RADIX	8
	.BYTE	377		;= FF
	.END
