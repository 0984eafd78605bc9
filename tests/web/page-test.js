#!/usr/bin/env node
// The browser build played in Debian's chromium, headless, through puppeteer-core, the way a new player
// plays it: the intro and the guide walked with the mouse, a forge and a merge, then the page reloaded and
// the same board and coins found in the browser's storage. The first picture is compared with the
// desktop window's for the same seed and clock.
//   node tests/web/page-test.js WEB_FOLDER SCRATCH [DESKTOP_SHOT.png]
// Exit 0 passed, 1 failed, 77 skipped (no browser or driver). Every run uses a fresh browser profile in
// SCRATCH, a fixed seed, a fixed clock and a fixed step, and serves the page on loopback only.
'use strict';
const fs = require('fs');
const path = require('path');
const {serve} = require('../../tools/web-serve.js');

const [webFolder, scratch, desktopShot] = process.argv.slice(2);
const driverFolder = process.env.ANVIL_BROWSER_DRIVER ||
    path.join(process.env.XDG_CACHE_HOME || path.join(process.env.HOME, '.cache'), 'anvil', 'browser-driver');
const browserPath = process.env.ANVIL_CHROMIUM || '/usr/bin/chromium';

function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(77);
}
let puppeteer;
try {
  puppeteer = require(path.join(driverFolder, 'node_modules', 'puppeteer-core'));
} catch (e) {
  skip(`no puppeteer-core in ${driverFolder} (tools/install-deps.sh installs it)`);
}
if (!fs.existsSync(browserPath)) skip(`no chromium at ${browserPath}`);

const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
}

const query = '?seed=8&now=2024-03-01T12:00:00Z&fixed=1&backend=off&lang=en';

