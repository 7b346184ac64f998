#!/usr/bin/env node
// The web page in a real browser: headless Chromium (Debian's), driven by
// puppeteer-core.  The page is served from web/dist on 127.0.0.1, files are
// dropped on it as a user drops them (drag events), and every result is
// downloaded through the page's own link: its bytes and its warnings must
// be what the native programs give.
//
//   node browser-test.js --kov KOV --lower LOWER --dist DIST --corpus CORPUS
//                        --examples EXAMPLES --work DIR --puppeteer MODULE
//                        [--chromium /usr/bin/chromium]
//
// Timings are printed, never asserted.  A screenshot goes to DIR/page.png.
'use strict';
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const { serve } = require('../../web/serve.js');

const opt = {};
for (let i = 2; i < process.argv.length; i += 2) opt[process.argv[i].slice(2)] = process.argv[i + 1];
const puppeteer = require(path.resolve(opt.puppeteer));
for (const key of ['kov', 'lower', 'dist', 'corpus', 'examples', 'work']) opt[key] = path.resolve(opt[key]);
let failures = 0, checks = 0;

function expect(what, ok, detail = '') {
    checks++;
    if (ok) return;
    failures++;
    console.log(`FAIL ${what}${detail ? `\n  ${detail}` : ''}`);
}

// The native program's output and standard error for one file, run in its
// folder with the file's own name, as the page names it.
function native(program, args, file) {
    const r = spawnSync(program, [...args, path.basename(file)], { cwd: path.dirname(file), maxBuffer: 1 << 28 });
    return { out: r.stdout, err: r.stderr.toString('latin1'), status: r.status };
}

// The page's option controls, set as a user sets them.
async function setOptions(page, o) {
    await page.select('#program', o.program || 'kov');
    for (const [id, on] of [['ignoreCase', !!o.ignoreCase], ['warnings', !!o.warnings], ['rename', !!o.rename]])
        if ((await page.$eval(`#${id}`, (e) => e.checked)) !== on) await page.click(`#${id}`);
    await page.select('#letters', o.letters || 'source');
    await page.select('#layout', o.layout || 'keep');
    await page.select('#target', o.target || 'pasmo');
    await page.select('#from', o.from || 'intel');
    await page.click('#given', { clickCount: 3 });
    await page.keyboard.press('Backspace');
    await page.keyboard.type(o.given || '');
    await page.keyboard.press('Tab');
    await page.click('#commentColumn', { clickCount: 3 });
    await page.keyboard.type(String(o.commentColumn || 0));
    await page.keyboard.press('Tab');
}

// Drops files on the page's drop zone: dragenter, dragover and drop with a
// DataTransfer that holds them.
async function dropFiles(page, files, count = files.length) {
    const payload = files.map((f) => ({ name: path.basename(f.name), data: f.bytes.toString('base64') }));
    await page.evaluate((list) => {
        const dt = new DataTransfer();
        for (const f of list) {
            const bin = atob(f.data), bytes = new Uint8Array(bin.length);
            for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
            dt.items.add(new File([bytes], f.name));
        }
        const zone = document.getElementById('drop');
        for (const type of ['dragenter', 'dragover', 'drop'])
            zone.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: dt }));
    }, payload);
    await page.waitForFunction((n) => Number(document.body.dataset.translated || 0) >= n, { timeout: 120000 },
        count);
}

// The entries of a ZIP the page wrote (stored ones): [{name, bytes}].
function readStoredZip(zip) {
    const entries = [];
    for (let at = 0; zip.readUInt32LE(at) === 0x04034b50;) {
        const method = zip.readUInt16LE(at + 8), size = zip.readUInt32LE(at + 18);
        const nameLen = zip.readUInt16LE(at + 26), extraLen = zip.readUInt16LE(at + 28);
        const name = zip.toString('latin1', at + 30, at + 30 + nameLen);
        const data = at + 30 + nameLen + extraLen;
        expect(`${name}: stored in the ZIP`, method === 0);
        entries.push({ name, bytes: zip.subarray(data, data + size) });
        at = data + size;
    }
    return entries;
}

