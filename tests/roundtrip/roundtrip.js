#!/usr/bin/env node
// The round trip: an 8080 source and kov's Z80 translation of it must
// assemble to the same memory image (address -> byte).
//
//   node roundtrip.js --kov KOV --asm80 ASM80 --pasmo PASMO --work DIR
//                     [--lib FIXTURE] [--forms FIXTURE] [--dri FIXTURE]
//                     [--corpus DIR] [--z80lib DIR] [--dricorpus DIR] [--tdl DIR]
//                     [--gas PREFIX] [--only images|tdl] SOURCE...
//
// Each SOURCE (and each file of --corpus) is 8080 text: asm80 -m I8080
// assembles the original, asm80 -m Z80 and pasmo assemble the translation.
// asm80 against asm80 decides (one expression evaluator on both sides);
// pasmo is a second opinion.  --lib is a Z80.LIB fixture whose lines carry
// the bytes they must give (";= DD 7E 05"); kov's translation of it is
// assembled by both Z80 assemblers and compared with those bytes.  --forms
// is such a fixture too, in the forms of real CP/M sources, translated with
// kov -i.  --z80lib is a folder of real Z80.LIB sources: kov -i translates
// them: no statement may be left with an 8080 mnemonic or a macro name (a
// check), and the runner reports whether pasmo takes the result (a report
// only: these sources use directives of their own assembler too).  --dri
// is a fixture with bytes in the CP/M assemblers' own forms (register
// aliases, PUSH A, instruction names as values), translated with kov -i;
// --free is one more such fixture, in their free format (labels with a
// colon in any column, aliases in any column, every form after a !).
// --mac is a fixture with MAC's bytes for its reading of values, symbols,
// conditions and macros, and --advised the warnings fixture with the
// advice of kov -w followed; both are translated with kov -i -r.
// --dricorpus is a folder of real programs in that dialect: nothing of it
// may be left (an 8080 mnemonic, an alias line, PUSH A, a name as a value).
// The byte proof: the images/ folders of --dricorpus and --z80lib hold, as
// Intel HEX, what MAC assembles from their programs; kov -i (and -i -r)
// translates each, pasmo assembles it, and every byte of the image must be
// there at its address (pasmo's zero fill where the image has no byte is
// no difference), or the difference must be one that known.js explains.
// A relocatable module (NAME.link beside its image: what RMAC and LINK made
// of it) is laid out as LINK did before pasmo assembles it (layOut), and a
// library it includes is translated beside it.
// With --gas PREFIX (GNU as for the Z80: PREFIXas and PREFIXld), the real
// programs and the byte proof once more for it: kov --target=gas, as
// -march=z80 -colonless, ld to Intel HEX (a module linked for real, its
// segments at LINK's bases and each external --defsym'd its value).
// --tdlforms is a fixture with bytes in TDL's dialect, translated with kov
// --from=tdl -r (for pasmo, and for GNU as with --gas).
// --tdl is a folder of TDL-dialect programs with images/ of what TDL's own
// assembler made of them: kov --from=tdl -r translates each (its =\ prompts
// answered with -D), pasmo assembles it, and the image's bytes must be
// there, as above.
// The value kov gives each 8080 instruction name is checked against the
// opcode asm80 assembles for it.
'use strict';
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const known = require('./known.js');

function parseArgs(argv) {
    const opt = { sources: [] };
    for (let i = 0; i < argv.length; i++) {
        const a = argv[i];
        if (a.startsWith('--')) opt[a.slice(2)] = argv[++i];
        else opt.sources.push(a);
    }
    for (const need of ['kov', 'asm80', 'pasmo', 'work'])
        if (!opt[need]) throw new Error(`--${need} is missing`);
    // the tools run in each file's own folder: paths are made absolute
    const abs = (p) => (p && p.includes('/') ? path.resolve(p) : p);
    for (const key of ['kov', 'asm80', 'pasmo', 'work', 'lib', 'forms', 'dri', 'free', 'mac', 'advised', 'corpus', 'z80lib', 'dricorpus', 'tdl', 'tdlforms']) opt[key] = abs(opt[key]);
    opt.sources = opt.sources.map((p) => path.resolve(p));
    return opt;
}

function run(cmd, args, cwd) {
    const r = spawnSync(cmd, args, { cwd, encoding: 'latin1', maxBuffer: 1 << 28 });
    if (r.error) throw r.error;
    return { status: r.status, out: r.stdout, err: r.stderr };
}

// Intel hex to a memory image.
function readHex(file) {
    const mem = new Map();
    for (const line of fs.readFileSync(file, 'latin1').split(/\r?\n/)) {
        if (!line.startsWith(':')) continue;
        const n = parseInt(line.substr(1, 2), 16);
        const addr = parseInt(line.substr(3, 4), 16);
        if (parseInt(line.substr(7, 2), 16) !== 0) continue;
        for (let i = 0; i < n; i++)
            mem.set((addr + i) & 0xffff, parseInt(line.substr(9 + 2 * i, 2), 16));
    }
    return mem;
}

