; The forms of real CP/M sources that kov -i takes: lower- and mixed-case
; mnemonics, quoted text, the ! statement separator, * comment lines and
; the MACLIB line.  Each line carries the bytes it must give (";="), in order.
	maclib	z80
* a comment line: mov a,m ! nothing after the ! reads as a statement
	org	0
	mov	a,m ! inx h	;= 7E 23
	MOV	A,B!INX	D	;= 78 13
	Mov	b,M!xra a!ora a	;= 46 AF B7
	mvi	a,' '	;= 3E 20
	cpi	';'	;= FE 3B
	cpi	'!'!jz $+3	;= FE 21 CA 10 00
	db	'a!b;c',0	;= 61 21 62 3B 63 00
	db	"it's"!nop	;= 69 74 27 73 00
	ldx	a,5	;= DD 7E 05
	ldx	a,';'	;= DD 7E 3B
	mvix	',',1	;= DD 36 01 2C
**** block moves ****
	dadx	b ! ldir	;= DD 09 ED B0
	push	psw!lxi d,1234h	;= F5 11 34 12
	dcr	c!jrnz $-1	;= 0D 20 FE
	inx	sp	;= 33
	LdIr		;= ED B0
	lxi	de,1234h!inx	hl	;= 11 34 12 23
	pop	b! pop	d!	;= C1 D1
	MOV	A,m! ; x	;= 7E
	rst	16/8	;= D7
	orax	+3	;= DD B6 03
LBL:maclib z80
