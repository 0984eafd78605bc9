#!/usr/bin/env node
// Serves the browser build's folder on loopback: `node tools/web-serve.js [FOLDER] [PORT]` (defaults
// build/web and 8080; port 0 picks a free one). Prints one JSON line with the address once listening.
// Only files inside the folder are served, with the types a browser needs for the page (WebAssembly
// must come as application/wasm to be compiled while it downloads).
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};

function serve(folder, port, host = '127.0.0.1') {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch (e) {
      response.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.resolve(root, '.' + name);
    if (file !== root && !file.startsWith(root + path.sep)) {
      response.writeHead(404).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache'});
      response.end(data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

module.exports = {serve};

if (require.main === module) {
  const folder = process.argv[2] || 'build/web';
  const port = Number(process.argv[3] || 8080);
  if (!fs.existsSync(path.join(folder, 'index.html'))) {
    console.error(`web-serve: no page in ${folder}: build it with make web`);
    process.exit(1);
  }
  serve(folder, port).then((server) => {
    const address = server.address();
    console.log(JSON.stringify({listening: true, url: `http://127.0.0.1:${address.port}/`}));
  }, (error) => {
    console.error(`web-serve: ${error.message}`);
    process.exit(1);
  });
}
