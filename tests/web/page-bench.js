#!/usr/bin/env node
// The page's benchmark in headless chromium: the time from the address to the first drawn frame, the
// game's own frame time on the main scene with 96 more pieces on the board, and the size of what a player
// downloads, each file compressed as a web server would send it.
//   node tests/web/page-bench.js WEB_FOLDER SCRATCH [FRAMES]
// Prints one JSON line. Exit 77 without chromium or the driver.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {serve} = require('../../tools/web-serve.js');

const [webFolder, scratch, framesText] = process.argv.slice(2);
const frames = Number(framesText || 600);
const driverFolder = process.env.ANVIL_BROWSER_DRIVER ||
    path.join(process.env.XDG_CACHE_HOME || path.join(process.env.HOME, '.cache'), 'anvil', 'browser-driver');
let puppeteer;
try {
  puppeteer = require(path.join(driverFolder, 'node_modules', 'puppeteer-core'));
} catch (e) {
  console.log(`SKIPPED: no puppeteer-core in ${driverFolder}`);
  process.exit(77);
}

async function main() {
  fs.mkdirSync(scratch, {recursive: true});
  const download = {};
  for (const name of ['index.html', 'anvil.js', 'anvil.wasm', 'anvil.data']) {
    const bytes = fs.readFileSync(path.join(webFolder, name));
    download[name] = {bytes: bytes.length, gzip: zlib.gzipSync(bytes, {level: 9}).length,
                      brotli: zlib.brotliCompressSync(bytes).length};
  }
  const server = await serve(webFolder, 0);
  const browser = await puppeteer.launch({
    executablePath: process.env.ANVIL_CHROMIUM || '/usr/bin/chromium', headless: true,
    userDataDir: path.join(scratch, 'profile'),
    args: ['--no-sandbox', '--no-first-run', '--use-gl=swiftshader', '--enable-unsafe-swiftshader'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 540, height: 1170});
    const url = `http://127.0.0.1:${server.address().port}/?scene=Play&seed=8&now=2024-03-01T12:00:00Z&fixed=1&backend=off&lang=en&bench=96`;
    const started = Date.now();
    await page.goto(url);
    await page.waitForFunction(() => window.Module && Module.anvilState === 'playing' &&
                                     Module.ccall('anvil_frame', 'number', [], []) >= 1, {timeout: 60000, polling: 'raf'});
    const firstFrameMs = Date.now() - started;
    const frame = () => page.evaluate(() => Module.ccall('anvil_frame', 'number', [], []));
    const until = async (n) => page.waitForFunction((u) => Module.ccall('anvil_frame', 'number', [], []) >= u,
                                                    {timeout: 300000, polling: 'raf'}, n);
    await until((await frame()) + 60);
    await page.evaluate(() => Module.ccall('anvil_bench_reset', null, [], []));
    await until((await frame()) + frames);
    const report = await page.evaluate(() => Module.anvilAsk('anvil_bench_report'));
    const [count, median, p99] = report.split(' ').map(Number);
    const total = (key) => Object.values(download).reduce((sum, file) => sum + file[key], 0);
    console.log(JSON.stringify({first_frame_ms: firstFrameMs, frames: count, frame_median_ms: median, frame_p99_ms: p99,
                                download_bytes: total('bytes'), download_gzip_bytes: total('gzip'),
                                download_brotli_bytes: total('brotli'), files: download}));
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.log(`FAIL ${e.stack || e}`);
  process.exit(1);
});