// The first address at which two images differ, or -1.  Memory that an
// image leaves unset reads as zero: pasmo writes the zeros of a DS area
// into its hex file, asm80 leaves the area out.
function firstDifference(a, b) {
    const addrs = [...new Set([...a.keys(), ...b.keys()])].sort((x, y) => x - y);
    for (const addr of addrs)
        if ((a.get(addr) || 0) !== (b.get(addr) || 0)) return addr;
    return -1;
}

const hex4 = (n) => n.toString(16).toUpperCase().padStart(4, '0');
const byteAt = (mem, addr) => (mem.has(addr) ? mem.get(addr).toString(16).toUpperCase().padStart(2, '0') : '--');

// The listing line of asm80 that holds the byte at addr.
function listingLine(lst, addr) {
    if (!fs.existsSync(lst)) return '(no listing)';
    let best = '(not in the listing)';
    for (const line of fs.readFileSync(lst, 'latin1').split(/\r?\n/)) {
        const m = /^([0-9A-F]{4}) {3}([0-9A-F]{2} )+/.exec(line);
        if (m && parseInt(m[1], 16) <= addr) best = line.trim();
    }
    return best;
}

// Assemblers: each writes NAME.hex beside its source; null when it fails.
const assemblers = {
    asm80_8080: (opt, dir, src) => asm80(opt, dir, src, 'I8080'),
    asm80: (opt, dir, src) => asm80(opt, dir, src, 'Z80'),
    pasmo: (opt, dir, src) => {
        const hex = src.replace(/\.asm$/, '.pasmo.hex');
        const r = run(opt.pasmo, ['--nocase', '--hex', src, hex], dir);
        return r.status === 0 ? { mem: readHex(path.join(dir, hex)) } : { error: (r.err + r.out).trim() };
    },
    // link: ld's options of the layout (the code at 0 without)
    gas: (opt, dir, src, link = ['-Ttext=0']) => {
        const obj = src.replace(/\.asm$/, '.o'), hex = src.replace(/\.asm$/, '.gas.hex');
        let r = run(`${opt.gas}as`, ['-march=z80', '-colonless', '-o', obj, src], dir);
        if (r.status !== 0) return { error: (r.err + r.out).replace(/^.*Assembler messages:\n/, '').trim() };
        r = run(`${opt.gas}ld`, [...link, '--oformat', 'ihex', '-o', hex, obj], dir);
        return r.status === 0 ? { mem: readHex(path.join(dir, hex)) } : { error: (r.err + r.out).trim() };
    },
};

// ld's options for a module in LINK's layout: the code and data sections at
// the CSEG and DSEG bases, each external of kov's translation (.extern; by
// its first six characters, as RMAC keeps them) at its value.
function gasLink(z80text, link) {
    // (kov writes ? as _Q_ and @ as _A_ for GNU as)
    const key = (name) => name.toUpperCase().replace(/_Q_/g, '?').replace(/_A_/g, '@').replace(/\$/g, '').slice(0, 6);
    const externals = new Map([...link.externals].map(([n, v]) => [key(n), v]));
    const args = [`-Ttext=0x${hex4(link.bases.CSEG || 0)}`, `-Tdata=0x${hex4(link.bases.DSEG || 0)}`];
    for (const m of z80text.matchAll(/^[ \t]+\.extern[ \t]+([^;\r\n]*)/gim))
        for (const name of m[1].split(',').map((n) => n.trim()).filter(Boolean)) {
            if (!externals.has(key(name))) throw new Error(`the link layout has no value for ${name}`);
            args.push(`--defsym=${name}=0x${hex4(externals.get(key(name)))}`);
        }
    return args;
}

function asm80(opt, dir, src, machine) {
    const hex = src.replace(/\.asm$/, `.${machine}.hex`);
    const r = run(opt.asm80, ['-m', machine, '-t', 'hex', '-o', hex, src], dir);
    const file = path.join(dir, hex);
    if (r.status !== 0 || !fs.existsSync(file)) {
        const msg = /ERROR[^\n]*\n[^\n]*\n[^\n]*/.exec(r.out + r.err);
        return { error: msg ? msg[0].replace(/\s+/g, ' ') : (r.out + r.err).trim() };
    }
    return { mem: readHex(file), lst: file.replace(/\.hex$/, '.lst') };
}

function translate(opt, source, dir, options = []) {
    const r = run(opt.kov, [...options, source], dir);
    if (r.status !== 0) throw new Error(`kov failed on ${source}: ${r.err}`);
    return r.out;
}

// 8080 mnemonics that the Z80 writes differently, in lower case: a source
// that uses them is lower-case source, which kov translates with -i.
const lowerMnemonic = /^[^;\s]*[ \t]+(mov|mvi|lxi|lda|sta|lhld|shld|ldax|stax|inx|dcx|dad|inr|dcr|jmp|jnz|jz|jnc|jc|cnz|cz|ana|ani|ora|ori|xra|xri|cpi|cmp|adi|sui|rnz|rz)\b/m;

