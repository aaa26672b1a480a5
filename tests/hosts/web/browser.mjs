// SPDX-License-Identifier: GPL-2.0-or-later
// What the browser test and the web benchmark share: the web build served
// from a local port, the system's chromium driven by playwright-core, and
// the game followed through the trace the page hands on.
import { execFileSync } from 'child_process';
import fs from 'fs';
import http from 'http';
import path from 'path';
import { createRequire } from 'module';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// A plain static file server for the folder, as any would serve it. It
// counts what it sends; with served.offline set it answers nothing, as a
// network that is gone.
export async function serve(dir) {
  const served = { requests: [], bytes: 0 };
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(dir, path.normalize(name));
    served.requests.push(name);
    if (served.offline) {
      req.socket.destroy();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err || !file.startsWith(dir)) {
        res.writeHead(404);
        res.end();
        return;
      }
      served.bytes += data.length;
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-store' });
      res.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  served.url = `http://127.0.0.1:${server.address().port}/`;
  served.close = () => new Promise((resolve) => server.close(resolve));
  return served;
}

// Debian's chromium, headless, through playwright-core from the given
// node_modules folder. The sandbox cannot run as root.
export async function launch(nodeModules, chromiumPath) {
  const require = createRequire(path.join(path.resolve(nodeModules), 'x.js'));
  const { chromium } = require('playwright-core');
  const args = ['--autoplay-policy=document-user-activation-required', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: chromiumPath, headless: true, args });
}

// A page of the game in a context of its own (its own IndexedDB) or in the
// given one; every request that leaves the page's origin is noted in
// page.foreign, every trace line in page's window.palloTraceLines.
export async function openGame(context, url) {
  const page = await context.newPage();
  page.foreign = [];
  page.errors = [];
  page.on('request', (r) => {
    const u = r.url();
    if (!u.startsWith(url) && !u.startsWith('data:')) page.foreign.push(u);
  });
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.addInitScript(() => {
    window.palloTraceLines = [];
    // Which keys the page kept from the browser (its default action
    // prevented), as the last listener to see them.
    window.palloKeysKept = {};
    window.addEventListener('keydown', (e) => {
      window.palloKeysKept[e.key] = e.defaultPrevented;
    });
  });
  await page.goto(url);
  return page;
}

// Waits until a trace line after line `from` contains the text; its index.
export async function waitTrace(page, text, from = 0, timeoutMs = 30000) {
  const handle = await page.waitForFunction(
    ([t, f]) => {
      const lines = window.palloTraceLines;
      for (let i = f; i < lines.length; ++i) if (lines[i].includes(t)) return i;
      return false;
    },
    [text, from],
    { timeout: timeoutMs, polling: 20 });
  return handle.jsonValue();
}

// From the title to the menu: advance() (a key or a tap) on each title
// screen that is still shown; the index of the menu's trace line. The
// title moves on to the photo by itself after some two seconds, so a
// test that spent time on it may find the photo there already; the
// advance meant for the title must not then reach the menu, where it
// would be a command.
const titleScreens = ['show "pallo1.pit"', 'show "photo.pit"', 'show "pallo3.pit"'];
export async function throughTitles(page, advance, from = 0) {
  let at = await waitTrace(page, titleScreens[0], from);
  for (;;) {
    const lines = await traceLines(page);
    let shown = 0;
    for (let i = at; i < lines.length; ++i) {
      const screen = titleScreens.findIndex((t) => lines[i].includes(t));
      if (screen >= shown) [shown, at] = [screen, i];
    }
    if (shown === titleScreens.length - 1) return at;
    await advance();
    await waitTrace(page, titleScreens[shown + 1], at);
  }
}

export async function traceLines(page) {
  return page.evaluate(() => window.palloTraceLines.slice());
}

// The canvas as it holds the picture now: 640 x 400 RGBA bytes.
export async function canvasPixels(page) {
  const data = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = c.width;
    copy.height = c.height;
    const g = copy.getContext('2d');
    g.drawImage(c, 0, 0);
    return { w: c.width, h: c.height, px: Array.from(g.getImageData(0, 0, c.width, c.height).data) };
  });
  return { width: data.w, height: data.h, pixels: Buffer.from(data.px) };
}

// Every check of a test: a line each, and whether one failed.
export function checker() {
  const c = { failed: false };
  c.check = (what, ok, detail = '') => {
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
    if (!ok) c.failed = true;
    return ok;
  };
  return c;
}

