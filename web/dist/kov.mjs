// kov and lower as a module, for the page beside it and for anyone's page:
//
//   import { translate } from './kov.mjs';
//   const { output, warnings, status, lines } = await translate(bytes, {
//       program: 'kov',         // or 'lower'
//       ignoreCase: false,      // -i
//       warnings: false,        // -w
//       rename: false,          // -r
//       letters: 'source',      // --case: 'source', 'upper' or 'lower'
//       layout: 'keep',         // --layout: 'keep', 'tab' or 'space'
//       commentColumn: 0,       // --comment-column (0: none)
//       target: 'pasmo',        // --target: 'pasmo', 'zmac', 'm80' or 'gas'
//       from: 'intel',          // --from: 'intel' or 'tdl'
//       given: {},              // -D NAME=VALUE for TDL's =\ prompts: { MSIZE: '48' }
//       name: '-',              // the file name the warnings name
//   });
//
// bytes is a Uint8Array, output one too: the bytes the program writes, CRLF,
// Ctrl-Z and all handled as on the command line; warnings is what the program
// writes to standard error under -w (each byte one character); status is its
// exit status; lines (kov's; null for lower, whose lines are the source's
// one for one) a Uint32Array of the source line of each output line, from 1,
// or 0 for a line of kov's own (the target's first line).  It runs offline: kov-core.mjs and kov-core.wasm beside this
// file are the programs' own C++ built for WebAssembly.
import createKovCore from './kov-core.mjs';

let core = null;
const letterCases = ['source', 'upper', 'lower'];
const layouts = ['keep', 'tab', 'space'];
const targets = ['pasmo', 'zmac', 'm80', 'gas'];

// Bytes as text, each byte one character (U+0000 to U+00FF): nothing is
// lost, whatever 8-bit code page the source is in.
export function latin1(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode(...bytes.subarray(i, i + 8192));
    return s;
}

function bytesAt(m, at, size) {
    return m.HEAPU8.slice(at, at + size);
}

export async function translate(bytes, options = {}) {
    const {
        program = 'kov', ignoreCase = false, warnings = false, rename = false,
        letters = 'source', layout = 'keep', commentColumn = 0, target = 'pasmo', from = 'intel', given = {},
        name = '-',
    } = options;
    if (!(bytes instanceof Uint8Array)) throw new TypeError('translate: bytes must be a Uint8Array');
    if (!['kov', 'lower'].includes(program)) throw new RangeError(`translate: no program ${program}`);
    if (!letterCases.includes(letters)) throw new RangeError(`translate: no case ${letters}`);
    if (!layouts.includes(layout)) throw new RangeError(`translate: no layout ${layout}`);
    if (!targets.includes(target)) throw new RangeError(`translate: no target ${target}`);
    if (!['intel', 'tdl'].includes(from)) throw new RangeError(`translate: no dialect ${from}`);
    const answers = Object.entries(given).map(([k, v]) => `${k}=${v}`);
    if (answers.some((a) => a.includes('\n') || a.startsWith('='))) throw new RangeError('translate: given names NAME=VALUE, a line each');
    const m = await (core ??= createKovCore());
    const nameBytes = new TextEncoder().encode(`${name}\0`);
    const givenBytes = new TextEncoder().encode(`${answers.join('\n')}\0`);
    const input = m._malloc(bytes.length + nameBytes.length + givenBytes.length);
    m.HEAPU8.set(bytes, input);
    m.HEAPU8.set(nameBytes, input + bytes.length);
    m.HEAPU8.set(givenBytes, input + bytes.length + nameBytes.length);
    const flags = (ignoreCase ? 1 : 0) | (warnings ? 2 : 0) | (rename ? 4 : 0) | (program === 'lower' ? 8 : 0) |
        (from === 'tdl' ? 16 : 0);
    let status;
    try {
        status = m._kov_web_translate(input, bytes.length, flags, letterCases.indexOf(letters),
            layouts.indexOf(layout), commentColumn | 0, targets.indexOf(target), input + bytes.length,
            input + bytes.length + nameBytes.length);
    } finally {
        m._free(input);
    }
    const output = bytesAt(m, m._kov_web_output(), m._kov_web_output_size());
    const told = bytesAt(m, m._kov_web_warnings(), m._kov_web_warnings_size());
    // lower writes a line for each line it reads
    const at = m._kov_web_lines() >>> 2;
    const lines = program === 'kov' ? m.HEAPU32.slice(at, at + m._kov_web_lines_size()) : null;
    return { output, warnings: latin1(told), status, lines };
}