// counts: where this run's figures go; extra: kov's options for this run
// (-r, or a case and layout), named in its report
function compareSource(opt, file, tally, counts, extra = [], assemblersUsed = ['asm80', 'pasmo']) {
    const name = path.basename(file, '.asm') + (extra.length ? ' ' + extra.join(' ') : '');
    const dir = path.join(opt.work, name.replace(/[ =]/g, ''));
    fs.mkdirSync(dir, { recursive: true });
    fs.copyFileSync(file, path.join(dir, 'i8080.asm'));
    const anyCase = lowerMnemonic.test(fs.readFileSync(file, 'latin1'));
    if (anyCase && !extra.length) tally.lower.push(name);
    const z80 = translate(opt, 'i8080.asm', dir, [...(anyCase ? ['-i'] : []), ...extra]);
    fs.writeFileSync(path.join(dir, 'z80.asm'), z80, 'latin1');

    const base = assemblers.asm80_8080(opt, dir, 'i8080.asm');
    if (!base.mem) return report(tally, 'failed', name, `the 8080 original does not assemble: ${base.error}`);

    for (const which of assemblersUsed) {
        const got = assemblers[which](opt, dir, 'z80.asm');
        const t = counts[which];
        t.compared++;
        let problem;
        if (!got.mem) problem = `does not assemble: ${got.error}`;
        else {
            const at = firstDifference(base.mem, got.mem);
            if (at < 0) { t.identical++; continue; }
            problem = `first difference at ${hex4(at)}: ${byteAt(base.mem, at)} against ${byteAt(got.mem, at)}\n` +
                `      8080: ${listingLine(base.lst, at)}\n` +
                `      Z80:  ${listingLine(path.join(dir, 'z80.Z80.lst'), at)}`;
        }
        const excuse = known.explain(which, path.basename(file, '.asm'), z80);
        if (excuse) { t.excused++; report(tally, 'excused', `${name} (${which})`, `${excuse}\n      ${problem}`); }
        else report(tally, 'failed', `${name} (${which})`, problem);
    }
}

// A fixture whose every line that gives bytes says which.
function compareFixture(opt, file, tally, name, options, assemblersUsed = ['asm80', 'pasmo']) {
    const dir = path.join(opt.work, name);
    fs.mkdirSync(dir, { recursive: true });
    fs.copyFileSync(file, path.join(dir, 'lib.asm'));
    const z80 = translate(opt, 'lib.asm', dir, options).split('\n');
    const expected = new Map();
    const lineAt = new Map();
    let pc = 0;
    const src = fs.readFileSync(file, 'latin1').split('\n');
    // the bytes each source line must give, as hex digit pairs
    const bytes = src.map((line) => {
        const m = /;=\s*([0-9A-F ]+)/.exec(line);
        return m ? m[1].trim().split(/\s+/) : [];
    });
    bytes.forEach((list, i) => {
        for (const b of list) {
            lineAt.set(pc, i);
            expected.set(pc++, parseInt(b, 16));
        }
    });
    for (const which of assemblersUsed) {
        const skipped = [];
        const text = z80.map((line, i) => {
            const list = bytes[i] || [];
            if (!known.lacks(which, line)) return line;
            skipped.push(line.split(';')[0].trim());
            return list.length ? '\tDEFB\t' + list.map((b) => `0${b}H`).join(',') : '';
        }).join('\n');
        fs.writeFileSync(path.join(dir, `lib.${which}.asm`), text, 'latin1');
        const got = assemblers[which](opt, dir, `lib.${which}.asm`);
        const t = tally[which];
        t.compared++;
        if (skipped.length) console.log(`  note: ${which} lacks ${skipped.length} instruction(s), skipped: ${skipped.join('; ')}`);
        if (!got.mem) { report(tally, 'failed', `${name} (${which})`, `does not assemble: ${got.error}`); continue; }
        const at = firstDifference(expected, got.mem);
        if (at < 0) { t.identical++; continue; }
        report(tally, 'failed', `${name} (${which})`, `first difference at ${hex4(at)}: expected ${byteAt(expected, at)}, got ${byteAt(got.mem, at)}\n` +
            `      source: ${(src[lineAt.get(at)] || '(past the end)').trim()}\n` +
            `      Z80:    ${(z80[lineAt.get(at)] || '').trim()}`);
    }
}

