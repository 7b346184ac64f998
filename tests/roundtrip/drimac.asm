; The CP/M assemblers' reading of values, symbols, conditions and macros,
; with the bytes Digital Research's MAC gives each line (;=); kov -i -r
; translates it, and a Z80 assembler must give the same bytes.
	TITLE	'values, symbols, conditions'
	PAGE	60
$-PRINT
	MACLIB	Z80
; register names are numbers where they stand as values
	MVI	A,L		;= 3E 05
	MVI	A,B		;= 3E 00
	CPI	B		;= FE 00
	LXI	H,M		;= 21 06 00
	DB	A,B,M,SP,PSW	;= 07 00 06 06 06
	DW	PSW,SP		;= 06 00 06 00
	MVI	A,L+1		;= 3E 06
	MVI	A,JMP		;= 3E C3
	DB	JMP,MOV,NOP	;= C3 40 00
	MOV	A,L		;= 7D
	LDX	A,5		;= DD 7E 05
; a symbol named like an instruction, used before and after its definition
	DB	1,SUB		;= 01 1A
SUB	EQU	26
	DB	SUB		;= 1A
; IF tests bit 0
TRUE	EQU	1
	IF	NOT TRUE
	JMP	0
	ENDIF
	IF	2
	NOP
	ENDIF
	IF	3
	NOP			;= 00
	ENDIF
	IF	TRUE
	NOP			;= 00
	ENDIF
; a mnemonic in the first column is a statement; a ! ends a comment
JMP	EXIT			;= C3 37 00
	NOP	; a comment! MVI A,1 ;= 00 3E 01
	XRA	A ! MOV B,A	;= AF 47
; $ inside names is ignored; a name -r would give is taken
CON$OUT	EQU	2
	MVI	C,CONOUT	;= 0E 02
	MVI	C,CON$OUT	;= 0E 02
EX:	NOP			;= 00
EX_:	NOP			;= 00
	JMP	EX		;= C3 2E 00
; $ in a Z80.LIB relative jump is one byte after the statement
	DJNZ	$		;= 10 FF
	JR	$+2		;= 18 01
EXIT:	RET			;= C9
; macros: parameters are the macro's names, pasted words stay
PASTE	MACRO	CC
	DB	(J&CC)
	ENDM
LOAD	MACRO	REG,VAL
	MVI	REG,VAL
	ENDM
	LOAD	A,5		;= 3E 05
	END