// A ZIP of deflated entries, as a user's archiver writes one.
function makeZip(files) {
    const zlib = require('zlib');
    const crc = (b) => {
        let c = ~0;
        for (const x of b) { c ^= x; for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1; }
        return ~c >>> 0;
    };
    const parts = [], dir = [];
    let offset = 0;
    for (const f of files) {
        const name = Buffer.from(f.name, 'latin1'), packed = zlib.deflateRawSync(f.bytes);
        const head = Buffer.alloc(30), entry = Buffer.alloc(46);
        head.writeUInt32LE(0x04034b50, 0); head.writeUInt16LE(20, 4); head.writeUInt16LE(8, 8);
        head.writeUInt32LE(crc(f.bytes), 14); head.writeUInt32LE(packed.length, 18);
        head.writeUInt32LE(f.bytes.length, 22); head.writeUInt16LE(name.length, 26);
        entry.writeUInt32LE(0x02014b50, 0); entry.writeUInt16LE(20, 4); entry.writeUInt16LE(20, 6);
        entry.writeUInt16LE(8, 10); entry.writeUInt32LE(crc(f.bytes), 16); entry.writeUInt32LE(packed.length, 20);
        entry.writeUInt32LE(f.bytes.length, 24); entry.writeUInt16LE(name.length, 28); entry.writeUInt32LE(offset, 42);
        parts.push(head, name, packed);
        dir.push(entry, name);
        offset += 30 + name.length + packed.length;
    }
    const size = dir.reduce((n, b) => n + b.length, 0), end = Buffer.alloc(22);
    end.writeUInt32LE(0x06054b50, 0); end.writeUInt16LE(files.length, 8); end.writeUInt16LE(files.length, 10);
    end.writeUInt32LE(size, 12); end.writeUInt32LE(offset, 16);
    return Buffer.concat([...parts, ...dir, end]);
}

// Downloads a result through its link into dir; its bytes.
async function download(page, cdp, dir, index, name) {
    const file = path.join(dir, name);
    fs.rmSync(file, { force: true });
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
    // a click of the user's own (a download the user did not click for may
    // be held back after the first)
    await page.click(`.result[data-index="${index}"] a.download`);
    for (let i = 0; i < 600; i++) {
        // Chromium lets a page start at most ten downloads a second
        if (fs.existsSync(file) && !fs.existsSync(file + '.crdownload')) {
            await new Promise((r) => setTimeout(r, 105));
            return fs.readFileSync(file);
        }
        await new Promise((r) => setTimeout(r, 20));
    }
    throw new Error(`no download of ${name}`);
}