// Mnemonics that no Z80 assembler takes: the 8080 ones that the Z80 writes
// differently and the Z80.LIB macro names.  8080 names that are Z80 names
// too (CPI, RLC, SUB, JP, CP, RST ...) are left out.
const untranslated = new RegExp('^(' + [
    'MOV MVI LXI LDA STA LHLD SHLD LDAX STAX XCHG XTHL SPHL PCHL INX DCX INR DCR DAD',
    'ADI ACI SUI SBI SBB ANA ANI XRA XRI ORA ORI CMP CMA STC CMC HLT RAL RAR',
    'JMP JNZ JZ JNC JC JPO JPE JM CNZ CZ CNC CC CPO CPE CM RNZ RZ RNC RC RPO RPE RP RM',
    'LDX LDY STX STY SETX SETY BITX BITY RESX RESY LXIX LXIY LIXD LIYD LBCD LDED LSPD',
    'SIXD SIYD SBCD SDED SSPD SUBX SUBY SBCX SBCY MVIX MVIY RALX RALY RARX RARY RLCX RLCY',
    'RRCX RRCY SLAX SLAY SRAX SRAY SLLX SLLY SRLX SRLY ADDX ADDY ADCX ADCY ANDX ANDY ORX ORY',
    'XORX XORY CMPX CMPY INRX INRY DCRX DCRY SPIX SPIY XTIX XTIY INXIX INXIY DCXIX DCXIY',
    'PCIX PCIY POPIX POPIY PUSHIX PUSHIY RALR RARR RLCR RRCR SLAR SRAR SLLR SRLR INP OUTP',
    'DADX DADY DADC DSBC SETB LDAI LDAR EXAF STAI STAR CCI CCIR CCD CCDR JRNZ JRZ JRNC JRC',
    'OUTIR OUTDR IM0 IM1 IM2 MACLIB',
].join(' ').split(' ').join('|') + ')$', 'i');

// The mnemonic of a line: the word after its label and blank run.
function mnemonic(line) {
    const m = /^[^\s;]*[ \t]+([A-Za-z0-9]+)(?![^\s;])/.exec(line);
    return m ? m[1] : null;
}

// The real Z80.LIB sources: kov -i must leave no statement with an 8080
// mnemonic or a macro name; whether pasmo takes the result is reported only.
function reportLibrarySources(opt, tally) {
    if (!fs.existsSync(opt.z80lib)) return console.log(`corpus ${opt.z80lib} not found: the Z80.LIB sources were skipped`);
    const files = fs.readdirSync(opt.z80lib).filter((f) => /\.asm$/i.test(f)).sort();
    let left = 0, assembled = 0;
    for (const f of files) {
        const name = path.basename(f, '.asm');
        const dir = path.join(opt.work, 'z80lib-corpus', name);
        fs.mkdirSync(dir, { recursive: true });
        fs.copyFileSync(path.join(opt.z80lib, f), path.join(dir, 'lib.asm'));
        const lines = translate(opt, 'lib.asm', dir, ['-i']).split('\n');
        fs.writeFileSync(path.join(dir, 'z80.asm'), lines.join('\n'), 'latin1');
        const still = lines.map((l, i) => [i + 1, l]).filter(([, l]) => untranslated.test(mnemonic(l) || ''));
        left += still.length;
        const got = assemblers.pasmo(opt, dir, 'z80.asm');
        if (got.mem) assembled++;
        if (still.length) tally.failed.push(`z80lib ${name}`);
        console.log(`  z80lib ${name}: ${still.length} statement(s) untranslated` +
            still.slice(0, 3).map(([n, l]) => `\n      z80.asm:${n}: ${l.trim()}`).join('') +
            `; pasmo: ${got.mem ? 'assembles' : got.error.split('\n')[0]}`);
    }
    console.log(`Z80.LIB sources (kov -i): ${left} statement(s) with an untranslated mnemonic; ` +
        `${assembled}/${files.length} files assemble with pasmo`);
}

// Every 8080 instruction with zeros in its register, pair and restart fields,
// as the CP/M assemblers' value of its name is its first byte.
const zeroForms = {
    'B,B': 'MOV', 'B,0': 'MVI LXI', 'B': 'LDAX STAX INX DCX DAD PUSH POP INR DCR ADD ADC SUB SBB ANA XRA ORA CMP',
    '0': 'RST ADI ACI SUI SBI ANI XRI ORI CPI IN OUT LDA STA LHLD SHLD JMP JNZ JZ JNC JC JPO JPE JP JM ' +
        'CALL CNZ CZ CNC CC CPO CPE CP CM',
    '': 'RET RNZ RZ RNC RC RPO RPE RP RM XCHG XTHL SPHL PCHL HLT NOP DAA CMA STC CMC RLC RRC RAL RAR EI DI',
};

function checkInstructionValues(opt, tally) {
    const dir = path.join(opt.work, 'values');
    fs.mkdirSync(dir, { recursive: true });
    const names = [];
    const code = ['\tORG\t0'];
    for (const [ops, list] of Object.entries(zeroForms))
        for (const name of list.split(' ')) { names.push(name); code.push(`\t${name}\t${ops}`); }
    fs.writeFileSync(path.join(dir, 'i8080.asm'), code.join('\n') + '\n');
    fs.writeFileSync(path.join(dir, 'values.asm'), names.map((n) => `\tDB\t${n}`).join('\n') + '\n');
    const base = assemblers.asm80_8080(opt, dir, 'i8080.asm');
    if (!base.mem) return report(tally, 'failed', 'instruction values', `the 8080 forms do not assemble: ${base.error}`);
    const lens = { 'B,0': 2, '0': 3 };
    const firsts = [];
    let pc = 0;
    for (const [ops, list] of Object.entries(zeroForms))
        for (const name of list.split(' ')) {
            firsts.push(base.mem.get(pc));
            pc += ops === 'B,0' && name === 'LXI' ? 3 : ops === '0' && /^(RST)$/.test(name) ? 1 :
                ops === '0' && /^(ADI|ACI|SUI|SBI|ANI|XRI|ORI|CPI|IN|OUT)$/.test(name) ? 2 : lens[ops] || 1;
        }
    // in DB items (the table in the code) and in parentheses (the names the
    // scanner's own pattern knows): both must give asm80's opcode
    fs.writeFileSync(path.join(dir, 'parens.asm'), names.map((n) => `\tCPI\t(${n})`).join('\n') + '\n');
    const written = translate(opt, 'values.asm', dir).split('\n');
    const parens = translate(opt, 'parens.asm', dir).split('\n');
    const wrong = names.filter((n, i) => {
        const m = /DEFB\t0?([0-9A-F]+)H/.exec(written[i]);
        const p = /CP\t0\+\(0?([0-9A-F]+)H\)/.exec(parens[i]);
        return !m || !p || parseInt(m[1], 16) !== firsts[i] || parseInt(p[1], 16) !== firsts[i];
    });
    if (wrong.length) report(tally, 'failed', 'instruction values', `kov's value differs from asm80's opcode: ${wrong.join(' ')}`);
    else console.log(`instruction values: ${names.length}/${names.length} 8080 names as asm80 assembles them`);
}

