; Every Z80.LIB macro form that kov translates, each line with the bytes the
; Zilog instruction set gives for it (";=").  kov's translation of this file,
; assembled by a Z80 assembler, must give exactly these bytes in this order.

OFS	EQU	5
N	EQU	3

	ORG	0
; index registers: register and displacement
	LDX	A,5		;= DD 7E 05
	LDX	B,0		;= DD 46 00
	LDY	C, 1		;= FD 4E 01
	LDX	D,OFS		;= DD 56 05
	LDY	E,OFS-1		;= FD 5E 04
	LDX	H,-5		;= DD 66 FB
	LDX	L,(N+1)*2	;= DD 6E 08
	STX	A,3		;= DD 77 03
	STY	B,	0	;= FD 70 00
	STX	E,OFS+1		;= DD 73 06
	BITX	3,5		;= DD CB 05 5E
	BITY	0, 1		;= FD CB 01 46
	SETX	7,2		;= DD CB 02 FE
	SETY	1,OFS		;= FD CB 05 CE
	RESX	0,2		;= DD CB 02 86
	RESY	6,-1		;= FD CB FF B6
	MVIX	5,3		;= DD 36 03 05
	MVIY	0FFH,-1		;= FD 36 FF FF
	MVIX	N*2,OFS		;= DD 36 05 06
	MVIX	'A', 1		;= DD 36 01 41
; index registers: one operand
	LXIX	1234H		;= DD 21 34 12
	LXIY	OFS+1		;= FD 21 06 00
	LXIX	(N+1)*2		;= DD 21 08 00
	LIXD	1234H		;= DD 2A 34 12
	LIYD	OFS		;= FD 2A 05 00
	LBCD	1000H		;= ED 4B 00 10
	LDED	1000H+2		;= ED 5B 02 10
	LSPD	(N)		;= ED 7B 03 00
	SIXD	2000H		;= DD 22 00 20
	SIYD	2000H-1		;= FD 22 FF 1F
	SBCD	3000H		;= ED 43 00 30
	SDED	3000H		;= ED 53 00 30
	SSPD	3000H		;= ED 73 00 30
	SUBX	1		;= DD 96 01
	SUBY	2		;= FD 96 02
	SBCX	1		;= DD 9E 01
	SBCY	-2		;= FD 9E FE
	ADDX	3		;= DD 86 03
	ADCY	4		;= FD 8E 04
	ANDX	OFS+1		;= DD A6 06
	XORY	0		;= FD AE 00
	ORX	1		;= DD B6 01
	CMPY	2		;= FD BE 02
	INRX	3		;= DD 34 03
	DCRY	4		;= FD 35 04
	RLCX	1		;= DD CB 01 06
	RRCY	2		;= FD CB 02 0E
	RALX	3		;= DD CB 03 16
	RARY	4		;= FD CB 04 1E
	SLAX	5		;= DD CB 05 26
	SRAY	6		;= FD CB 06 2E
	SLLX	7		;= DD CB 07 36
	SRLY	8		;= FD CB 08 3E
	DADX	B		;= DD 09
	DADX	DE		;= DD 19
	DADX	H		;= DD 29
	DADX	SP		;= DD 39
	DADY	BC		;= FD 09
	DADY	D		;= FD 19
	DADY	IY		;= FD 29
	DADY	SP		;= FD 39
	SPIX			;= DD F9
	SPIY			;= FD F9
	XTIX			;= DD E3
	XTIY			;= FD E3
	INXIX			;= DD 23
	INXIY			;= FD 23
	DCXIX			;= DD 2B
	DCXIY			;= FD 2B
	PCIX			;= DD E9
	PCIY			;= FD E9
	POPIX			;= DD E1
	POPIY			;= FD E1
	PUSHIX			;= DD E5
	PUSHIY			;= FD E5