async function run() {
    const server = await serve(opt.dist);
    const url = `http://127.0.0.1:${server.address().port}/`;
    const browser = await puppeteer.launch({
        executablePath: opt.chromium || '/usr/bin/chromium', headless: true,
        // Chromium will not start as root with its sandbox on; a user's
        // run keeps it
        args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-dev-shm-usage',
            '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
    });
    const page = await browser.newPage();
    page.on('pageerror', (e) => expect('no error on the page', false, String(e)));
    // the page asks nothing outside its own folder, and finds all it asks
    // for (its favicon too)
    const outside = new Set(), missing = new Set();
    page.on('request', (r) => { if (!r.url().startsWith(url) && !/^(data|blob):/.test(r.url())) outside.add(r.url()); });
    page.on('response', (r) => { if (r.status() >= 400) missing.add(`${r.status()} ${r.url()}`); });
    const cdp = await page.createCDPSession();
    const fresh = async () => {
        await page.goto(url);
        await page.waitForSelector('body[data-ready="yes"]');
    };

    // every corpus file, with the options the round trip uses, and -w
    const files = [];
    for (const folder of ['i8080', 'z80lib', 'dri', 'tdl']) {
        const dir = path.join(opt.corpus, folder);
        if (!fs.existsSync(dir)) { console.log(`corpus ${dir} not found: skipped`); continue; }
        for (const f of fs.readdirSync(dir).filter((n) => /\.asm$/i.test(n)).sort())
            files.push({ name: path.join(dir, f), bytes: fs.readFileSync(path.join(dir, f)) });
    }
    // a CRLF file padded with Ctrl-Z, and an empty one
    const extra = path.join(opt.work, 'extra');
    fs.mkdirSync(extra, { recursive: true });
    fs.writeFileSync(path.join(extra, 'crlf.asm'), '\tMOV\tA,M\r\n\tLDIR\t; block\r\n\x1a\x1a\x1a\x1a');
    fs.writeFileSync(path.join(extra, 'empty.asm'), '');
    // inputs that are not what they seem: lines ended by CR alone, a binary,
    // bytes after the Ctrl-Z (told under -w as on the command line)
    fs.writeFileSync(path.join(extra, 'cronly.asm'), '\tMOV\tA,B\r\tNOP\r\tLDIR\r');
    fs.writeFileSync(path.join(extra, 'binary.asm'),
        Buffer.from(Array.from({ length: 12 }, (_, i) => `\tDB\t${i}\x00\xff\n`).join(''), 'latin1'));
    fs.writeFileSync(path.join(extra, 'after.asm'), '\tNOP\n\x1aMORE TEXT\n');
    for (const f of ['crlf.asm', 'empty.asm', 'cronly.asm', 'binary.asm', 'after.asm'])
        files.push({ name: path.join(extra, f), bytes: fs.readFileSync(path.join(extra, f)) });

    const runs = [
        { args: ['-w'], o: { warnings: true } },
        { args: ['-iw'], o: { ignoreCase: true, warnings: true } },
        { args: ['-iwr'], o: { ignoreCase: true, warnings: true, rename: true } },
        { args: ['-i', '--case=lower', '--layout=tab', '--comment-column=33'],
          o: { ignoreCase: true, letters: 'lower', layout: 'tab', commentColumn: 33 } },
        { args: ['-w', '--target=m80'], o: { warnings: true, target: 'm80' } },
        { args: ['-i', '--target=zmac'], o: { ignoreCase: true, target: 'zmac' } },
        { args: ['-ir', '--target=gas'], o: { ignoreCase: true, rename: true, target: 'gas' } },
        { args: ['--from=tdl', '-wr', '-D', 'MSIZE=48', '-D', 'CONFIG=3'],
          o: { from: 'tdl', warnings: true, rename: true, given: 'MSIZE=48, CONFIG=3' } },
        { args: [], o: { program: 'lower' } },
    ];
    for (const { args, o } of runs) {
        const label = o.program === 'lower' ? 'lower' : `kov ${args.join(' ')}`;
        const dir = path.join(opt.work, 'downloads', label.replace(/[ =-]/g, ''));
        fs.mkdirSync(dir, { recursive: true });
        await fresh();
        await setOptions(page, o);
        const started = Date.now();
        await dropFiles(page, files);
        console.log(`${label}: ${files.length} files dropped and translated in ${Date.now() - started} ms`);
        let same = 0;
        for (let i = 0; i < files.length; i++) {
            const f = files[i], name = path.basename(f.name);
            const want = native(o.program === 'lower' ? opt.lower : opt.kov, args, f.name);
            const got = await download(page, cdp, dir, i, name);
            const told = await page.$eval(`.result[data-index="${i}"] .warnings`, (l) => l.dataset.text);
            const status = await page.$eval(`.result[data-index="${i}"]`, (r) => Number(r.dataset.status));
            const aligned = await page.$eval(`.result[data-index="${i}"] .panes`, (p) => p.dataset.aligned);
            expect(`${label} ${name}: a source line for each output line`, aligned === 'true');
            const ok = Buffer.compare(got, want.out) === 0 && told === want.err && status === want.status;
            expect(`${label} ${name}: the download, the warnings and the status are the program's`, ok,
                Buffer.compare(got, want.out) ? `bytes differ (${got.length} against ${want.out.length})` :
                    told !== want.err ? `warnings differ:\n${told}\n  against\n${want.err}` : `status ${status}`);
            if (ok) same++;
        }
        console.log(`${label}: ${same}/${files.length} downloads equal the program's output`);
    }

    // the panes in step: a line that ! splits beside its statements' lines,
    // changed rows marked; a warning's link shows its line in both panes,
    // also past the rows shown at first
    await fresh();
    await setOptions(page, { warnings: true });
    const long = ['\tMVI\tA,1!INX\tH\t; two', '; a comment', '\tNOP'];
    for (let k = 4; k <= 5000; k++) long.push(k === 4500 ? '\tINX\tQ' : `L${k}:\tMOV\tA,B`);
    await dropFiles(page, [{ name: 'long.asm', bytes: Buffer.from(long.join('\n') + '\n') }]);
    const rows = await page.$$eval('.result[data-index="0"] pre', (ps) => ps.map((p) =>
        [...p.children].slice(0, 4).map((l) => `${l.textContent}|${l.className}`)));
    expect('a line that ! splits shows as its lines beside it', JSON.stringify(rows) === JSON.stringify([
        ['\tMVI\tA,1!INX\tH\t; two|line changed', '|line changed fill', '; a comment|line', '\tNOP|line'],
        ['\tLD\tA,1|line changed', '\tINC\tHL\t; two|line changed', '; a comment|line', '\tNOP|line']]), JSON.stringify(rows));
    await page.$eval('.warnings a', (a) => a.click());
    const inView = await page.$$eval('.result[data-index="0"] pre', (ps) => ps.map((p) => {
        const hit = p.querySelector('.hit'), pr = p.getBoundingClientRect();
        if (!hit) return 'no line marked';
        const r = hit.getBoundingClientRect();
        return r.top >= pr.top && r.bottom <= pr.bottom ? hit.textContent : `out of view: ${hit.textContent}`;
    }));
    expect('a warning past the rows shown shows its line in both panes', JSON.stringify(inView) ===
        JSON.stringify(['\tINX\tQ', '\tINX\tQ']), JSON.stringify(inView));

    // pasted text: examples/hello.asm, as LF lines, shown as kov writes it
    await fresh();
    const hello = fs.readFileSync(path.join(opt.examples, 'hello.asm'), 'latin1').replace(/\r\n/g, '\n');
    await page.focus('#pasted');
    await page.keyboard.sendCharacter(hello);
    await page.click('#translatePasted');
    await page.waitForSelector('.result[data-index="0"]');
    const shown = await page.$$eval('.result[data-index="0"] pre[aria-label^="Result"] .line:not(.fill)',
        (ls) => ls.map((l) => l.textContent).join('\n') + '\n');
    const helloFile = path.join(extra, 'hello.asm');
    fs.writeFileSync(helloFile, hello, 'latin1');
    expect('the pasted example is shown as kov writes it', shown === native(opt.kov, [], helloFile).out.toString('latin1'));

    // the defaults: -i and -w on, and said so; a lower-case source comes
    // back translated without a control touched
    await fresh();
    expect('-i and -w are on at the start', await page.$eval('#ignoreCase', (e) => e.checked) &&
        await page.$eval('#warnings', (e) => e.checked));
    expect('the page says so', /-i and -w are on/.test(await page.$eval('#defaults', (e) => e.textContent)));
    const lowFile = path.join(extra, 'low.asm');
    fs.writeFileSync(lowFile, 'start:\tmvi\ta,1\n\tmov\tb,m\n\tlxi\th,buf\n\tinx\tq\n');
    await dropFiles(page, [{ name: lowFile, bytes: fs.readFileSync(lowFile) }]);
    const lowShown = await page.$$eval('.result[data-index="0"] pre[aria-label^="Result"] .line:not(.fill)',
        (ls) => ls.map((l) => l.textContent).join('\n') + '\n');
    const lowWant = native(opt.kov, ['-iw'], lowFile);
    expect('a lower-case source is translated with the defaults', lowShown === lowWant.out.toString('latin1'), lowShown);
    expect('and its warnings are listed', await page.$eval('.result[data-index="0"] .warnings', (l) => l.dataset.text) === lowWant.err);
    expect('the panes are labelled', (await page.$$eval('.result[data-index="0"] .caption', (cs) => cs.map((c) => c.textContent)))
        .join('|') === `Source, low.asm|Result (kov), low.asm`);

    // the options in the address: a link gives them, a change is written
    await page.goto(`${url}#target=zmac&warnings=0&from=tdl`);
    await page.waitForSelector('body[data-ready="yes"]');
    expect('the fragment sets the options', await page.$eval('#target', (e) => e.value) === 'zmac' &&
        !(await page.$eval('#warnings', (e) => e.checked)) && await page.$eval('#from', (e) => e.value) === 'tdl');
    await page.select('#layout', 'tab');
    expect('a change is written into the fragment', /layout=tab/.test(await page.evaluate(() => location.hash)) &&
        /target=zmac/.test(await page.evaluate(() => location.hash)));

    // the same file chosen twice, edited between: read again
    await fresh();
    const chosen = path.join(extra, 'chosen.asm');
    fs.writeFileSync(chosen, '\tMOV\tA,B\n');
    await (await page.$('#files')).uploadFile(chosen);
    await page.waitForSelector('.result[data-index="0"]');
    fs.writeFileSync(chosen, '\tMOV\tA,C\n');
    await (await page.$('#files')).uploadFile(chosen);
    await page.waitForFunction(() => document.body.dataset.translated === '2');
    expect('a file chosen again after an edit is read again, in its place',
        await page.$eval('.result[data-index="0"] pre[aria-label^="Result"] .line:not(.fill)', (l) => l.textContent) === '\tLD\tA,C' &&
        (await page.$$('.result')).length === 1);

    // pasted Latin-1: one byte a character; a character above U+00FF refused
    await fresh();
    await page.focus('#pasted');
    await page.keyboard.sendCharacter("\tDB\t'\u00e9'\n");
    await page.click('#translatePasted');
    await page.waitForSelector('.result[data-index="0"]');
    const latinDir = path.join(opt.work, 'downloads', 'latin1');
    fs.mkdirSync(latinDir, { recursive: true });
    const latin = await download(page, cdp, latinDir, 0, 'pasted.asm');
    expect('pasted \u00e9 is one byte', Buffer.compare(latin, Buffer.from("\tDEFB\t'\xe9'\n", 'latin1')) === 0, latin.toString('hex'));
    await page.$eval('#pasted', (t) => { t.value = '\tDB\t1\n\tDB\t\'\u20ac\'\n'; });
    await page.click('#translatePasted');
    const refused = await page.$eval('#pasteError', (e) => e.textContent);
    expect('a character above U+00FF is refused with its place', /U\+20AC\) at line 2, column 6/.test(refused), refused);
    expect('and nothing is translated', (await page.$$('.result')).length === 1);
    expect('the comment column says what 0 is', /0: none/.test(await page.$eval('#controls', (e) => e.textContent)));
    expect('the page asks nothing outside its folder', outside.size === 0, [...outside].join(' '));
    expect('the page finds all it asks for (its favicon too)', missing.size === 0, [...missing].join(' '));

    // a whole disk: a folder dropped as a user drops it (three sources, one
    // in a folder of its own, and a file that is no source), every source
    // translated, the summary saying so, and one ZIP of the results whose
    // files are what kov -d writes
    const disk = path.join(opt.work, 'disk');
    fs.rmSync(disk, { recursive: true, force: true });
    fs.mkdirSync(path.join(disk, 'sub'), { recursive: true });
    const i8080 = path.join(opt.corpus, 'i8080');
    const firstCorpus = fs.existsSync(i8080) ? fs.readdirSync(i8080).filter((n) => /\.asm$/i.test(n)).sort()[0] : null;
    fs.writeFileSync(path.join(disk, 'A.ASM'), firstCorpus ? fs.readFileSync(path.join(i8080, firstCorpus)) : '\tMOV\tA,B\r\n');
    fs.writeFileSync(path.join(disk, 'low.asm'), 'start:\tmvi\ta,1\n\tinx\tq\n\tldir\n');
    fs.writeFileSync(path.join(disk, 'sub', 'C.MAC'), '\tLDX\tA,5\r\n\tMOV\tM,A!NOP\r\n\x1a\x1a');
    fs.writeFileSync(path.join(disk, 'README.TXT'), 'not a source\n');
    const sources = ['A.ASM', 'low.asm', 'sub/C.MAC'];
    await fresh();
    const zone = await (await page.$('#drop')).boundingBox();
    const at = { x: zone.x + zone.width / 2, y: zone.y + zone.height / 2 };
    for (const type of ['dragEnter', 'dragOver', 'drop'])
        await cdp.send('Input.dispatchDragEvent', { type, ...at, data: { items: [], files: [disk], dragOperationsMask: 1 } });
    await page.waitForFunction(() => Number(document.body.dataset.translated || 0) >= 3, { timeout: 60000 });
    const dOut = path.join(opt.work, 'disk-d');
    fs.rmSync(dOut, { recursive: true, force: true });
    const d = spawnSync(opt.kov, ['-iw', '-d', dOut, ...sources.map((f) => path.join(disk, f))]);
    const nativeWarnings = d.stderr.toString('latin1').split('\n').filter(Boolean);
    const summary = await page.$$eval('#summary tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
    const wantSummary = sources.map((f) => {
        const n = nativeWarnings.filter((w) => w.startsWith(`${path.join(disk, f)}:`)).length;
        return [`disk/${f}`, 'translated', String(n)];
    });
    expect('the summary lists each source with its status and warnings, and the file not read',
        JSON.stringify(summary.map((r) => r.slice(0, 3))) ===
            JSON.stringify([...wantSummary, ['disk/README.TXT', 'not read: not a source by its name']]),
        JSON.stringify(summary));
    await page.screenshot({ path: path.join(opt.work, 'page.png'), fullPage: true });
    console.log(`screenshot after a folder drop: ${path.join(opt.work, 'page.png')}`);
    const zipDir = path.join(opt.work, 'downloads', 'zip');
    fs.mkdirSync(zipDir, { recursive: true });
    fs.rmSync(path.join(zipDir, 'kov-results.zip'), { force: true });
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: zipDir });
    await page.click('#downloadAll');
    const zipFile = path.join(zipDir, 'kov-results.zip');
    for (let i = 0; i < 500 && !(fs.existsSync(zipFile) && !fs.existsSync(zipFile + '.crdownload')); i++)
        await new Promise((r) => setTimeout(r, 20));
    const entries = fs.existsSync(zipFile) ? readStoredZip(fs.readFileSync(zipFile)) : [];
    expect('one ZIP of the results, the names and folders kept',
        entries.map((e) => e.name).join(' ') === sources.map((f) => `disk/${f}`).join(' '), entries.map((e) => e.name).join(' '));
    for (const e of entries) {
        const want = fs.readFileSync(path.join(dOut, path.basename(e.name)));
        expect(`${e.name} in the ZIP is what kov -d writes`, Buffer.compare(e.bytes, want) === 0);
    }

    // a ZIP dropped: its sources translated, each as the program gives it
    await fresh();
    const zipIn = makeZip(sources.map((f) => ({ name: `disk/${f}`, bytes: fs.readFileSync(path.join(disk, f)) })));
    await dropFiles(page, [{ name: 'disk.zip', bytes: zipIn }], 3);
    const fromZip = await page.$$eval('.result', (rs) => rs.map((r) => r.dataset.name));
    expect('the sources of a dropped ZIP are translated', fromZip.join(' ') === sources.map((f) => `disk/${f}`).join(' '),
        fromZip.join(' '));
    for (let i = 0; i < fromZip.length; i++) {
        const got = await page.$eval(`.result[data-index="${i}"] pre[aria-label^="Result"]`, (p) =>
            [...p.querySelectorAll('.line:not(.fill)')].map((l) => l.textContent).join('\n'));
        const want = fs.readFileSync(path.join(dOut, path.basename(sources[i]))).toString('latin1')
            .replace(/\x1a[^]*$/, '').split('\n').filter((l, k, all) => k < all.length - 1 || l !== '')
            .map((l) => l.replace(/\r$/, '')).join('\n');
        expect(`${sources[i]} from the ZIP is shown as kov writes it`, got === want, `${got}\n  against\n${want}`);
    }

    // a 1 MB source: translated whole, shown a window of rows at a time,
    // downloaded whole; timed
    const big = [];
    for (let size = 0; size < 1 << 20;) for (const f of files) { big.push(f.bytes); size += f.bytes.length; }
    const bigFile = path.join(extra, 'big.asm');
    fs.writeFileSync(bigFile, Buffer.concat(big).subarray(0, 1 << 20));
    await fresh();
    await setOptions(page, { ignoreCase: true });
    await dropFiles(page, [{ name: bigFile, bytes: fs.readFileSync(bigFile) }]);
    const ms = await page.$eval('.result[data-index="0"]', (r) => Number(r.dataset.ms));
    const t0 = process.hrtime.bigint();
    const want = native(opt.kov, ['-i'], bigFile);
    const nativeMs = Number(process.hrtime.bigint() - t0) / 1e6;
    const dir = path.join(opt.work, 'downloads', 'big');
    fs.mkdirSync(dir, { recursive: true });
    const got = await download(page, cdp, dir, 0, 'big.asm');
    expect('the 1 MB result downloads whole', Buffer.compare(got, want.out) === 0);
    expect('the 1 MB result is shown a window of rows at a time', (await page.$$('.result .panes .window')).length > 0);
    console.log(`1 MB source (kov -i): ${ms.toFixed(1)} ms in the page, ${nativeMs.toFixed(1)} ms native (process included)`);

    // opened from disk, the page says why it cannot run there
    await page.goto(`file://${path.join(opt.dist, 'index.html')}`);
    await page.waitForSelector('#fileNote');
    expect('opened from disk (file://), the page says why it does not run there',
        await page.$eval('#fileNote', (e) => !e.hidden && /file:\/\//.test(e.textContent)));

    await browser.close();
    server.close();
    console.log(`${checks} checks, ${failures} failed`);
    process.exit(failures ? 1 : 0);
}

run().catch((e) => { console.log(`FAIL ${e.stack || e}`); process.exit(1); });
