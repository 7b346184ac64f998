#!/usr/bin/env node
// Serves a folder (web/dist by default) on 127.0.0.1, as any static host
// would: node web/serve.js [FOLDER] [PORT]; port 0 takes a free one, and the
// address is printed.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
    '.css': 'text/css', '.wasm': 'application/wasm', '.svg': 'image/svg+xml' };

function serve(folder, port = 0) {
    const root = path.resolve(folder);
    const server = http.createServer((req, res) => {
        const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
        const file = path.join(root, url.endsWith('/') ? url + 'index.html' : url);
        if (!file.startsWith(root + path.sep)) { res.writeHead(403); return res.end(); }
        fs.readFile(file, (err, data) => {
            if (err) { res.writeHead(404); return res.end('not found'); }
            res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
            res.end(data);
        });
    });
    return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}
module.exports = { serve };

if (require.main === module) {
    const folder = process.argv[2] || path.join(__dirname, 'dist');
    serve(folder, Number(process.argv[3] || 8080)).then((s) =>
        console.log(`serving ${folder} on http://127.0.0.1:${s.address().port}/`));
}
