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
async function dropFiles(page, files) {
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
        files.length);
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
        args: ['--no-sandbox', '--disable-dev-shm-usage'],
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
            const ok = Buffer.compare(got, want.out) === 0 && told === want.err && status === want.status;
            expect(`${label} ${name}: the download, the warnings and the status are the program's`, ok,
                Buffer.compare(got, want.out) ? `bytes differ (${got.length} against ${want.out.length})` :
                    told !== want.err ? `warnings differ:\n${told}\n  against\n${want.err}` : `status ${status}`);
            if (ok) same++;
        }
        console.log(`${label}: ${same}/${files.length} downloads equal the program's output`);
    }

    // a warning's line is a link to the source line
    await fresh();
    await setOptions(page, { warnings: true });
    await dropFiles(page, [{ name: 'w.asm', bytes: Buffer.from('\tNOP\n\tINX\tQ\n') }]);
    await page.$eval('.warnings a', (a) => a.click());
    expect('a warning jumps to its line', await page.$eval('.panes pre .hit', (l) => l.textContent) === '\tINX\tQ');

    // pasted text: examples/hello.asm, as LF lines, shown as kov writes it
    await fresh();
    const hello = fs.readFileSync(path.join(opt.examples, 'hello.asm'), 'latin1').replace(/\r\n/g, '\n');
    await page.focus('#pasted');
    await page.keyboard.sendCharacter(hello);
    await page.click('#translatePasted');
    await page.waitForSelector('.result[data-index="0"]');
    const shown = await page.$$eval('.result[data-index="0"] pre[aria-label$="result"] .line',
        (ls) => ls.map((l) => l.textContent).join('\n') + '\n');
    const helloFile = path.join(extra, 'hello.asm');
    fs.writeFileSync(helloFile, hello, 'latin1');
    expect('the pasted example is shown as kov writes it', shown === native(opt.kov, [], helloFile).out.toString('latin1'));
    await page.screenshot({ path: path.join(opt.work, 'page.png'), fullPage: true });
    console.log(`screenshot: ${path.join(opt.work, 'page.png')}`);

    // the defaults: -i and -w on, and said so; a lower-case source comes
    // back translated without a control touched
    await fresh();
    expect('-i and -w are on at the start', await page.$eval('#ignoreCase', (e) => e.checked) &&
        await page.$eval('#warnings', (e) => e.checked));
    expect('the page says so', /-i and -w are on/.test(await page.$eval('#defaults', (e) => e.textContent)));
    const lowFile = path.join(extra, 'low.asm');
    fs.writeFileSync(lowFile, 'start:\tmvi\ta,1\n\tmov\tb,m\n\tlxi\th,buf\n\tinx\tq\n');
    await dropFiles(page, [{ name: lowFile, bytes: fs.readFileSync(lowFile) }]);
    const lowShown = await page.$$eval('.result[data-index="0"] pre[aria-label$="result"] .line',
        (ls) => ls.map((l) => l.textContent).join('\n') + '\n');
    const lowWant = native(opt.kov, ['-iw'], lowFile);
    expect('a lower-case source is translated with the defaults', lowShown === lowWant.out.toString('latin1'), lowShown);
    expect('and its warnings are listed', await page.$eval('.result[data-index="0"] .warnings', (l) => l.dataset.text) === lowWant.err);
    expect('the panes are labelled', (await page.$$eval('.result[data-index="0"] .caption', (cs) => cs.map((c) => c.textContent)))
        .join('|') === 'Source|Result (kov)');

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
    await page.waitForSelector('.result[data-index="1"]');
    expect('a file chosen again after an edit is read again',
        await page.$eval('.result[data-index="1"] pre[aria-label$="result"] .line', (l) => l.textContent) === '\tLD\tA,C');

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

    // a 1 MB source: translated whole, shown cut, downloaded whole; timed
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
    expect('the 1 MB result is shown cut', (await page.$$('.result .cut')).length > 0);
    console.log(`1 MB source (kov -i): ${ms.toFixed(1)} ms in the page, ${nativeMs.toFixed(1)} ms native (process included)`);

    await browser.close();
    server.close();
    console.log(`${checks} checks, ${failures} failed`);
    process.exit(failures ? 1 : 0);
}

run().catch((e) => { console.log(`FAIL ${e.stack || e}`); process.exit(1); });
