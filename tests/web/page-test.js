#!/usr/bin/env node
// The browser build played in Debian's chromium, headless, through puppeteer-core, the way a new player
// plays it: the intro and the guide walked with the mouse, a forge and a merge, then the page reloaded and
// the same board and coins found in the browser's storage. The first picture is compared with the
// desktop window's for the same seed and clock. With anvil-server given, the page plays against it (the
// game server and the identity provider, started here on loopback with CORS allowing the page's origin):
// it saves to the cloud from the options, and anvil-cli, signed in as the same account, loads that save
// and finds the same coins and board.
//   node tests/web/page-test.js WEB_FOLDER SCRATCH [DESKTOP_SHOT.png [ANVIL_SERVER ANVIL_CLI TABLES]]
// Exit 0 passed, 1 failed, 77 skipped (no browser or driver). Every run uses a fresh browser profile in
// SCRATCH, a fixed seed, a fixed clock and a fixed step, and serves the page on loopback only.
'use strict';
const fs = require('fs');
const path = require('path');
const {spawn, spawnSync} = require('child_process');
const {serve} = require('../../tools/web-serve.js');

const [webFolder, scratch, desktopShot, serverProgram, cliProgram, tablesFolder] = process.argv.slice(2);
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

const clock = '2024-03-01T12:00:00Z';
const query = `?seed=8&now=${clock}&fixed=1&lang=en`;
// The identity provider's signing key: a fixed one of this test's own, not a development key.
const identitySeed = '5c0f3e8a91d27b46e0a3c5f7182b9d4e6a0c3f5b7d9e1a2c4b6d8f0a1c3e5b7d';

// Starts one anvil-server role; resolves with the process and its start line, once it listens.
function startRole(name, args) {
  return new Promise((resolve, reject) => {
    const errors = fs.openSync(path.join(scratch, `${name}.err`), 'w');
    const child = spawn(serverProgram, args, {stdio: ['ignore', 'pipe', errors]});
    let out = '';
    const timer = setTimeout(() => { child.kill('SIGTERM'); reject(new Error(`${name} did not start`)); }, 15000);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const end = out.indexOf('\n');
      if (end < 0) return;
      clearTimeout(timer);
      child.stdout.removeAllListeners('data');
      child.stdout.resume();
      resolve({child, start: JSON.parse(out.slice(0, end))});
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`${name} ended (${code}) before it listened: ${fs.readFileSync(path.join(scratch, `${name}.err`), 'utf8')}`));
    });
  });
}

function stopRole(role) {
  if (!role || role.child.exitCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    role.child.removeAllListeners('exit');
    role.child.on('exit', resolve);
    role.child.kill('SIGTERM');
  });
}

// The game server and the identity provider, both on loopback, allowing the page's origin; the server's
// keys are the web build's own.
async function startBackend(origin) {
  const folder = path.join(scratch, 'backend');
  fs.rmSync(folder, {recursive: true, force: true});
  fs.mkdirSync(folder, {recursive: true});
  const keyFile = path.join(folder, 'identity.key');
  fs.writeFileSync(keyFile, identitySeed + '\n', {mode: 0o600});
  const buildSettings = fs.readFileSync(path.join(webFolder, 'anvil-settings.ini'), 'utf8');
  const value = (key) => (buildSettings.match(new RegExp(`^${key}=(.*)$`, 'm')) || [])[1] || '';
  const identity = await startRole('identity', ['identity', '--db', path.join(folder, 'accounts.db'), '--signing-key', keyFile,
    '--audience', value('CHANNEL_ID'), '--port', '0', '--now', clock, '--still-clock', '--cors-origins', origin]);
  const settings = path.join(folder, 'server.ini');
  fs.writeFileSync(settings, ['SERVICE_KEY', 'CHANNEL_ID', 'SECRET_KEY'].map((k) => `${k}=${value(k)}`).concat(
      [`SOCIAL_LOGIN_PUBLIC_KEY=${identity.start.public_key}`, `CORS_ORIGINS=${origin}`]).join('\n') + '\n', {mode: 0o600});
  let game;
  try {
    // The ranking board the game records its scores on, as an operator makes it.
    const made = spawnSync(serverProgram, ['admin', '--db', path.join(folder, 'game.db'), '--create', '--now', clock, 'ranking',
      'create', value('RANKING_UID')], {encoding: 'utf8', timeout: 30000});
    if (made.status !== 0) throw new Error(`the ranking board was not made: ${made.stderr}`);
    game = await startRole('server', ['serve', '--db', path.join(folder, 'game.db'), '--settings', settings, '--port', '0',
      '--now', clock, '--still-clock']);
  } catch (e) {
    await stopRole(identity);
    throw e;
  }
  return {identity, game};
}

