// The two panes of a result, in step: the source and what the program
// wrote, a row for each line, the lines of one source line side by side (a
// line that ! splits shows as its statements' lines beside it), changed
// rows marked.  The panes scroll together and show a window of rows, moved
// to any line asked for, so that no source is too long to show.

import { latin1 } from './kov.mjs';

export const windowRows = 2000;

function linesOf(bytes) {
    const lines = latin1(bytes).split('\n');
    if (lines.length && lines[lines.length - 1] === '') lines.pop();
    return lines.map((l) => l.replace(/\r$/, ''));
}

// The rows: [source line index or -1, output line index or -1, moved]; a
// source line with no output line gets a row of its own, and an output line
// whose source line is placed elsewhere (a LOCAL line written after its
// macro's first line) shows that source line beside it, marked moved.
// sources: the source line of each output line (from 1; 0: the program's
// own); null where the lines are the source's one for one.
function rowsOf(sourceCount, outputCount, sources) {
    const rows = [];
    if (!sources || sources.length !== outputCount) {
        for (let k = 0; k < Math.max(sourceCount, outputCount); k++)
            rows.push([k < sourceCount ? k : -1, k < outputCount ? k : -1, false]);
        return rows;
    }
    const left = new Uint32Array(sourceCount + 2);
    for (const s of sources) if (s <= sourceCount) left[s]++;
    let next = 1, last = -1;
    for (let j = 0; j < outputCount; j++) {
        const s = sources[j];
        if (s === 0 || s > sourceCount) {
            rows.push([-1, j, false]);
        } else if (s === last && s === next - 1) {
            rows.push([-1, j, false]);  // the next statement of the line
            left[s]--;
        } else {
            let clear = s >= next;
            for (let x = next; clear && x < s; x++) clear = left[x] === 0;
            if (clear) {
                for (let x = next; x < s; x++) rows.push([x - 1, -1, false]);
                rows.push([s - 1, j, false]);
                next = s + 1;
            } else {
                rows.push([s - 1, j, true]);
            }
            left[s]--;
        }
        last = s;
    }
    for (let x = next; x <= sourceCount; x++) rows.push([x - 1, -1, false]);
    return rows;
}

// A view of one result: view.element to put in the page, view.reveal(line)
// to show a source line (from 1) in both panes, marked.
export function panes(sourceBytes, outputBytes, sources, labels) {
    const source = linesOf(sourceBytes), output = linesOf(outputBytes);
    const rows = rowsOf(source.length, output.length, sources);
    const firstRow = new Int32Array(source.length).fill(-1);
    rows.forEach(([s], r) => { if (s >= 0 && firstRow[s] < 0) firstRow[s] = r; });
    let changed = 0;
    const isChanged = rows.map(([s, o]) => {
        const c = s < 0 || o < 0 || source[s] !== output[o];
        if (c) changed++;
        return c;
    });

    const element = document.createElement('div');
    element.className = 'panes';
    element.dataset.rows = rows.length;
    element.dataset.changed = changed;
    element.dataset.aligned = sources ? String(sources.length === output.length) : 'true';
    const caption = (t) => {
        const c = document.createElement('div');
        c.className = 'caption';
        c.textContent = t;
        return c;
    };
    const nav = document.createElement('div');
    nav.className = 'window';
    const earlier = document.createElement('button'), later = document.createElement('button');
    earlier.textContent = 'earlier rows';
    later.textContent = 'later rows';
    const where = document.createElement('span');
    nav.append(earlier, where, later);
    const pre = labels.map((l) => {
        const p = document.createElement('pre');
        p.setAttribute('aria-label', l);
        return p;
    });
    element.append(caption(labels[0]), caption(labels[1]), pre[0], pre[1]);
    if (rows.length > windowRows) element.append(nav);
    const note = document.createElement('p');
    note.className = 'note';
    note.textContent = `${changed} of ${rows.length} rows changed` + (rows.length > windowRows ?
        `; ${windowRows} rows shown at a time` : '');
    element.append(note);

    let start = 0;
    function render(from) {
        start = Math.max(0, Math.min(from, rows.length - windowRows));
        const end = Math.min(rows.length, start + windowRows);
        for (const [side, lines] of [[0, source], [1, output]]) {
            const frag = document.createDocumentFragment();
            for (let r = start; r < end; r++) {
                const k = rows[r][side];
                const span = document.createElement('span');
                span.className = 'line' + (isChanged[r] ? ' changed' : '') + (k < 0 ? ' fill' : '') +
                    (rows[r][2] ? ' moved' : '');
                span.dataset.row = r;
                if (side === 0 && k >= 0) span.dataset.line = k + 1;
                span.textContent = k < 0 ? '' : lines[k];
                frag.appendChild(span);
            }
            pre[side].replaceChildren(frag);
        }
        where.textContent = ` rows ${start + 1} to ${end} of ${rows.length} `;
        earlier.disabled = start === 0;
        later.disabled = end === rows.length;
        element.dataset.start = start;
    }
    earlier.addEventListener('click', () => render(start - windowRows / 2));
    later.addEventListener('click', () => render(start + windowRows / 2));
    // the panes scroll together
    for (const [a, b] of [[pre[0], pre[1]], [pre[1], pre[0]]])
        a.addEventListener('scroll', () => { if (b.scrollTop !== a.scrollTop) b.scrollTop = a.scrollTop; });
    render(0);

    function reveal(line) {
        const r = firstRow[line - 1];
        if (r === undefined || r < 0) return false;
        if (r < start || r >= start + windowRows) render(r - windowRows / 2);
        for (const p of pre) for (const l of p.querySelectorAll('.hit')) l.classList.remove('hit');
        const at = r - start;
        const spans = pre.map((p) => p.children[at]);
        for (const s of spans) s.classList.add('hit');
        const top = Math.max(0, spans[0].offsetTop - pre[0].clientHeight / 2);
        pre[0].scrollTop = top;
        pre[1].scrollTop = top;
        return true;
    }
    return { element, reveal, rows: rows.length, changed };
}
