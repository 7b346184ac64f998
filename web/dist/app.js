// The page: sources in (dropped or chosen files, folders and ZIPs, or pasted
// text), each translated whole by the module kov.mjs with the options
// chosen, shown in two panes in step with its warnings, listed in a summary,
// and downloadable one by one or all in one ZIP, each under the name -d
// writes, its bytes exactly.
import { translate } from './kov.mjs';
import { panes } from './panes.js';
import { isZip, readZip, writeZip } from './zip.js';

const $ = (id) => document.getElementById(id);
// the inputs, in the order they came: {path, bytes, pasted}; one path is
// one input, read again when it comes again; and their results
const inputs = [], results = [];
// what a folder or a ZIP holds is translated when its name is a source's
const sourceName = /\.(asm|mac|lib|z80|tdl|inc)$/i;
const skipped = [];

// The options in the address's fragment (#w=1&i=1&target=zmac ...): read at
// the start, written on each change, so that a link gives the setting.
const controls = {
    program: 'value', ignoreCase: 'checked', warnings: 'checked', rename: 'checked', letters: 'value',
    layout: 'value', commentColumn: 'value', target: 'value', from: 'value', given: 'value',
};
function readFragment() {
    const p = new URLSearchParams(location.hash.slice(1));
    for (const [id, prop] of Object.entries(controls)) {
        if (!p.has(id)) continue;
        const v = p.get(id);
        if (prop === 'checked') $(id).checked = v === '1';
        else if ($(id).tagName !== 'SELECT' || [...$(id).options].some((o) => o.value === v)) $(id).value = v;
    }
}
function writeFragment() {
    const p = new URLSearchParams();
    for (const [id, prop] of Object.entries(controls)) p.set(id, prop === 'checked' ? ($(id).checked ? '1' : '0') : $(id).value);
    history.replaceState(null, '', `#${p}`);
}

function options() {
    return {
        program: $('program').value, ignoreCase: $('ignoreCase').checked, warnings: $('warnings').checked,
        rename: $('rename').checked, letters: $('letters').value, layout: $('layout').value,
        commentColumn: Math.max(0, Math.min(1000, $('commentColumn').value | 0)), target: $('target').value,
        from: $('from').value, given: answers($('given').value),
    };
}

// The answers to TDL's =\ prompts, NAME=VALUE with blanks or commas
// between them, as an object.
function answers(text) {
    const given = {};
    for (const one of text.split(/[\s,]+/)) {
        const eq = one.indexOf('=');
        if (eq > 0) given[one.slice(0, eq)] = one.slice(eq + 1);
    }
    return given;
}

const baseName = (path) => path.slice(path.lastIndexOf('/') + 1);
const warningCount = (w) => w.split('\n').filter(Boolean).length;

async function show(input, index) {
    const opts = { ...options(), name: baseName(input.path) };
    const started = performance.now();
    const { output, warnings, status, lines } = await translate(input.bytes, opts);
    const took = performance.now() - started;
    const box = document.createElement('div');
    box.className = 'result';
    box.id = `result-${index}`;
    box.dataset.name = input.path;
    box.dataset.status = status;
    box.dataset.ms = took.toFixed(1);
    const h = document.createElement('h2');
    h.textContent = `${input.path}: ${input.bytes.length} bytes in, ${output.length} out, status ${status}` +
        (input.pasted ? ' (pasted text, LF line ends)' : '');
    box.appendChild(h);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([output], { type: 'application/octet-stream' }));
    link.download = baseName(input.path);
    link.className = 'download';
    link.textContent = `Download the result, ${baseName(input.path)}`;
    box.appendChild(link);
    const view = panes(input.bytes, output, lines, [`Source, ${input.path}`, `Result (${opts.program}), ${baseName(input.path)}`]);
    const list = document.createElement('ul');
    list.className = 'warnings';
    list.dataset.text = warnings;
    for (const w of warnings.split('\n').filter(Boolean)) {
        const li = document.createElement('li');
        const m = /^.*?:(\d+): warning: /.exec(w);
        const a = document.createElement('a');
        a.textContent = w;
        if (m) {
            a.href = '#';
            a.addEventListener('click', (e) => { e.preventDefault(); view.reveal(Number(m[1])); });
        }
        li.appendChild(a);
        list.appendChild(li);
    }
    box.append(list, view.element);
    results[index] = { path: input.path, output, status, warnings: warningCount(warnings), changed: view.changed,
        rows: view.rows, size: input.bytes.length };
    const old = $(`result-${index}`);
    if (old) old.replaceWith(box); else $('results').appendChild(box);
    box.dataset.index = index;
}

