// A headless browser driven line by line, for the console's end-to-end tests: each line on standard input
// is one JSON command, each answer one JSON line on standard output. It drives the system's chromium
// through puppeteer-core, installed by tools/install-deps.sh outside the clone.
//
//   node browser-driver.cjs CHROMIUM DRIVER_DIR
//
// Commands: {"op":"goto","url"}, {"op":"fill","selector","value"}, {"op":"select","selector","value"},
// {"op":"click","selector"} (a click that submits a form: waits for the page it leads to),
// {"op":"file","selector","path"}, {"op":"text"}, {"op":"eval","js"}, {"op":"cookies"},
// {"op":"screenshot","path","width"}, {"op":"newSession"} (a fresh browser context, no cookies).
'use strict';
const path = require('path');
const readline = require('readline');

const [chromium, driverDir] = process.argv.slice(2);
const puppeteer = require(path.join(driverDir, 'node_modules', 'puppeteer-core'));

async function main() {
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run', '--disable-extensions',
           '--disable-background-networking', '--disable-component-update', '--disable-sync', '--lang=en-US'],
  });
  let context = await browser.createBrowserContext();
  let page = await context.newPage();
  await page.setViewport({width: 1200, height: 800});
  const answer = (object) => process.stdout.write(JSON.stringify(object) + '\n');
  const lines = readline.createInterface({input: process.stdin});
  for await (const line of lines) {
    if (!line.trim()) continue;
    let command;
    try {
      command = JSON.parse(line);
    } catch (e) {
      answer({ok: false, error: 'the command is not JSON'});
      continue;
    }
    try {
      switch (command.op) {
        case 'goto': {
          const reply = await page.goto(command.url, {waitUntil: 'load'});
          answer({ok: true, status: reply ? reply.status() : 0, url: page.url()});
          break;
        }
        case 'fill':
          await page.$eval(command.selector, (element, value) => { element.value = value; }, command.value);
          answer({ok: true});
          break;
        case 'select':
          await page.select(command.selector, command.value);
          answer({ok: true});
          break;
        case 'click': {
          const [reply] = await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.click(command.selector)]);
          answer({ok: true, status: reply ? reply.status() : 0, url: page.url()});
          break;
        }
        case 'file': {
          const input = await page.$(command.selector);
          await input.uploadFile(command.path);
          answer({ok: true});
          break;
        }
        case 'text':
          answer({ok: true, text: await page.evaluate(() => document.body.innerText)});
          break;
        case 'eval':
          answer({ok: true, value: await page.evaluate(command.js)});
          break;
        case 'cookies':
          answer({ok: true, cookies: await page.cookies()});
          break;
        case 'screenshot': {
          await page.setViewport({width: command.width || 1200, height: 800});
          await page.screenshot({path: command.path, fullPage: true});
          answer({ok: true});
          break;
        }
        case 'newSession':
          await context.close();
          context = await browser.createBrowserContext();
          page = await context.newPage();
          await page.setViewport({width: 1200, height: 800});
          answer({ok: true});
          break;
        default:
          answer({ok: false, error: 'unknown op ' + command.op});
      }
    } catch (e) {
      answer({ok: false, error: String(e && e.message || e)});
    }
  }
  await browser.close();
}

main().catch((e) => {
  process.stderr.write(String(e && e.stack || e) + '\n');
  process.exit(1);
});