// anvil-cli in a fresh data folder, signed in with the page's account file: loads the cloud save and
// answers the state of the game it loaded, and the coins as the game shows them.
function loadInCli(backend, profile) {
  const folder = path.join(scratch, 'cli');
  fs.rmSync(folder, {recursive: true, force: true});
  fs.mkdirSync(folder, {recursive: true});
  const profileFile = path.join(folder, 'profile.json');
  fs.writeFileSync(profileFile, profile, {mode: 0o600});
  const commands = ['set identity 6f1c2a4e-8b3d-4f5a-9c7e-0d2b4a6c8e10 Page', 'press 48', 'net wait', 'press 100',
                    'net wait', 'log', 'restart', 'state'];
  const run = spawnSync(cliProgram, ['--data', path.join(folder, 'save'), '--tables', tablesFolder, '--seed', '8',
    '--now', clock, '--scene', 'Play', '--channel', 'none', '--backend', `http://127.0.0.1:${backend.game.start.port}`,
    '--identity', `http://127.0.0.1:${backend.identity.start.port}`, '--profile', profileFile],
  {input: commands.join('\n') + '\nquit\n', encoding: 'utf8', timeout: 120000});
  const answers = (run.stdout || '').trim().split('\n').map((line) => { try { return JSON.parse(line); } catch (e) { return {line}; } });
  const log = answers[5] || {}, state = answers[7] || {};
  let coinText = '';
  if (typeof state.coin === 'number') {
    const format = spawnSync(cliProgram, ['--data', path.join(folder, 'format'), '--tables', tablesFolder, '--scene', 'Play',
      '--channel', 'none', '--backend', 'off'], {input: `format ${state.coin}\nquit\n`, encoding: 'utf8', timeout: 60000});
    try { coinText = JSON.parse(format.stdout.split('\n')[0]).text; } catch (e) { coinText = ''; }
  }
  return {status: run.status, stderr: run.stderr, log, state, coinText};
}

async function main() {
  fs.mkdirSync(scratch, {recursive: true});
  const server = await serve(webFolder, 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const backend = serverProgram ? await startBackend(origin) : null;
  const online = backend ? `&backend=http://127.0.0.1:${backend.game.start.port}&identity=http://127.0.0.1:${backend.identity.start.port}`
                         : '&backend=off';
  const url = `${origin}/${query}${online}`;
  try {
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
      page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.request().method()} ${r.url()}: ${r.status()}`); });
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
      // With a backend, the news popup opens on the board once the service's news arrive: closed as a
      // player closes it.
      async function closeNews() {
        if (!backend) return;
        for (let i = 0; i < 12; ++i) {
          if (await where('NewsPopUp')) {
            await tap('OkBtn');
            await frames(30);
            return;
          }
          await frames(10);
        }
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

      await closeNews();
      // Forge twice and merge the two pieces.
      await tap('MakeBtn');
      await frames(60);
      await tap('MakeBtn');
      await frames(60);
      await page.screenshot({path: path.join(scratch, 'web-forged.png')});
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
      await closeNews();
      const reloadScene = await ask('anvil_scene');
      check(reloadScene === 'Play', `after a reload the start button leads back to the board (${reloadScene})`);
      const back = await children('Board/WeaponFolder');
      check(back === merged, `the board comes back after a reload (${merged} pieces before, ${back} after)`);
      check(await ask('anvil_text', 'CoinText') === coins, `the coins come back after a reload (${coins})`);

      if (backend) {
        // A cloud save from the options, as a player makes one: the account screen, its question, its button.
        await tap('MoreBtn');
        await frames(30);
        await tap('OptionsBtn');
        await frames(30);
        await tap('AccountBtn');
        await frames(30);
        // The warrior's first kills pay coins, so the save holds coins a fresh game has not.
      for (let i = 0; i < 60 && await ask('anvil_text', 'CoinText') === '0'; ++i) await frames(30);
      await tap('CloudSaveQuestionBtn');
        await frames(30);
        const savedPieces = await children('Board/WeaponFolder');
        const savedCoins = await ask('anvil_text', 'CoinText');
        await tap('CloudSaveBtn');
        let done = false;
        for (let i = 0; i < 40 && !done; ++i) {
          await frames(15);
          done = (await ask('anvil_target', 'CloudOkBtn')) !== '';
        }
        check(done, 'the cloud save from the options comes back with its result');
        const profile = await page.evaluate(() => {
          try { return Module.FS.readFile('/anvil-save/SocialProfile.json', {encoding: 'utf8'}); } catch (e) { return ''; }
        });
        check(profile !== '', 'the page signed in through the identity provider and keeps its account file');
        const loaded = loadInCli(backend, profile);
        const refused = loaded.log.failures;
        check(loaded.status === 0 && Array.isArray(refused) && refused.length === 0 &&
            JSON.stringify(loaded.log.popups || []).includes('{"name":"SaveLoadSuccess","number":0}'),
            'anvil-cli, signed in as the page\'s account, loads the page\'s cloud save' +
            (loaded.status !== 0 ? ` (exit ${loaded.status}: ${loaded.stderr})` : refused && refused.length === 0 ? '' : ` (log: ${JSON.stringify(loaded.log)})`));
      const weapons = (loaded.state.pieces || []).filter((p) => p.kind === 0);
      const forgeTier = loaded.state.equip ? loaded.state.equip[0].defaultTearLevel : 0;
      check(weapons.length === savedPieces, `anvil-cli finds the page's board (${savedPieces} weapons on the page, ${weapons.length} loaded)`);
      check(forgeTier > 0 && weapons.some((p) => p.tier > forgeTier),
            `the loaded board holds the page's merged weapon, above the forge's tier ${forgeTier} (${JSON.stringify(weapons.map((p) => p.tier))})`);
      check(loaded.coinText === savedCoins, `anvil-cli finds the page's coins (${savedCoins} on the page, ${loaded.coinText} loaded)`);
      }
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
  } finally {
    if (backend) await Promise.all([stopRole(backend.game), stopRole(backend.identity)]);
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