// A session that stopped on the way: where, the page's script errors and
// the last of the game's trace.
export async function sessionStopped(check, page, e, script) {
  check('the browser session ran to its end', false, e.message.split('\n')[0]);
  if (!page) return;
  console.log('stopped at: ' + (e.stack.split('\n').find((l) => l.includes(script)) || '').trim());
  console.log('script errors on the page: ' + page.errors.join('; '));
  const lines = await traceLines(page).catch(() => []);
  console.log('last trace lines:\n  ' + lines.filter((l) => !l.includes('text 280 192')).slice(-25).join('\n  '));
  if (process.env.PALLO_KEEP) {
    // PALLO_KEEP=DIR keeps the canvas as it was then: the pointer and the
    // lit button show where the game stood.
    const canvas = await canvasPixels(page).catch(() => null);
    if (!canvas) return;
    fs.mkdirSync(process.env.PALLO_KEEP, { recursive: true });
    const file = path.join(process.env.PALLO_KEEP, `stopped-${path.basename(script, '.mjs')}.png`);
    execFileSync('convert', ['-size', '640x400', '-depth', '8', 'rgba:-', file], { input: canvas.pixels });
    console.log('the canvas then: ' + file);
  }
}

// pallo-sim's frames, to hold the canvas against.
export function simulator(buildDir, work) {
  const game = path.join(buildDir, 'game');
  const sim = path.join(buildDir, 'pallo-sim');
  let runs = 0, mismatches = 0;
  return {
    // Runs a pallo-sim script in a fresh copy of the game directory, with
    // the given files put in first; the directory afterwards.
    run(script, files = {}) {
      const dir = path.join(work, `sim${++runs}`);
      fs.cpSync(game, dir, { recursive: true });
      for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
      try {
        execFileSync(sim, ['-', '--trace', 'trace.txt'], { cwd: dir, input: script, stdio: ['pipe', 'ignore', 'pipe'] });
      } catch (e) {
        // Scripts here end with the game still running or quit: both are fine.
      }
      return dir;
    },
    // A screenshot of pallo-sim as the canvas holds it: 640 x 400 RGBA, each
    // pixel of the graphics screen doubled both ways.
    frame(dir, shot) {
      return execFileSync('convert', [path.join(dir, shot), '-filter', 'point', '-resize', '640x400!', 'rgba:-'],
                          { maxBuffer: 1 << 24 });
    },
    // The pixels where the canvas differs from the frame, and the box around them.
    compare(canvas, frame) {
      let count = 0, x0 = 1e9, y0 = 1e9, x1 = -1, y1 = -1;
      if (canvas.width !== 640 || canvas.height !== 400 || canvas.pixels.length !== frame.length)
        return { count: -1, text: `canvas ${canvas.width} x ${canvas.height}` };
      for (let i = 0; i < frame.length; i += 4) {
        if (canvas.pixels[i] === frame[i] && canvas.pixels[i + 1] === frame[i + 1] && canvas.pixels[i + 2] === frame[i + 2])
          continue;
        ++count;
        const x = (i / 4) % 640, y = Math.floor(i / 4 / 640);
        x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
      }
      if (count && process.env.PALLO_KEEP) {
        // PALLO_KEEP=DIR keeps both pictures of a mismatch for a look.
        const stem = path.join(process.env.PALLO_KEEP, `mismatch${++mismatches}`);
        fs.mkdirSync(process.env.PALLO_KEEP, { recursive: true });
        for (const [name, bytes] of [['canvas', canvas.pixels], ['expected', frame]])
          execFileSync('convert', ['-size', '640x400', '-depth', '8', 'rgba:-', `${stem}-${name}.png`], { input: bytes });
      }
      return { count, x0, y0, x1, y1, text: count ? `${count} pixels differ in (${x0},${y0})-(${x1},${y1})` : 'equal' };
    },
  };
}

// A player's file as the page keeps it in IndexedDB, or null.
export async function storedFile(page, name) {
  const bytes = await page.evaluate((n) => new Promise((resolve) => {
    const open = indexedDB.open('/pallomat-save');
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(null);
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/pallomat-save/' + n);
      get.onsuccess = () => resolve(get.result && get.result.contents ? Array.from(get.result.contents) : null);
      get.onerror = () => resolve(null);
    };
  }), name);
  return bytes ? Buffer.from(bytes) : null;
}

// Puts a player's file into the page's store as another tab (or an
// earlier version of the page) would have stored it.
export async function putStoredFile(page, name, bytes) {
  await page.evaluate(([n, b]) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/pallomat-save');
    open.onsuccess = () => {
      const t = open.result.transaction('FILE_DATA', 'readwrite');
      t.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33188, contents: new Uint8Array(b) }, '/pallomat-save/' + n);
      t.oncomplete = () => { open.result.close(); resolve(); };
      t.onerror = reject;
    };
    open.onerror = reject;
  }), [name, Array.from(bytes)]);
}

// The moves that solve a level file, as pallo-levels finds them: l, r, u, d.
export function solution(buildDir, level) {
  return execFileSync(path.join(buildDir, 'pallo-levels'), ['solve', '--solution', level])
    .toString().split('\n')[1].trim().toLowerCase();
}