// Real programs in the CP/M assemblers' dialect: kov must leave none of
// their statements as 8080, no alias line, no PUSH A, no name as a value.
const i8080Names = new RegExp('(^|[^\\w$?@])(' + Object.values(zeroForms).join(' ').trim().split(/\s+/).join('|') +
    ')(?![\\w$?@])', 'i');
function reportDriSources(opt, tally) {
    if (!fs.existsSync(opt.dricorpus)) return console.log(`corpus ${opt.dricorpus} not found: the CP/M dialect programs were skipped`);
    const files = fs.readdirSync(opt.dricorpus).filter((f) => /\.asm$/i.test(f)).sort();
    const left = { mnemonic: 0, alias: 0, 'push a': 0, value: 0 };
    let assembled = 0;
    for (const f of files) {
        const name = path.basename(f, '.asm');
        const dir = path.join(opt.work, 'dri-corpus', name);
        fs.mkdirSync(dir, { recursive: true });
        fs.copyFileSync(path.join(opt.dricorpus, f), path.join(dir, 'dri.asm'));
        const anyCase = lowerMnemonic.test(fs.readFileSync(path.join(dir, 'dri.asm'), 'latin1'));
        const lines = translate(opt, 'dri.asm', dir, anyCase ? ['-i'] : []).split('\n');
        fs.writeFileSync(path.join(dir, 'z80.asm'), lines.join('\n'), 'latin1');
        const found = [];
        lines.forEach((l, i) => {
            // a label that ends in a colon may stand in any column
            const code = l.replace(/'[^'\n]*'?|"[^"\n]*"?/g, "''").split(';')[0]
                .replace(/^[ \t]+[A-Za-z_?@][\w$?@]*:+/, 'L:');
            const field = /^[^\s;]*[ \t]+([A-Za-z0-9]+)(?![^\s;])/.exec(code);
            const op = field ? field[1] : '';
            const operands = field ? code.slice(field[0].length) : '';
            let kind = null;
            if (untranslated.test(op)) kind = 'mnemonic';
            else if (/^[ \t]*[A-Za-z_?@][\w$?@]*:?[ \t]+EQU[ \t]+(A|B|C|D|E|H|L|M|SP|PSW)[ \t]*$/i.test(code)) kind = 'alias';
            else if (/^(PUSH|POP)$/i.test(op) && /^[ \t]+A[ \t]*$/i.test(operands)) kind = 'push a';
            else if (i8080Names.test(operands)) kind = 'value';
            if (kind) { left[kind]++; found.push(`z80.asm:${i + 1}: ${l.trim()} (${kind})`); }
        });
        if (found.length) tally.failed.push(`dri ${name}`);
        const got = assemblers.pasmo(opt, dir, 'z80.asm');
        if (got.mem) assembled++;
        console.log(`  dri ${name}: ${found.length} statement(s) left` + found.slice(0, 3).map((t) => `\n      ${t}`).join('') +
            `; pasmo: ${got.mem ? 'assembles' : got.error.split('\n')[0]}`);
    }
    console.log(`CP/M dialect programs (kov): ${Object.entries(left).map(([k, n]) => `${n} ${k}`).join(', ')} left; ` +
        `${assembled}/${files.length} files assemble with pasmo`);
}

// A relocatable module's layout as LINK gave it (NAME.link): the segments'
// bases and each external's value.
function readLink(file) {
    const link = { bases: {}, externals: new Map() };
    for (const line of fs.readFileSync(file, 'latin1').split(/\r?\n/)) {
        let m = /^(CSEG|DSEG|ASEG)\s+([0-9A-F]+)/i.exec(line);
        if (m) link.bases[m[1].toUpperCase()] = parseInt(m[2], 16);
        else if ((m = /^(\S+)\s+EQU\s+0?([0-9A-F]+)H/i.exec(line))) link.externals.set(m[1].toUpperCase(), parseInt(m[2], 16));
    }
    return link;
}

