#!/usr/bin/env node
// The user guide's examples are tests: every row of its tables, and its
// before/after example, must be what the programs write.  And every mnemonic
// that the rule tests translate must have a row in the guide, so that the
// guide's tables stay complete.
//
// The manual pages' examples too: in EXAMPLES, the .EX block after the line
// "A line" and the one after "becomes" (their requests, such as the tab
// stops, left out).
//
//   node check-guide.js --kov KOV --lower LOWER --guide GUIDE --rules RULES_TEST_SOURCE
//                       --man-kov KOV_PAGE --man-lower LOWER_PAGE
'use strict';
const fs = require('fs');
const { spawnSync } = require('child_process');

const opt = {};
for (let i = 2; i < process.argv.length; i += 2) opt[process.argv[i].slice(2)] = process.argv[i + 1];
const guide = fs.readFileSync(opt.guide, 'utf8');
let failures = 0, checks = 0;

function run(program, args, input, stream = 'stdout') {
    const r = spawnSync(program, [...args, '-'], { input: Buffer.from(input, 'latin1'), encoding: 'latin1' });
    if (r.status !== 0) throw new Error(`${program} ${args.join(' ')} failed: ${r.stderr}`);
    return r[stream];
}

function expect(what, got, want) {
    checks++;
    if (got === want) return;
    failures++;
    console.log(`FAIL ${what}\n  got:  ${JSON.stringify(got)}\n  want: ${JSON.stringify(want)}`);
}

// The tables: a header row names the kind, each row has two code cells.
const statement = (s) => s.replace(/[ \t]+/g, ' ').trim();
const line = (s) => s.replace(/⇥/g, '\t').replace(/↵/g, '\n').replace(/\\r/g, '\r');
const kinds = {
    '| 8080 | Z80 |': (a) => statement(run(opt.kov, [], `\t${a}\n`)),
    '| Z80.LIB | Z80 |': (a) => statement(run(opt.kov, [], `\t${a}\n`)),
    '| TDL | Z80 |': (a) => statement(run(opt.kov, ['--from=tdl'], `\t${a}\n`)),
    '| Line | kov writes |': (a) => run(opt.kov, [], line(a)),
    '| Line | kov -i writes |': (a) => run(opt.kov, ['-i'], line(a)),
    '| Line | kov -r writes |': (a) => run(opt.kov, ['-r'], line(a)),
    '| Line | kov -w warns |': (a) => run(opt.kov, ['-w'], line(a), 'stderr'),
    '| Line | kov --from=tdl -w warns |': (a) => run(opt.kov, ['--from=tdl', '-w'], line(a), 'stderr'),
    '| Line | lower writes |': (a) => run(opt.lower, [], line(a)),
};
// a table of what kov writes with options of its own: | Line | kov OPTIONS writes |
const withOptions = /^\| Line \| kov ((?:-\S+ ?)+) writes \|$/;
const documented = new Set();
let kind = null;
for (const text of guide.split('\n')) {
    if (kinds[text]) { kind = text; continue; }
    const options = withOptions.exec(text);
    if (options) {
        kind = text;
        kinds[text] = (a) => run(opt.kov, options[1].trim().split(' '), line(a));
        continue;
    }
    if (!text.startsWith('|')) { kind = null; continue; }
    const cells = /^\| `([^`]*)` \| `([^`]*)` \|$/.exec(text);
    if (!kind || !cells) continue;
    const [, source, output] = cells;
    const literal = kind.startsWith('| Line');
    expect(`${kind} ${source}`, kinds[kind](source), literal ? line(output) : output);
    if (!literal) documented.add(source.split(' ')[0]);
}

// The before/after example: indented blocks after "Before:" and "After".
function block(after) {
    const lines = guide.split('\n');
    let i = lines.findIndex((l) => l.startsWith(after)) + 1;
    while (i < lines.length && !lines[i].startsWith('    ')) i++;
    const out = [];
    for (; i < lines.length && lines[i].startsWith('    '); i++) out.push(lines[i].slice(4));
    return out.join('\n') + '\n';
}
expect('the before/after example', run(opt.kov, [], block('Before:')), block('After'));

// The manual pages: a line and what it becomes.
function example(page, intro) {
    const lines = fs.readFileSync(page, 'utf8').split('\n');
    let i = lines.indexOf(intro, lines.indexOf('.SH EXAMPLES'));
    if (i < 0) return null;
    while (lines[i] !== '.EX') i++;
    const out = [];
    for (i++; lines[i] !== '.EE'; i++) if (!lines[i].startsWith('.')) out.push(lines[i].replace(/\\-/g, '-'));
    return out.join('\n') + '\n';
}
for (const [program, page] of [[opt.kov, opt['man-kov']], [opt.lower, opt['man-lower']]]) {
    const from = example(page, 'A line'), to = example(page, 'becomes');
    checks++;
    if (from === null || to === null) { failures++; console.log(`FAIL ${page}: no example`); continue; }
    expect(`the example of ${page}`, run(program, [], from), to);
}

// Every mnemonic or macro name that the rule tests see translated.
const rules = fs.readFileSync(opt.rules, 'utf8');
const row = /\{"[^"]*", "((?:[^"\\]|\\.)*)", "((?:[^"\\]|\\.)*)"\}/g;
const missing = new Set();
for (const m of rules.matchAll(row)) {
    const input = JSON.parse(`"${m[1]}"`), output = JSON.parse(`"${m[2]}"`);
    const name = /^[ \t]+([A-Z][A-Z0-9]*)\b/.exec(input);
    if (name && input !== output && !documented.has(name[1])) missing.add(name[1]);
}
checks++;
if (missing.size) {
    failures++;
    console.log(`FAIL the guide's tables lack rows for: ${[...missing].sort().join(' ')}`);
}

console.log(`${checks} checks, ${failures} failed`);
process.exit(failures ? 1 : 0);
