#!/usr/bin/env node
// The measured figures of the docs are what their commands printed:
//
// - the README's lines between its "bench/figures.md" marks are that file,
//   which bench/run writes from what it measured (and its first line says
//   how it was run);
// - the README, the guide and the manual pages hold no other figure of the
//   kind bench/run measures (MB/s, KB, million instructions, a ratio ×);
// - the backing-up states the README gives between its "flex -b" marks
//   are what flex -b counts in kov's rule table now.
//
//   node check-figures.js --source SOURCE_DIR --flex FLEX
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const opt = {};
for (let i = 2; i < process.argv.length; i += 2) opt[process.argv[i].slice(2)] = process.argv[i + 1];
const source = (name) => path.resolve(opt.source, name);
const read = (name) => fs.readFileSync(source(name), 'utf8');
let failures = 0, checks = 0;
function check(what, ok, detail = '') {
    checks++;
    if (ok) return;
    failures++;
    console.log(`FAIL ${what}${detail ? '\n  ' + detail : ''}`);
}

// between(text, MARK): what stands between <!-- MARK --> and <!-- end MARK -->
function between(text, mark) {
    const open = `<!-- ${mark} -->`, close = `<!-- end ${mark} -->`;
    const a = text.indexOf(open), b = text.indexOf(close);
    if (a < 0 || b < a) return null;
    return { inner: text.slice(a + open.length, b), outside: text.slice(0, a) + text.slice(b + close.length) };
}

const readme = read('README.md');
const figures = read('bench/figures.md');
const block = between(readme, 'bench/figures.md');
check('README.md has the bench/figures.md marks', block !== null);
check('bench/figures.md says how bench/run was run',
      /^Measured on \d{4}-\d{2}-\d{2} with `bench\/run [^`]*` /.test(figures), figures.split('\n')[0]);
if (block) {
    check("the README's figures are bench/figures.md, as bench/run wrote it",
          block.inner.trim() === figures.trim(),
          'run bench/run and paste bench/figures.md between the marks');
}

// A figure of the kinds bench/run measures, anywhere else in the docs.
const measured = /\d[\d.,]*\s*(MB\/s|KB\b|million\b|×)/g;
const texts = [
    ['README.md', block ? block.outside : readme],
    ['docs/guide.md', read('docs/guide.md')],
    ['man/kov.1', read('man/kov.1')],
    ['man/lower.1', read('man/lower.1')],
];
for (const [name, text] of texts) {
    const stray = [...text.matchAll(measured)].map((m) => m[0]);
    check(`${name} gives no measured figure outside bench/figures.md`, stray.length === 0, stray.join(', '));
}

// The backing-up states of kov's table.
const states = between(readme, 'flex -b');
check('README.md has the flex -b marks', states !== null);
if (states) {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'figures-'));
    const r = spawnSync(opt.flex, ['-b', '-o', '/dev/null', source('translator/kov.l')], { cwd: work, encoding: 'utf8' });
    check('flex -b runs', r.status === 0, r.stderr);
    const backup = fs.readFileSync(path.join(work, 'lex.backup'), 'utf8');
    const n = (backup.match(/^State #/gm) || []).length;
    fs.rmSync(work, { recursive: true, force: true });
    check("the README's backing-up states are what flex -b counts", states.inner.trim() === String(n),
          `the README says ${states.inner.trim()}, flex -b counts ${n}`);
}

console.log(`${checks} checks, ${failures} failed`);
process.exit(failures ? 1 : 0);