// kov's translation of a module, made absolute for pasmo in LINK's layout:
// the code segment's statements from the CSEG base, the data segment's
// from the DSEG base (an ORG in either counts from its base), each
// external an EQU of its value (RMAC keeps six characters of a name, so
// the external is found by its first six), PUBLIC and NAME dropped.  Only
// these directive lines are rewritten; every other line is kov's.
function layOut(z80text, link) {
    const pc = (seg) => `rt_${seg}`;
    const out = [`${pc('CSEG')} DEFL 0${hex4(link.bases.CSEG || 0)}H`,
        `${pc('DSEG')} DEFL 0${hex4(link.bases.DSEG || 0)}H`, `${pc('ASEG')} DEFL 0`, `\tORG\t${pc('CSEG')}`];
    let seg = 'CSEG';
    const key = (name) => name.toUpperCase().replace(/\$/g, '').slice(0, 6);
    const externals = new Map([...link.externals].map(([n, v]) => [key(n), v]));
    for (const line of z80text.split('\n')) {
        const code = line.replace(/\r$/, '').split(';')[0];
        const m = /^([A-Za-z_?@][\w?@$]*:?)?[ \t]+([A-Za-z]+)\b[ \t]*(.*)$/.exec(code);
        const op = m ? m[2].toUpperCase() : '';
        const label = m && m[1] ? [m[1]] : [];
        if (['CSEG', 'DSEG', 'ASEG'].includes(op)) {
            out.push(`${pc(seg)} DEFL $`, `\tORG\t${pc(op)}`, ...label);
            seg = op;
        } else if (op === 'ORG' && seg !== 'ASEG') {
            out.push(...label, `\tORG\t0${hex4(link.bases[seg] || 0)}H+(${m[3].trim()})`);
        } else if (op === 'EXTRN' || op === 'EXTERNAL') {
            out.push(...label);
            for (const name of m[3].split(',').map((n) => n.trim()).filter(Boolean)) {
                if (!externals.has(key(name))) throw new Error(`the link layout has no value for ${name}`);
                out.push(`${name} EQU 0${hex4(externals.get(key(name)))}H`);
            }
        } else if (op === 'PUBLIC' || op === 'NAME') {
            out.push(...label);
        } else out.push(line);
    }
    return out.join('\n');
}

