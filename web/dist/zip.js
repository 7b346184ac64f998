// ZIP files for the page: reading the sources of a dropped ZIP (stored or
// deflated entries, deflate through the browser's DecompressionStream), and
// writing the results as one ZIP of stored entries, names and folders kept.

const crcTable = (() => {
    const t = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
        let c = n;
        for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        t[n] = c >>> 0;
    }
    return t;
})();

export function crc32(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}

export function isZip(bytes) {
    return bytes.length >= 4 && bytes[0] === 0x50 && bytes[1] === 0x4b && bytes[2] === 0x03 && bytes[3] === 0x04;
}

async function inflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The files of a ZIP: [{path, bytes}], folders left out; a ZIP that cannot
// be read throws an Error that says why.
export async function readZip(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let end = -1;
    for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 22 - 65535); i--)
        if (view.getUint32(i, true) === 0x06054b50) { end = i; break; }
    if (end < 0) throw new Error('no ZIP directory at its end (a cut or damaged file)');
    const count = view.getUint16(end + 10, true);
    let at = view.getUint32(end + 16, true);
    if (at === 0xffffffff || count === 0xffff) throw new Error('a ZIP64 file, which the page does not read');
    const files = [];
    const names = new TextDecoder();
    for (let k = 0; k < count; k++) {
        if (view.getUint32(at, true) !== 0x02014b50) throw new Error('a damaged ZIP directory');
        const flags = view.getUint16(at + 8, true), method = view.getUint16(at + 10, true);
        const size = view.getUint32(at + 20, true);
        const nameLen = view.getUint16(at + 28, true), extraLen = view.getUint16(at + 30, true);
        const commentLen = view.getUint16(at + 32, true), local = view.getUint32(at + 42, true);
        const raw = bytes.subarray(at + 46, at + 46 + nameLen);
        const path = flags & 0x800 ? names.decode(raw) : String.fromCharCode(...raw);
        at += 46 + nameLen + extraLen + commentLen;
        if (path.endsWith('/')) continue;
        if (flags & 1) throw new Error(`${path} is encrypted`);
        const data = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
        const packed = bytes.subarray(data, data + size);
        let content;
        if (method === 0) content = packed.slice();
        else if (method === 8) content = await inflate(packed);
        else throw new Error(`${path} is packed by method ${method}, which the page does not read`);
        files.push({ path, bytes: content });
    }
    return files;
}

// One ZIP of stored entries: files is [{path, bytes}], the paths with /
// between folders; the date is the time of writing.
export function writeZip(files, when = new Date()) {
    const time = (when.getHours() << 11) | (when.getMinutes() << 5) | (when.getSeconds() >> 1);
    const date = ((when.getFullYear() - 1980) << 9) | ((when.getMonth() + 1) << 5) | when.getDate();
    const enc = new TextEncoder();
    const parts = [], central = [];
    let offset = 0;
    for (const f of files) {
        const name = enc.encode(f.path);
        const utf8 = /[^\x00-\x7f]/.test(f.path) ? 0x800 : 0;
        const crc = crc32(f.bytes);
        const head = new DataView(new ArrayBuffer(30));
        head.setUint32(0, 0x04034b50, true);
        head.setUint16(4, 20, true);
        head.setUint16(6, utf8, true);
        head.setUint16(10, time, true);
        head.setUint16(12, date, true);
        head.setUint32(14, crc, true);
        head.setUint32(18, f.bytes.length, true);
        head.setUint32(22, f.bytes.length, true);
        head.setUint16(26, name.length, true);
        parts.push(new Uint8Array(head.buffer), name, f.bytes);
        const dir = new DataView(new ArrayBuffer(46));
        dir.setUint32(0, 0x02014b50, true);
        dir.setUint16(4, 20, true);
        dir.setUint16(6, 20, true);
        dir.setUint16(8, utf8, true);
        dir.setUint16(12, time, true);
        dir.setUint16(14, date, true);
        dir.setUint32(16, crc, true);
        dir.setUint32(20, f.bytes.length, true);
        dir.setUint32(24, f.bytes.length, true);
        dir.setUint16(28, name.length, true);
        dir.setUint32(42, offset, true);
        central.push(new Uint8Array(dir.buffer), name);
        offset += 30 + name.length + f.bytes.length;
    }
    const size = central.reduce((n, p) => n + p.length, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, files.length, true);
    end.setUint16(10, files.length, true);
    end.setUint32(12, size, true);
    end.setUint32(16, offset, true);
    return new Blob([...parts, ...central, new Uint8Array(end.buffer)], { type: 'application/zip' });
}