async function main() {
  fs.mkdirSync(scratch, {recursive: true});
  const server = await serve(webFolder, 0);
  const url = `http://127.0.0.1:${server.address().port}/${query}`;
  const browser = await puppeteer.launch({
    executablePath: browserPath,
    headless: true,
    userDataDir: path.join(scratch, 'profile'),
    args: ['--no-sandbox', '--no-first-run', '--disable-background-networking', '--use-gl=swiftshader',
           '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    await page.setViewport({width: 540, height: 1170});

    const ask = (question, argument) => page.evaluate((q, a) => Module.anvilAsk(q, a), question, argument);
    const frame = () => page.evaluate(() => Module.ccall('anvil_frame', 'number', [], []));
    const children = (name) => page.evaluate((n) => Module.ccall('anvil_children', 'number', ['string'], [n]), name);
    async function start() {
      await page.goto(url);
      await page.waitForFunction(() => window.Module && ['playing', 'failed'].includes(Module.anvilState), {timeout: 60000});
      const state = await page.evaluate(() => Module.anvilState);
      if (state !== 'playing') throw new Error('the game did not start: ' + await page.$eval('#status', (e) => e.textContent));
    }
    // Waits for the game to play `count` fixed steps (1/60 s of game time each).
    async function frames(count) {
      const until = (await frame()) + count;
      await page.waitForFunction((u) => Module.ccall('anvil_frame', 'number', [], []) >= u, {timeout: 120000, polling: 'raf'}, until);
    }
    // Where a target of the window's scripts is, in page pixels.
    async function where(target) {
      const at = await ask('anvil_target', target);
      if (!at) return null;
      const [x, y] = at.split(',').map(Number);
      const box = await page.$eval('#canvas', (c) => {
        const r = c.getBoundingClientRect();
        return {left: r.left, top: r.top, sx: r.width / c.width, sy: r.height / c.height};
      });
      return {x: box.left + x * box.sx, y: box.top + y * box.sy};
    }
    async function tap(target) {
      const at = await where(target);
      if (!at) throw new Error(`nothing to tap at "${target}" in scene ${await ask('anvil_scene')}`);
      await page.mouse.click(at.x, at.y, {delay: 50});
    }
    async function drag(from, to) {
      const a = await where(from), b = await where(to);
      if (!a || !b) throw new Error(`nothing to drag from "${from}" to "${to}"`);
      await page.mouse.move(a.x, a.y);
      await page.mouse.down();
      for (let i = 1; i <= 8; ++i) await page.mouse.move(a.x + (b.x - a.x) * i / 8, a.y + (b.y - a.y) * i / 8);
      await frames(2);
      await page.mouse.up();
    }

    await start();
    await frames(150);
    check(await ask('anvil_scene') === 'Intro', 'the page opens on the intro');
    const introShot = path.join(scratch, 'web-intro.png');
    await page.screenshot({path: introShot});

    // The intro and the guide, with the mouse, as the desktop window's first-start script walks them.
    await tap('StartBtn');
    await frames(420);
    for (let i = 0; i < 4; ++i) {
      await tap('StoryNextBtn');
      await frames(90);
    }
    await frames(240);
    await tap('RightArrow');
    await frames(60);
    await tap('SelectPlayBtn');
    await frames(330);
    await tap('TutoNextBtn1');
    await frames(30);
    await tap('TutoNextBtn2');
    await frames(330);
    const boardScene = await ask('anvil_scene');
    check(boardScene === 'Play', `the intro and the guide lead to the board (${boardScene})`);

    // Forge twice and merge the two pieces.
    await tap('MakeBtn');
    await frames(60);
    await tap('MakeBtn');
    await frames(60);
    const before = await children('Board/WeaponFolder');
    check(before >= 2, `two forges put pieces on the board (${before})`);
    await drag('Board/WeaponFolder#0', 'Board/WeaponFolder#1');
    await frames(90);
    const merged = await children('Board/WeaponFolder');
    check(merged === before - 1, `a merge makes one piece of two (${before} -> ${merged})`);
    const coins = await ask('anvil_text', 'CoinText');
    await page.screenshot({path: path.join(scratch, 'web-board.png')});

    // Reload at once, as a player closing the tab would: the board and the coins come back.
    await page.reload();
    await page.waitForFunction(() => window.Module && ['playing', 'failed'].includes(Module.anvilState), {timeout: 60000});
    await frames(150);
    await tap('StartBtn');
    await frames(420);
    const reloadScene = await ask('anvil_scene');
    check(reloadScene === 'Play', `after a reload the start button leads back to the board (${reloadScene})`);
    const back = await children('Board/WeaponFolder');
    check(back === merged, `the board comes back after a reload (${merged} pieces before, ${back} after)`);
    check(await ask('anvil_text', 'CoinText') === coins, `the coins come back after a reload (${coins})`);
    check(errors.length === 0, 'the page reported no error' + (errors.length ? ': ' + errors.join(' | ') : ''));

    if (desktopShot) {
      const diff = await page.evaluate(async (a, b) => {
        const load = (src) => new Promise((ok, bad) => { const i = new Image(); i.onload = () => ok(i); i.onerror = bad; i.src = src; });
        const [x, y] = [await load(a), await load(b)];
        if (x.width !== y.width || x.height !== y.height) return {size: `${x.width}x${x.height} vs ${y.width}x${y.height}`};
        const pixels = (img) => {
          const c = document.createElement('canvas');
          c.width = img.width; c.height = img.height;
          const g = c.getContext('2d');
          g.drawImage(img, 0, 0);
          return g.getImageData(0, 0, img.width, img.height).data;
        };
        const p = pixels(x), q = pixels(y);
        let total = 0, far = 0;
        for (let i = 0; i < p.length; i += 4) {
          const d = Math.abs(p[i] - q[i]) + Math.abs(p[i + 1] - q[i + 1]) + Math.abs(p[i + 2] - q[i + 2]);
          total += d;
          if (d > 96) far++;
        }
        return {mean: total / (p.length / 4) / 3, far: far / (p.length / 4)};
      }, 'data:image/png;base64,' + fs.readFileSync(introShot).toString('base64'),
         'data:image/png;base64,' + fs.readFileSync(desktopShot).toString('base64'));
      if (diff.size) {
        check(false, `the page's intro is as large as the window's (${diff.size})`);
      } else {
        console.log(`intro picture against the desktop window's: mean difference ${diff.mean.toFixed(2)} of 255, ` +
                    `${(diff.far * 100).toFixed(2)} % of pixels far apart`);
        check(diff.mean < 6 && diff.far < 0.02, 'the page draws the intro as the desktop window does');
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().then(() => {
  if (failures.length) {
    console.log(`${failures.length} check(s) failed`);
    process.exit(1);
  }
  console.log('all checks passed');
}, (e) => {
  console.log(`FAIL ${e.stack || e}`);
  process.exit(1);
});
