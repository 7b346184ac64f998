// What the assemblers themselves get wrong or lack.  A difference is excused
// as the assembler's only when its evidence is found in kov's output, and the
// runner prints that line.
'use strict';

// Instructions an assembler does not know, and names it cannot read (kov's
// output line matches): asm80 reads no name that begins with @, ? or _, and
// its Z80 side finds no symbol in the operand of RST ("undefined variable"
// for a symbol defined lines before).
const missing = {
    asm80: [/^\s*SLL\b/i, /\bOUT\s*\(C\),\s*0\b/i, /(^|[^\w$@?'])[@?_][\w$@?]/,
        /\bRST\s+8\*\([^)]*[G-Zg-z_@?]/],
    pasmo: [/\bIN\s*F,\s*\(C\)/i, /\bOUT\s*\(C\),\s*0\b/i],
    gas: [/^\s*SLL\b/i, /\bIN\s*F,\s*\(C\)/i, /\bOUT\s*\(C\),\s*0\b/i],
};

// GNU as places a program's code in a relocatable section: an address is
// no number there until ld places it, so it takes no division or mask of
// one, and no ORG that moves back.
const gasAddressArithmetic = {
    why: 'GNU as keeps addresses relocatable until ld places them, and divides or masks none ' +
        '("invalid operands (.text and *ABS* sections)")',
    evidence: /\$-[A-Z_][\w]*\)[^;]*\//,
};
const gasAddressMask = {
    why: 'GNU as keeps addresses relocatable until ld places them, and takes no AND of one ' +
        '("invalid operands (.text and *ABS* sections) for `&\')',
    evidence: /\(\(?\$\)?&0FFE0H\)|\$&/,
};
const gasOrgBack = {
    why: 'GNU as moves no ORG back ("attempt to move .org backwards"): the program patches earlier ' +
        'addresses after later ones',
    evidence: /^\s*ORG\s/m,
};

const quoteInString = {
    why: 'asm80 misreads a double quote inside a single-quoted string (its listing shows other bytes ' +
        'for the string), on the 8080 side and the Z80 side alike; pasmo reads the string as written, ' +
        'so its image differs from there on',
    evidence: /'[^'\n]*"[^'\n]*'/,
};

const fractionalDivision = {
    why: 'asm80 keeps the fraction of a division inside an expression (its listing puts ORG ($+15)/16*16 ' +
        'at 0891H after 0882H), on the 8080 side and the Z80 side alike; pasmo divides whole numbers, ' +
        'as the CP/M assemblers do, so its image differs from there on',
    evidence: /\(\$\+15\)\/16\*16/,
};

function reserved(word, evidence) {
    return { why: `${word} is a reserved word of the Z80 assembler, used here as a symbol`, evidence };
}

// file -> the reasons the assembler may read kov's translation differently
const dialect = {
    asm80: {
        romsum_memory_checksum: reserved('BIT', /^BIT\b/m),
        mft46a_multiple_file_transfer_mixedcase: reserved('EX', /^ex\s+equ\b/m),
    },
    gas: {
        dir_dump_directory_entries: quoteInString,
        file_ext_directory_extents: quoteInString,
        icom_fd3812_disk_diagnostic: quoteInString,
        mft46a_multiple_file_transfer_mixedcase: { why: fractionalDivision.why,
            evidence: /\(\(\(\(\$\+15\)\)\/16\)\*16\)/ },
        thinker_toys_cbios_ttcbios: gasAddressArithmetic,
        wsufix4_wordstar_patch_mixedcase: gasOrgBack,
    },
    pasmo: {
        dir_dump_directory_entries: quoteInString,
        file_ext_directory_extents: quoteInString,
        icom_fd3812_disk_diagnostic: quoteInString,
        dtcload_dtc_loader: reserved('LOW', /,LOW\b/),
        romsum_memory_checksum: reserved('BIT', /^BIT\b/m),
        sap_sort_and_pack_directory: reserved('I', /\(I\)/),
        mft46a_multiple_file_transfer_mixedcase: [reserved('EX', /^ex\s+equ\b/m), fractionalDivision],
    },
};

