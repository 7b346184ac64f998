; Every 8080 instruction with every register, register pair, condition and
; restart number, the memory operand, and operands written as expressions.
; Assembled as 8080 source and, after kov, as Z80 source: the bytes must agree.

PORT	EQU	10H
X	EQU	5
CNT	EQU	3
lower	EQU	7

	ORG	100H
START:	NOP
; register loads, all of them
	MOV	B,B
	MOV	B,C
	MOV	B,D
	MOV	B,E
	MOV	B,H
	MOV	B,L
	MOV	B,M
	MOV	B,A
	MOV	C,B
	MOV	C,C
	MOV	C,D
	MOV	C,E
	MOV	C,H
	MOV	C,L
	MOV	C,M
	MOV	C,A
	MOV	D,B
	MOV	D,C
	MOV	D,D
	MOV	D,E
	MOV	D,H
	MOV	D,L
	MOV	D,M
	MOV	D,A
	MOV	E,B
	MOV	E,C
	MOV	E,D
	MOV	E,E
	MOV	E,H
	MOV	E,L
	MOV	E,M
	MOV	E,A
	MOV	H,B
	MOV	H,C
	MOV	H,D
	MOV	H,E
	MOV	H,H
	MOV	H,L
	MOV	H,M
	MOV	H,A
	MOV	L,B
	MOV	L,C
	MOV	L,D
	MOV	L,E
	MOV	L,H
	MOV	L,L
	MOV	L,M
	MOV	L,A
	MOV	M,B
	MOV	M,C
	MOV	M,D
	MOV	M,E
	MOV	M,H
	MOV	M,L
	MOV	M,A
	MOV	A,B
	MOV	A,C
	MOV	A,D
	MOV	A,E
	MOV	A,H
	MOV	A,L
	MOV	A,M
	MOV	A,A
	MVI	B,0
	MVI	C,1
	MVI	D,X
	MVI	E,X+1
	MVI	H,X-1
	MVI	L,PORT*2
	MVI	M,0FFH
	MVI	A,'A'
	MVI	A,(X+1)/2
	MVI	M, (X+1)/2
; register pairs
	LXI	B,1234H
	LXI	D,BUF
	LXI	H,(X+1)/2
	LXI	SP,STACK
	INX	B
	INX	D
	INX	H
	INX	SP
	DCX	B
	DCX	D
	DCX	H
	DCX	SP
	DAD	B
	DAD	D
	DAD	H
	DAD	SP
	LDAX	B
	LDAX	D
	STAX	B
	STAX	D
	PUSH	B
	PUSH	D
	PUSH	H
	PUSH	PSW
	POP	B
	POP	D
	POP	H
	POP	PSW
; direct addresses and ports, written as expressions
	LDA	BUF
	LDA	BUF+1
	STA	BUF-1
	LHLD	BUF+2
	SHLD	(BUF)
	IN	PORT
	IN	PORT*2
	OUT	PORT+1
	OUT	0FEH
; arithmetic and logic
	ADD	B
	ADD	C
	ADD	D
	ADD	E
	ADD	H
	ADD	L
	ADD	M
	ADD	A
	ADC	B
	ADC	C
	ADC	D
	ADC	E
	ADC	H
	ADC	L
	ADC	M
	ADC	A
	SUB	B
	SUB	C
	SUB	D
	SUB	E
	SUB	H
	SUB	L
	SUB	M
	SUB	A
	SBB	B
	SBB	C
	SBB	D
	SBB	E
	SBB	H
	SBB	L
	SBB	M
	SBB	A
	ANA	B
	ANA	C
	ANA	D
	ANA	E
	ANA	H
	ANA	L
	ANA	M
	ANA	A
	XRA	B
	XRA	C
	XRA	D
	XRA	E
	XRA	H
	XRA	L
	XRA	M
	XRA	A
	ORA	B
	ORA	C
	ORA	D
	ORA	E
	ORA	H
	ORA	L
	ORA	M
	ORA	A
	CMP	B
	CMP	C
	CMP	D
	CMP	E
	CMP	H
	CMP	L
	CMP	M
	CMP	A
	ADI	1
	ACI	X
	SUI	X*2
	SBI	(X+1)/2
	ANI	0FH
	XRI	80H
	ORI	lower
	CPI	'Z'
	INR	B
	INR	C
	INR	D
	INR	E
	INR	H
	INR	L
	INR	M
	INR	A
	DCR	B
	DCR	C
	DCR	D
	DCR	E
	DCR	H
	DCR	L
	DCR	M
	DCR	A
	DAA
	CMA
	STC
	CMC
	RLC
	RRC
	RAL
	RAR
; jumps, calls, returns, restarts
LOOP	JMP	LOOP
	JMP	$+3
	JNZ	LOOP
	JZ	LOOP
	JNC	LOOP
	JC	LOOP
	JPO	LOOP
	JPE	LOOP
	JP	LOOP
	JM	LOOP
	CALL	SUBR
	CNZ	SUBR
	CZ	SUBR
	CNC	SUBR
	CC	SUBR
	CPO	SUBR
	CPE	SUBR
	CP	SUBR
	CM	SUBR
SUBR:	RET
	RNZ
	RZ
	RNC
	RC
	RPO
	RPE
	RP
	RM
	RST	0
	RST	1
	RST	2
	RST	3
	RST	4
	RST	5
	RST	6
	RST	7
	RST	07
	RST	5H ; x
; the rest
	XCHG
	XTHL
	SPHL
	PCHL
	EI
	DI
	HLT
; comments right after operands, blanks instead of tabs
	MOV	A,M;x
	MOV	M,A;x
	ADD	M;x
	RAR;x
	PUSH	PSW;x
	LDA	BUF+1;x
    MOV   B, C  ; blanks
AGAIN: LXI H, BUF ; blanks
NEXT:DCR	M
	JNZ	NEXT
; registers, pairs, M and PSW in lower case after an upper-case mnemonic
	LXI	h,0
	LXI	d,BUF
	LXI	sp,STACK
	LXI	b,(X)
	LDAX	d
	STAX	b
	INX	h
	DCX	sp
	DAD	d
	PUSH	psw
	POP	h
	MOV	A,m
	MOV	m,A
	MVI	m,0
	MVI	m,(X)
	MVI	c,(X)
	ADD	m
	CMP	m
	INR	m
; data
BUF:	DB	1,2,3,'MOV A,M',0
	DW	BUF,LOOP,$
	DS	16
STACK	EQU	$+CNT
	DB	0
	END	START