; rotates and shifts of a register
	RLCR	B		;= CB 00
	RRCR	C		;= CB 09
	RALR	D		;= CB 12
	RARR	E		;= CB 1B
	SLAR	H		;= CB 24
	SRAR	L		;= CB 2D
	SLLR	A		;= CB 37
	SRLR	M		;= CB 3E
	RLCR	M ;x		;= CB 06
; ports through C, 16-bit add and subtract with carry
	INP	B		;= ED 40
	INP	E		;= ED 58
	INP	A		;= ED 78
	INP	M		;= ED 70
	OUTP	C		;= ED 49
	OUTP	A		;= ED 79
	OUTP	M		;= ED 71
	DADC	B		;= ED 4A
	DADC	DE		;= ED 5A
	DADC	H		;= ED 6A
	DADC	SP		;= ED 7A
	DSBC	BC		;= ED 42
	DSBC	D		;= ED 52
	DSBC	HL		;= ED 62
	DSBC	SP		;= ED 72
; bits, special registers, interrupts
	SETB	3,B		;= CB D8
	SETB	0,A		;= CB C7
	SETB	7,M		;= CB FE
	LDAI			;= ED 57
	LDAR			;= ED 5F
	STAI			;= ED 47
	STAR			;= ED 4F
	EXAF			;= 08
	EXX			;= D9
	IM0			;= ED 46
	IM1			;= ED 56
	IM2			;= ED 5E
	NEG			;= ED 44
	RLD			;= ED 6F
	RRD			;= ED 67
	RETI			;= ED 4D
	RETN			;= ED 45
; block instructions
	CCI			;= ED A1
	CCIR			;= ED B1
	CCD			;= ED A9
	CCDR			;= ED B9
	INI			;= ED A2
	INIR			;= ED B2
	IND			;= ED AA
	INDR			;= ED BA
	OUTI			;= ED A3
	OTIR			;= ED B3
	OUTIR			;= ED B3
	OUTD			;= ED AB
	OTDR			;= ED BB
	OUTDR			;= ED BB
	LDI			;= ED A0
	LDIR			;= ED B0
	LDD			;= ED A8
	LDDR			;= ED B8
; relative jumps: the library computes the offset in the second byte,
; where $ is one byte after the statement
HERE:	JR	$		;= 18 FF
	JRNZ	$+5		;= 20 04
	JRZ	HERE		;= 28 FA
	JRNC	$		;= 30 FF
	JRC	$+2		;= 38 01
	DJNZ	HERE		;= 10 F4
	JR	(HERE)		;= 18 F2
; a restart written as an expression: eight times it
	RST	1+1		;= D7
	RST	OFS		;= EF
	RST	N-N		;= C7
; the extended library's 8080-style names of four indexed forms
	ORAX	+3		;= DD B6 03
	ORAY	1		;= FD B6 01
	ANAX	OFS		;= DD A6 05
	ANAY	0		;= FD A6 00
	XRAX	-1		;= DD AE FF
	XRAY	2		;= FD AE 02
	SBBX	4		;= DD 9E 04
	SBBY	-2		;= FD 9E FE
; CP/M 3 names: @, ? and _ begin a symbol (read by pasmo, not by asm80)
@OFS	EQU	2
?BUF	EQU	1234H
_R	EQU	3
	LDX	A,@OFS		;= DD 7E 02
	STY	B,@OFS		;= FD 70 02
	MVIX	@OFS,@OFS	;= DD 36 02 02
	BITX	@OFS,@OFS	;= DD CB 02 56
	LXIX	?BUF		;= DD 21 34 12
	LIYD	?BUF		;= FD 2A 34 12
	SBCD	?BUF		;= ED 43 34 12
	LDA	@OFS		;= 3A 02 00
	LDA	_R		;= 3A 03 00
	SHLD	?BUF		;= 22 34 12
	IN	@OFS		;= DB 02
?LBL:	JRNZ	?LBL		;= 20 FE
	DJNZ	?LBL		;= 10 FC
	END