// The byte proof: programs whose translation pasmo cannot assemble as MAC
// did, by the kov options of the run ('-i', '-i -r', or both).
const macroDialect = (what) => ({ why: `pasmo's macros ${what}` });
const images = {
    compare_file_compare_seqio: [{
        runs: ['-i', '-i -r'], evidence: /^\s*INCLUDE\s+SEQIO\.LIB/im,
        why: 'its macros come from SEQIO.LIB (included, translated by kov too), and they paste ' +
            'names with & and take <...> arguments: ' + macroDialect('have neither').why,
    }],
    cpm3_versafloppy2_disk_module_fl3: [{
        runs: ['-i', '-i -r'], library: true, evidence: /^\s*gcd\s+%/im,
        why: 'the SKEW macro of CPM3.LIB (included, translated by kov too) passes a value to GCD with %, ' +
            'MAC\'s value argument: ' + macroDialect('have no %').why,
    }, {
        runs: ['-i -r --target=gas'], library: true, evidence: /^\s*gcd\s+%/im,
        why: 'the SKEW macro of CPM3.LIB (included, translated by kov too) passes a value to GCD with %, ' +
            'MAC\'s value argument: GNU as takes % only in its alternate macro mode',
    }],
    pubpatch_public_file_attribute_utility: [{
        runs: ['-i -r --target=gas'], evidence: /^\s*aseg\b/im,
        why: 'GNU as has no absolute segment (ASEG): its code is relocatable until ld places it',
    }],
    pli_chain_program_chainer: [{
        runs: ['-i', '-i -r'], evidence: /^[^;]*[\x80-\xff]/,
        why: 'a word processor set bit 7 of some characters of its statements (FCBLEN EQU 48 has three): ' +
            'MAC reads the low seven bits of each character, pasmo stops at such a byte, and kov passes ' +
            'every byte as it is',
    }],
    find318_string_search: [{
        runs: ['-i', '-i -r'], evidence: /'&\?C&\?C'/,
        why: 'its MOVE macro pastes a parameter into quoted text in an IRPC and tests NUL: ' +
            macroDialect('have no &, no IRPC and no NUL').why,
    }, {
        runs: ['-i -r --target=gas'], evidence: /^\s*MOVE\s+'[^']* [^']*'/m,
        why: 'a call of its MOVE macro passes quoted text with blanks, and GNU as parts a macro\'s ' +
            'arguments at blanks, quoted text too',
    }],
    survey4_system_survey: [{
        runs: ['-i', '-i -r'], evidence: /NUL R1&R2&R3&R4/,
        why: 'its SAVE and RESTORE macros test NUL of pasted parameters and pass register names to PUSH ' +
            'through IRP: ' + macroDialect('have no NUL, no & and no IRP').why,
    }],
};
// Without -r a $ inside a name stays, and pasmo reads such a name otherwise
// than MAC, which ignores the $ (-r drops it); a symbol named like a Z80
// instruction stops pasmo (-r renames it).
const keptDollar = { runs: ['-i'], evidence: /^[A-Za-z?@][\w?@]*\$[\w$?@]*:?[ \t]/m,
    why: 'without -r the $ inside names stays, and pasmo reads such a name otherwise than MAC, which ignores the $' };
images.survey4_system_survey.push({
    runs: ['-i -r --target=gas'], evidence: /^HEXOUT\s+MACRO\b/m,
    why: 'its HEXOUT macro defines itself anew in its body, and GNU as defines no macro twice',
});
images.compare_file_compare_seqio.push({
    runs: ['-i -r --target=gas'], library: true, evidence: /^FILLNXT\s+MACRO\b/m,
    why: 'SEQIO.LIB\'s FILLNXT macro (included, translated by kov too) defines itself anew in its body, ' +
        'and GNU as defines no macro twice',
});
images.pli_chain_program_chainer.push({ ...images.pli_chain_program_chainer[0], runs: ['-i -r --target=gas'],
    why: images.pli_chain_program_chainer[0].why.replace('pasmo stops', 'GNU as stops') });