// The summary: a row for each input, and what was left out.
function summarise() {
    const table = $('summary');
    const body = table.tBodies[0];
    body.replaceChildren();
    results.forEach((r, i) => {
        const tr = body.insertRow();
        tr.dataset.index = i;
        const a = document.createElement('a');
        a.href = `#result-${i}`;
        a.textContent = r.path;
        a.addEventListener('click', (e) => { e.preventDefault(); $(`result-${i}`).scrollIntoView(); });
        tr.insertCell().appendChild(a);
        tr.insertCell().textContent = r.status === 0 ? 'translated' : `failed, status ${r.status}`;
        tr.insertCell().textContent = r.warnings;
        tr.insertCell().textContent = `${r.changed} of ${r.rows}`;
        tr.insertCell().textContent = `${r.size} / ${r.output.length}`;
        tr.className = r.status === 0 ? (r.warnings ? 'told' : 'clean') : 'failed';
    });
    for (const s of skipped) {
        const tr = body.insertRow();
        tr.className = 'skipped';
        tr.insertCell().textContent = s;
        const c = tr.insertCell();
        c.colSpan = 4;
        c.textContent = 'not read: not a source by its name';
    }
    const failed = results.filter((r) => r.status !== 0).length;
    const told = results.reduce((n, r) => n + r.warnings, 0);
    $('summaryLine').textContent = `${results.length} source${results.length === 1 ? '' : 's'}, ${failed} failed, ` +
        `${told} warning${told === 1 ? '' : 's'}` + (skipped.length ? `; ${skipped.length} other files not read` : '');
    table.hidden = results.length + skipped.length === 0;
    $('downloadAll').hidden = results.length === 0;
}

async function add(list) {
    for (const input of list) {
        let index = inputs.findIndex((i) => i.path === input.path);
        if (index < 0) index = inputs.push(input) - 1;
        else inputs[index] = input;
        await show(input, index);
    }
    summarise();
    document.body.dataset.translated = String(Number(document.body.dataset.translated || 0) + list.length);
}

// The files of a dropped folder, each with its path from the folder's
// parent.
async function walk(entry, found) {
    if (entry.isFile) {
        const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
        found.push({ path: entry.fullPath.replace(/^\//, ''), file, inFolder: true });
        return;
    }
    const reader = entry.createReader(), entries = [];
    for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (!batch.length) break;
        entries.push(...batch);
    }
    entries.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    for (const e of entries) await walk(e, found);
}

// Files (picked, dropped, a folder's): ZIPs opened, the sources of folders
// and ZIPs kept, every file chosen by itself kept.
async function readFiles(found) {
    const list = [];
    $('dropError').textContent = '';
    for (const { path, file, inFolder } of found) {
        const bytes = new Uint8Array(await file.arrayBuffer());
        if (isZip(bytes) && /\.zip$/i.test(path)) {
            try {
                for (const f of await readZip(bytes))
                    if (sourceName.test(f.path)) list.push({ path: f.path, bytes: f.bytes });
                    else skipped.push(`${path}: ${f.path}`);
            } catch (e) {
                $('dropError').textContent = `${path} could not be read: ${e.message}.`;
            }
        } else if (!inFolder || sourceName.test(path)) {
            list.push({ path, bytes });
        } else {
            skipped.push(path);
        }
    }
    await add(list);
}

const drop = $('drop');
drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', async (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    const found = [];
    const items = [...e.dataTransfer.items].filter((i) => i.kind === 'file');
    const entries = items.map((i) => (i.webkitGetAsEntry ? i.webkitGetAsEntry() : null));
    if (entries.length && entries.every(Boolean)) {
        for (const entry of entries)
            if (entry.isDirectory) await walk(entry, found);
            else found.push({ path: entry.name, file: await new Promise((r, j) => entry.file(r, j)), inFolder: false });
    } else {
        for (const f of e.dataTransfer.files) found.push({ path: f.name, file: f, inFolder: false });
    }
    await readFiles(found);
});
$('files').addEventListener('change', async (e) => {
    await readFiles([...e.target.files].map((f) => ({ path: f.name, file: f, inFolder: false })));
    e.target.value = '';  // the same file chosen again is read again
});
$('folder').addEventListener('change', async (e) => {
    await readFiles([...e.target.files].map((f) => ({ path: f.webkitRelativePath || f.name, file: f, inFolder: true })));
    e.target.value = '';
});
$('downloadAll').addEventListener('click', () => {
    const zip = writeZip(results.map((r) => ({ path: r.path, bytes: r.output })));
    const a = document.createElement('a');
    a.href = URL.createObjectURL(zip);
    a.download = `${$('program').value}-results.zip`;
    document.body.appendChild(a);
    a.click();
    a.remove();
});

// Pasted text as the programs read a file: each character U+0000 to U+00FF
// one byte (Latin-1); null, with the place of the first other character
// told, when there is one.
function pastedBytes(text) {
    const bytes = new Uint8Array(text.length);
    let line = 1, column = 1;
    for (let i = 0; i < text.length; i++) {
        const c = text.charCodeAt(i);
        if (c > 0xff) {
            $('pasteError').textContent = `Character ${JSON.stringify(text[i])} (U+${c.toString(16).toUpperCase().padStart(4, '0')}) ` +
                `at line ${line}, column ${column} is no byte of a source (U+0000 to U+00FF): nothing was translated.`;
            return null;
        }
        bytes[i] = c;
        if (c === 10) { line++; column = 1; } else column++;
    }
    $('pasteError').textContent = '';
    return bytes;
}
$('translatePasted').addEventListener('click', () => {
    const bytes = pastedBytes($('pasted').value.replace(/\r\n?/g, '\n'));
    if (bytes) add([{ path: 'pasted.asm', bytes, pasted: true }]);
});

// new options: every input again
async function again() {
    for (let i = 0; i < inputs.length; i++) await show(inputs[i], i);
    summarise();
}
readFragment();
window.addEventListener('hashchange', () => { readFragment(); again(); });
for (const id of Object.keys(controls))
    $(id).addEventListener('change', () => { writeFragment(); again(); });
$('fileNote').hidden = true;
document.body.dataset.ready = 'yes';
