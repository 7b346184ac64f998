// The page: sources in (dropped, chosen or pasted), each translated whole
// by the module kov.mjs with the options chosen, shown beside its source with
// its warnings, and downloadable with its own name and its bytes exactly.
import { translate } from './kov.mjs';

// a source of a megabyte and up is translated whole and shown cut, its first
// shownBytes (a page of so many lines would be slow to show)
const large = 1 << 20, shownBytes = 256 << 10;
const $ = (id) => document.getElementById(id);
const inputs = [];  // {name, bytes, pasted}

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

// Bytes as text, each byte one character (the sources are ASCII, or any
// 8-bit code page: nothing is lost).
function text(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode(...bytes.subarray(i, i + 8192));
    return s;
}

// A pane of numbered lines, cut at shownBytes.
function pane(bytes, label) {
    const pre = document.createElement('pre');
    pre.setAttribute('aria-label', label);
    const cut = bytes.length >= large;
    const lines = text(cut ? bytes.subarray(0, shownBytes) : bytes).split('\n');
    if (lines.length && lines[lines.length - 1] === '') lines.pop();
    const frag = document.createDocumentFragment();
    for (const l of lines) {
        const span = document.createElement('span');
        span.className = 'line';
        span.textContent = l.replace(/\r$/, '');
        frag.appendChild(span);
    }
    pre.appendChild(frag);
    if (cut) {
        const note = document.createElement('span');
        note.className = 'line cut';
        note.textContent = `... shown cut at ${shownBytes} of ${bytes.length} bytes; the download is whole`;
        pre.appendChild(note);
    }
    return pre;
}

async function show(input, index) {
    const opts = { ...options(), name: input.name };
    const started = performance.now();
    const { output, warnings, status } = await translate(input.bytes, opts);
    const took = performance.now() - started;
    const box = document.createElement('div');
    box.className = 'result';
    box.dataset.name = input.name;
    box.dataset.status = status;
    box.dataset.ms = took.toFixed(1);
    const h = document.createElement('h2');
    h.textContent = `${input.name}: ${input.bytes.length} bytes in, ${output.length} out, status ${status}` +
        (input.pasted ? ' (pasted text, LF line ends)' : '');
    box.appendChild(h);
    const link = document.createElement('a');
    const blob = new Blob([output], { type: 'application/octet-stream' });
    link.href = URL.createObjectURL(blob);
    link.download = input.name;
    link.className = 'download';
    link.textContent = `Download ${input.name}`;
    box.appendChild(link);
    const source = pane(input.bytes, `${input.name}, source`), result = pane(output, `${input.name}, result`);
    const list = document.createElement('ul');
    list.className = 'warnings';
    list.dataset.text = warnings;
    for (const w of warnings.split('\n').filter(Boolean)) {
        const li = document.createElement('li');
        const m = /^.*?:(\d+): warning: /.exec(w);
        const a = document.createElement('a');
        a.textContent = w;
        if (m) a.addEventListener('click', () => {
            const line = source.children[Number(m[1]) - 1];
            for (const l of source.querySelectorAll('.hit')) l.classList.remove('hit');
            if (line) { line.classList.add('hit'); line.scrollIntoView({ block: 'center' }); }
        });
        li.appendChild(a);
        list.appendChild(li);
    }
    box.appendChild(list);
    const panes = document.createElement('div');
    panes.className = 'panes';
    const caption = (text) => {
        const c = document.createElement('div');
        c.className = 'caption';
        c.textContent = text;
        return c;
    };
    panes.append(caption('Source'), caption(`Result (${opts.program})`), source, result);
    box.appendChild(panes);
    const results = $('results');
    const old = results.querySelector(`.result[data-index="${index}"]`);
    box.dataset.index = index;
    if (old) old.replaceWith(box); else results.appendChild(box);
}

async function add(list) {
    for (const input of list) {
        inputs.push(input);
        await show(input, inputs.length - 1);
    }
    document.body.dataset.translated = String(inputs.length);
}

async function readFiles(files) {
    const list = [];
    for (const f of files) list.push({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()) });
    await add(list);
}

const drop = $('drop');
drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    readFiles([...e.dataTransfer.files]);
});
$('files').addEventListener('change', async (e) => {
    await readFiles([...e.target.files]);
    e.target.value = '';  // the same file chosen again is read again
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
    if (bytes) add([{ name: 'pasted.asm', bytes, pasted: true }]);
});
// new options: every input again
readFragment();
window.addEventListener('hashchange', async () => {
    readFragment();
    for (let i = 0; i < inputs.length; i++) await show(inputs[i], i);
});
for (const id of Object.keys(controls))
    $(id).addEventListener('change', async () => {
        writeFragment();
        for (let i = 0; i < inputs.length; i++) await show(inputs[i], i);
    });
document.body.dataset.ready = 'yes';