// The libraries a translation includes (MACLIB NAME is INCLUDE NAME.LIB),
// from the folder's libs/, translated with the same options beside it.
// A library of the folder itself is the source whose name begins with the
// library's (seqio_... for SEQIO.LIB).  Gives the translations' text.
function translateLibraries(opt, folder, dir, z80text, options) {
    const libs = path.join(folder, 'libs');
    const have = fs.existsSync(libs) ? fs.readdirSync(libs).map((f) => path.join(libs, f)) : [];
    const own = fs.readdirSync(folder).filter((f) => /\.asm$/i.test(f)).map((f) => path.join(folder, f));
    let text = '';
    for (const m of z80text.matchAll(/^[ \t]+\.?INCLUDE[ \t]+"?([\w.]+)/gim)) {
        const base = m[1].replace(/\.LIB$/i, '').toUpperCase();
        const file = have.find((f) => path.basename(f).toUpperCase() === m[1].toUpperCase()) ||
            own.find((f) => path.basename(f).toUpperCase().startsWith(base + '_'));
        if (!file) continue;
        fs.copyFileSync(file, path.join(dir, 'lib.src'));
        const lib = translate(opt, 'lib.src', dir, options);
        fs.writeFileSync(path.join(dir, m[1]), lib, 'latin1');
        text += lib;
    }
    return text;
}

// The byte proof: MAC's image of each program (RMAC's and LINK's for a
// module with NAME.link) against pasmo's of kov's translation, with -i and
// with -i -r.
function proveImages(opt, tally, which = 'pasmo') {
    const folders = [opt.dricorpus, opt.z80lib].filter((d) => d && fs.existsSync(path.join(d, 'images')));
    if (!folders.length) return console.log('no images/ folder in the corpus: the byte proof was skipped');
    const runs = which === 'gas' ? [['-i', '-r', '--target=gas']] : [['-i'], ['-i', '-r']];
    const figures = Object.fromEntries(runs.map((o) => [o.join(' '), [0, 0]]));
    for (const folder of folders)
        for (const hex of fs.readdirSync(path.join(folder, 'images')).filter((f) => /\.hex$/.test(f)).sort()) {
            const name = path.basename(hex, '.hex');
            const image = readHex(path.join(folder, 'images', hex));
            for (const options of runs) {
                const label = options.join(' ');
                const dir = path.join(opt.work, 'images', name + options.join('').replace(/=/g, ''));
                fs.mkdirSync(dir, { recursive: true });
                fs.copyFileSync(path.join(folder, name + '.asm'), path.join(dir, 'mac.asm'));
                const z80 = translate(opt, 'mac.asm', dir, options);
                const libraries = translateLibraries(opt, folder, dir, z80, options);
                const linkFile = path.join(folder, 'images', name + '.link');
                const link = fs.existsSync(linkFile) ? readLink(linkFile) : null;
                let got;
                if (which === 'gas') {
                    fs.writeFileSync(path.join(dir, 'z80.asm'), z80, 'latin1');
                    got = assemblers.gas(opt, dir, 'z80.asm', link ? gasLink(z80, link) : undefined);
                } else {
                    fs.writeFileSync(path.join(dir, 'z80.asm'), link ? layOut(z80, link) : z80, 'latin1');
                    got = assemblers.pasmo(opt, dir, 'z80.asm');
                }
                let problem = null;
                if (!got.mem) problem = `${which}: ${got.error.split('\n').slice(0, 2).join(' ')}`;
                else {
                    const wrong = [...image.keys()].filter((a) => got.mem.get(a) !== image.get(a));
                    if (wrong.length) problem = `${wrong.length} of ${image.size} bytes differ, the first at ` +
                        `${hex4(wrong[0])}: MAC ${byteAt(image, wrong[0])}, ${which} ${byteAt(got.mem, wrong[0])}`;
                }
                figures[label][1]++;
                if (!problem) { figures[label][0]++; console.log(`  image ${name} (kov ${label}): identical, ${image.size} bytes`); continue; }
                const excuse = known.explainImage(name, label, z80, libraries);
                const notYet = which === 'gas' && !excuse ? known.gasNotYet(z80, libraries) : null;
                if (excuse) report(tally, 'excused', `image ${name} (kov ${label})`, `${excuse}\n      ${problem}`);
                else if (notYet) report(tally, 'notyet', `image ${name} (kov ${label})`, `kov writes no macro for GNU as yet; ${notYet}\n      ${problem}`);
                else report(tally, 'failed', `image ${name} (kov ${label})`, problem);
            }
        }
    for (const [label, [same, all]] of Object.entries(figures))
        console.log(`byte proof (kov ${label}, ${which}): ${same}/${all} programs give MAC's bytes`);
}

// The TDL byte proof: each program of --tdl, translated with --from=tdl -r
// (the answers its =\ prompts had when TDL's assembler made its image given
// with -D), assembled by pasmo; every byte of images/NAME.hex must be there
// at its address.
const tdlAnswers = {
    copydsk_disk_copy: ['SECSIZ=128', 'NOSECS=26', 'NOTRKS=77', 'RETRYS=10', 'SKIP=5'],
    mdg_tarbell_cold_start_loader: ['MSIZE=48'],
    mdg_tarbell_cpm_cbios: ['MSIZE=48'],
    sam76_plot_graphics_overlay: ['CONFIG=3'],
    sam76_extf_extension_functions: ['CONFIG=3', 'Z80=1', 'MONCLK=1'],
};
function proveTdl(opt, tally) {
    const folder = opt.tdl;
    if (!folder || !fs.existsSync(path.join(folder, 'images')))
        return console.log(`no TDL corpus${folder ? ` in ${folder}` : ''}: the TDL byte proof was skipped`);
    let same = 0, all = 0;
    for (const hex of fs.readdirSync(path.join(folder, 'images')).filter((f) => /\.hex$/.test(f)).sort()) {
        const name = path.basename(hex, '.hex');
        const image = readHex(path.join(folder, 'images', hex));
        const dir = path.join(opt.work, 'tdl', name);
        fs.mkdirSync(dir, { recursive: true });
        fs.copyFileSync(path.join(folder, name + '.asm'), path.join(dir, 'tdl.asm'));
        const options = ['--from=tdl', '-r', ...(tdlAnswers[name] || []).map((a) => `-D${a}`)];
        const z80 = translate(opt, 'tdl.asm', dir, options);
        fs.writeFileSync(path.join(dir, 'z80.asm'), z80, 'latin1');
        const got = assemblers.pasmo(opt, dir, 'z80.asm');
        let problem = null, wrong = [];
        if (!got.mem) problem = `pasmo: ${got.error.split('\n').slice(0, 2).join(' ')}`;
        else {
            wrong = [...image.keys()].filter((a) => got.mem.get(a) !== image.get(a));
            if (wrong.length) problem = `${wrong.length} of ${image.size} bytes differ, the first at ` +
                `${hex4(wrong[0])}: TDL ${byteAt(image, wrong[0])}, pasmo ${byteAt(got.mem, wrong[0])}`;
        }
        all++;
        if (!problem) { same++; console.log(`  TDL image ${name}: identical, ${image.size} bytes`); continue; }
        const excuse = got.mem ? known.explainTdl(name, z80, wrong.length) : null;
        if (excuse) report(tally, 'excused', `TDL image ${name}`, `${excuse}\n      ${problem}`);
        else report(tally, 'failed', `TDL image ${name}`, problem);
    }
    console.log(`TDL byte proof (kov --from=tdl -r, pasmo): ${same}/${all} programs give TDL's bytes`);
}

function report(tally, kind, what, text) {
    tally[kind].push(what);
    console.log(`  ${kind}: ${what}: ${text}`);
}

function main() {
    const opt = parseArgs(process.argv.slice(2));
    fs.rmSync(opt.work, { recursive: true, force: true });
    const counts = () => ({ asm80: { compared: 0, identical: 0, excused: 0 }, pasmo: { compared: 0, identical: 0, excused: 0 } });
    const tally = { ...counts(), gas: { compared: 0, identical: 0, excused: 0 }, failed: [], lower: [], excused: [], notyet: [] };
    const renamed = counts();  // the real programs once more, with -r
    // and once more in lower case, one tab between the fields, the comments
    // at column 33: assemblers fold case and skip blanks, so the bytes stay
    const laidOut = counts(), layout = ['--case=lower', '--layout=tab', '--comment-column=33'];
    const gasRuns = { gas: { compared: 0, identical: 0, excused: 0 } };  // the real programs for GNU as
    const sources = [...opt.sources];
    if (opt.corpus) {
        if (fs.existsSync(opt.corpus))
            sources.push(...fs.readdirSync(opt.corpus).filter((f) => /\.asm$/i.test(f)).sort().map((f) => path.join(opt.corpus, f)));
        else console.log(`corpus ${opt.corpus} not found: the real programs were skipped`);
    }
    // --only images: the byte proof alone (while working on it)
    if (opt.only === 'tdl') {
        if (opt.tdlforms) compareFixture(opt, opt.tdlforms, tally, 'tdlforms', ['--from=tdl', '-r'], ['pasmo']);
        proveTdl(opt, tally);
        if (tally.failed.length) { console.log(`FAILED: ${tally.failed.join(', ')}`); process.exit(1); }
        return;
    }
    if (opt.only === 'images') {
        proveImages(opt, tally);
        if (opt.gas) proveImages(opt, tally, 'gas');
        if (tally.failed.length) { console.log(`FAILED: ${tally.failed.join(', ')}`); process.exit(1); }
        return;
    }
    for (const file of sources) compareSource(opt, file, tally, tally);
    const corpus = sources.filter((f) => !opt.sources.includes(f));
    for (const file of corpus) compareSource(opt, file, tally, renamed, ['-r']);
    for (const file of corpus) compareSource(opt, file, tally, laidOut, layout);
    if (opt.gas) for (const file of corpus) compareSource(opt, file, tally, gasRuns, ['-r', '--target=gas'], ['gas']);
    if (opt.lib) compareFixture(opt, opt.lib, tally, 'z80lib', []);
    if (opt.forms) compareFixture(opt, opt.forms, tally, 'cpmforms', ['-i']);
    if (opt.dri) compareFixture(opt, opt.dri, tally, 'driforms', ['-i']);
    if (opt.free) compareFixture(opt, opt.free, tally, 'drifree', ['-i']);
    // asm80 takes no macro of the CP/M assemblers' form (NAME MACRO ARGS)
    // and no NOT in an expression: these two are for pasmo
    if (opt.mac) compareFixture(opt, opt.mac, tally, 'drimac', ['-i', '-r'], ['pasmo']);
    if (opt.advised) compareFixture(opt, opt.advised, tally, 'advised', ['-i', '-r'], ['pasmo']);
    // the TDL fixture, for pasmo (asm80 reads no TDL)
    if (opt.tdlforms) compareFixture(opt, opt.tdlforms, tally, 'tdlforms', ['--from=tdl', '-r'], ['pasmo']);
    // each fixture for GNU as too, with -i -r
    if (opt.gas)
        for (const [key, name] of [['lib', 'z80lib'], ['forms', 'cpmforms'], ['dri', 'driforms'], ['free', 'drifree'],
            ['mac', 'drimac'], ['advised', 'advised'], ['tdlforms', 'tdlforms']])
            if (opt[key]) compareFixture(opt, opt[key], tally, `${name}-gas`,
                [key === 'tdlforms' ? '--from=tdl' : '-i', '-r', '--target=gas'], ['gas']);
    checkInstructionValues(opt, tally);
    if (opt.z80lib) reportLibrarySources(opt, tally);
    if (opt.dricorpus) reportDriSources(opt, tally);
    proveImages(opt, tally);
    if (opt.gas) proveImages(opt, tally, 'gas');
    else console.log('no --gas: GNU as was not tried');
    proveTdl(opt, tally);

    const figures = (label, c) => {
        for (const which of Object.keys(c).filter((k) => c[k] && c[k].compared)) {
            const t = c[which];
            console.log(`${which}${label}: ${t.identical}/${t.compared} files identical` +
                (t.excused ? `, ${t.excused} differing by the assembler's dialect` : ''));
        }
    };
    figures('', tally);
    if (corpus.length) figures(' (real programs, kov -r)', renamed);
    if (corpus.length) figures(` (real programs, kov ${layout.join(' ')})`, laidOut);
    if (corpus.length && opt.gas) figures(' (real programs, kov -r --target=gas)', gasRuns);
    if (tally.lower.length) console.log(`lower- or mixed-case sources, translated with -i: ${tally.lower.length}`);
    if (tally.notyet.length) console.log(`not yet for GNU as (macros): ${tally.notyet.length}`);
    if (tally.failed.length) {
        console.log(`FAILED: ${tally.failed.join(', ')}`);
        process.exit(1);
    }
}

main();