images.dri_asm_as4sear_symbol_search = [{ ...gasAddressMask, runs: ['-i -r --target=gas'] }];
images.modem7_atr8000_overlay_m7atr1 = [{ ...gasAddressMask, runs: ['-i -r --target=gas'] }];
for (const name of ['cpm3_putrsx_output_redirection_rsx', 'cpm3_resbdos_resident_bdos', 'help11_help_file_viewer',
    'mpm2_serialization_program_mpm2srl', 'cpm3_timestamp_ts312', 'cpm3_cpm22_bios_emulator_rsx'])
    images[name] = [keptDollar];
images.mxoad13_mex_advanced_digital_overlay = [{ runs: ['-i'], evidence: /^INC\b|\bJP\s+INC\b/m,
    why: 'without -r the program\'s symbol INC stays, and pasmo takes INC for its instruction' }];

// The evidence is in kov's translation of the program, or, for an entry
// with `library`, in its translation of a library that the program includes.
exports.explainImage = (name, run, z80text, librariesText = '') => {
    for (const entry of images[name] || []) {
        if (!entry.runs.includes(run)) continue;
        const lines = (entry.library ? librariesText : z80text).split('\n');
        const i = lines.findIndex((l) => entry.evidence.test(l + '\n'));
        if (i >= 0) return `${entry.why}; ${entry.library ? "library line " : "z80.asm:"}${i + 1}: ${lines[i].trim()}`;
    }
    return null;
};

// What kov does not yet write for GNU as: a macro body left in the CP/M
// assemblers' form (MACRO, REPT, IRP, IRPC), in the program or in a library
// it includes.  The line, or null.
exports.gasNotYet = (z80text, librariesText = '') => {
    for (const [where, text] of [['z80.asm', z80text], ['library', librariesText]]) {
        const lines = text.split('\n');
        const i = lines.findIndex((l) => /^[^;\s]*[ \t]+(MACRO|REPT|IRPC?)\b/i.test(l.split(';')[0]));
        if (i >= 0) return `${where}:${i + 1}: ${lines[i].trim()}`;
    }
    return null;
};

exports.lacks = (which, line) => missing[which].some((re) => re.test(line.split(';')[0]));

// The reason and the evidence line ("z80.asm:22: ..."), or null.
exports.explain = (which, name, z80text) => {
    const lines = z80text.split('\n');
    for (const entry of [].concat(dialect[which][name] || [])) {
        const i = lines.findIndex((l) => entry.evidence.test(l));
        if (i >= 0) return `${entry.why}; z80.asm:${i + 1}: ${lines[i].trim()}`;
    }
    return null;
};

// The TDL images that pasmo's bytes from kov's translation cannot equal,
// each with the line of kov's output that shows why.
const tdlImages = {
    hexdump_binary_to_hex_formatter: [{
        why: "TDL's image holds 05H in place of the R of NO MORE, in the one .ASCII text of the program that " +
            'runs on over its line end; the source has R there, as kov writes it (every other byte, the line ' +
            'end inside the text too, is the same)',
        evidence: /^DIREM:\tDEFB\t0DH,0AH,'NO MORE DIRECTORY SPACE',0DH,0AH,'\$',0DH,0AH/,
        differing: 1,
    }],
};

exports.explainTdl = (name, z80text, differing) => {
    for (const entry of tdlImages[name] || []) {
        if (differing !== entry.differing) continue;
        const lines = z80text.split('\n');
        const i = lines.findIndex((l) => entry.evidence.test(l));
        if (i >= 0) return `${entry.why}; z80.asm:${i + 1}: ${lines[i].trim()}`;
    }
    return null;
};

