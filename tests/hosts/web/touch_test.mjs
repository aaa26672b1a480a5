// SPDX-License-Identifier: GPL-2.0-or-later
// The web build on a phone, and the page's ways of living in a browser:
//
// - a phone-sized page with touch: the canvas over the whole width at 4:3,
//   the on-screen keys below it, nothing scrolls; taps on the canvas lead
//   from the title through SPIELEN to the player selection; a new name
//   typed as text alone (as a phone's keyboard or an input method gives
//   it) shows "Jürgen" as pallo-sim does; level 1 solved with the
//   on-screen D-pad alone; a reload with the network gone still plays;
// - a new version of the page takes over at the next start, every file of
//   it new, the player's files as they were;
// - two tabs: the second says that the game is open in another tab and
//   takes it over on its button; the first then stops; a store writes and
//   deletes only the files that tab changed;
// - a damaged roster in the store: the page says so, and its button
//   downloads the stored game, sets it aside and starts with the shipped
//   files.
//
//   node touch_test.mjs WEB_DIR NODE_MODULES CHROMIUM BUILD_DIR WORK_DIR
//
// Exit status 0 when every check passed, 1 otherwise (each failure named).
import crypto from 'crypto';
import fs from 'fs';
import path from 'path';
import {
  serve, launch, openGame, waitTrace, throughTitles, traceLines, canvasPixels, checker, sessionStopped, simulator, storedFile, putStoredFile, solution,
} from './browser.mjs';

const [webDir, nodeModules, chromiumPath, buildDir, work] = process.argv.slice(2);
const game = path.join(buildDir, 'game');
const checks = checker();
const { check } = checks;
const sim = simulator(buildDir, work);

// The canvas place of screen pixel (x, y) (320 x 200): the point that the
// host turns into mouse driver position (2x, y).
async function canvasPoint(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return { x: b.left, y: b.top, w: b.width, h: b.height };
  });
  return { x: r.x + ((2 * x + 0.5) * r.w) / 640, y: r.y + ((y + 0.5) * r.h) / 200 };
}
async function tapCanvas(page, x, y) {
  const p = await canvasPoint(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
}
// A tap on an on-screen key, by its key.
async function tapKey(page, key) {
  const b = await page.locator(`#pad button[data-key="${key}"]`).boundingBox();
  await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
}
// Taps through the title and the photo to the menu. The tap is at a
// place over no button of the menu.
function tapThroughTitles(page, from = 0) {
  return throughTitles(page, async () => {
    await page.waitForTimeout(300);
    await tapCanvas(page, 20, 20);
  }, from);
}
// The title of a page that may load itself once more on the way (a new
// version taking over, a tab taking the game over).
async function titleAfterReload(page, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    try {
      return await waitTrace(page, 'show "pallo1.pit"', 0, Math.max(1000, end - Date.now()));
    } catch (e) {
      if (Date.now() > end || !/context was destroyed|navigat/i.test(e.message)) throw e;
      await page.waitForLoadState('load');
    }
  }
}
const menuScript = 'expect show "pallo1.pit"\nkey SPACE\nexpect show "photo.pit"\nkey SPACE\nexpect show "pallo3.pit"\n';
const arrows = { l: 'ArrowLeft', r: 'ArrowRight', u: 'ArrowUp', d: 'ArrowDown' };

const served = await serve(webDir);
const browser = await launch(nodeModules, chromiumPath);
let page;

try {
  // ---- A phone ----------------------------------------------------------------------------
  const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  page = await openGame(phone, served.url);
  let at = await waitTrace(page, 'show "pallo1.pit"', 0);
  const layout = await page.evaluate(() => {
    const box = (e) => e.getBoundingClientRect();
    const canvas = box(document.getElementById('canvas'));
    const buttons = [...document.querySelectorAll('#pad button')].map(box);
    return {
      canvas: { x: canvas.left, y: canvas.top, w: canvas.width, h: canvas.height, bottom: canvas.bottom },
      pad: getComputedStyle(document.getElementById('pad')).display,
      below: Math.min(...buttons.map((b) => b.top)),
      smallest: Math.min(...buttons.map((b) => Math.min(b.width, b.height))),
      inside: buttons.every((b) => b.bottom <= innerHeight && b.right <= innerWidth && b.left >= 0),
      scrolls: document.scrollingElement.scrollHeight > innerHeight || document.scrollingElement.scrollWidth > innerWidth,
      touchAction: getComputedStyle(document.getElementById('canvas')).touchAction,
      keys: box(document.getElementById('keys')).bottom <= innerHeight,
    };
  });
  check('on a phone the canvas takes the whole width at 4:3', layout.canvas.x === 0 && layout.canvas.w === 390 &&
        Math.abs(layout.canvas.w * 3 - layout.canvas.h * 4) < 4, JSON.stringify(layout.canvas));
  check('the on-screen keys show on a touch screen, below the canvas, all on the page', layout.pad !== 'none' &&
        layout.below >= layout.canvas.bottom && layout.inside && layout.keys, `keys from y ${layout.below}, canvas to ${layout.canvas.bottom}`);
  check('the keys are large targets', layout.smallest >= 44, `smallest side ${layout.smallest} px`);
  check('the page does not scroll, and touches on the canvas are the game\'s', !layout.scrolls && layout.touchAction === 'none',
        `touch-action ${layout.touchAction}`);
  {
    // Landscape: the keys beside the canvas.
    await page.setViewportSize({ width: 844, height: 390 });
    const side = await page.evaluate(() => {
      const c = document.getElementById('canvas').getBoundingClientRect();
      const p = document.getElementById('pad').getBoundingClientRect();
      return { canvasRight: c.right, canvasH: c.height, padLeft: p.left, fits: p.bottom <= innerHeight && c.bottom <= innerHeight };
    });
    check('in landscape the keys stand beside the canvas', side.padLeft >= side.canvasRight && side.fits, JSON.stringify(side));
    await page.setViewportSize({ width: 390, height: 844 });
  }

  at = await tapThroughTitles(page, at);
  await page.waitForTimeout(1000);
  // The first tap on SPIELEN: the player selection.
  await tapCanvas(page, 257, 120);
  at = await waitTrace(page, 'show "pallo4.pit"', at);
  at = await waitTrace(page, 'text 211 112', at);
  check('a tap on SPIELEN opens the player selection', true);
  await page.waitForTimeout(500);
  // "Neuer Name": the text field takes the focus (the phone's keyboard).
  await tapCanvas(page, 50, 181);
  at = await waitTrace(page, 'Neuer Name ?', at);
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'typed', null, { timeout: 5000 });
  check('the name entry gives the text field the focus', true);
  // Text with no key events, as an on-screen keyboard or an input method
  // sends it; one character too many, taken back with the keyboard's
  // Backspace; Enter ends the name.
  await page.keyboard.insertText('Jürgenn');
  await page.waitForTimeout(400);
  await page.keyboard.press('Backspace');
  await page.waitForTimeout(300);
  await page.keyboard.press('Enter');
  at = await waitTrace(page, '"Jürgen"', at);
  await page.waitForTimeout(800);
  check('the text field lets the canvas have the focus again', await page.evaluate(() => document.activeElement.id !== 'typed'));
  {
    const dir = sim.run(menuScript + 'wait 1000\nkey p\nexpect show "pallo4.pit"\nexpect text 211 112\nwait 500\n' +
                        'move 50 181\nwait 100\nclick\nexpect Neuer Name ?\nwait 200\ntype Jürgen\nkey ENTER\n' +
                        'expect "Jürgen"\nwait 800\nscreenshot name.png\n');
    const diff = sim.compare(await canvasPixels(page), sim.frame(dir, 'name.png'));
    check('the new name "Jürgen" shows with its ü, as pallo-sim shows it', diff.count === 0, diff.text);
  }

  // Start, the level's first screen, and level 1 with the D-pad alone.
  await tapCanvas(page, 155, 181);
  at = await waitTrace(page, 'F10: Cheftaste', at);
  await page.waitForTimeout(300);
  await tapKey(page, ' ');
  at = await waitTrace(page, 'text 240 192 0 "Time"', at);
  await page.waitForTimeout(300);
  for (const [i, step] of [...solution(buildDir, path.join(game, '1game.dat'))].entries()) {
    await tapKey(page, arrows[step]);
    await waitTrace(page, `text 201 192 0 "${String(i + 1).padStart(4, '0')}"`, at, 5000);
  }
  at = await waitTrace(page, 'Level 1 gelöst !', at);
  at = await waitTrace(page, '-> neuer Punktestand: ', at, 60000);
  check('level 1 is solved with the on-screen D-pad alone', true);
  await page.waitForTimeout(300);
  const roster = await storedFile(page, 'pallo.nam');
  check('the roster with Jürgen at level 2 is stored', roster && roster.includes(Buffer.from('J\x81rgen', 'latin1')) &&
        roster.readInt16LE(12) === 2, roster ? `level ${roster.readInt16LE(12)}` : 'no roster');
  {
    // A held key repeats as the BIOS repeated it: one stroke at once,
    // the next after half a second, then about eleven a second.
    await tapKey(page, ' ');
    at = await waitTrace(page, 'text 2 192 0 "02"', at);
    await page.waitForTimeout(500);
    const b = await page.locator('#pad button[data-key="u"]').boundingBox();
    const held = await page.evaluate(async ([x, y]) => {
      const button = document.elementFromPoint(x, y);
      const seen = [];
      const note = (e) => { if (e.key === 'u') seen.push(Math.round(performance.now())); };
      document.getElementById('canvas').addEventListener('keydown', note);
      button.dispatchEvent(new PointerEvent('pointerdown', { pointerId: 7, bubbles: true, cancelable: true, pointerType: 'touch' }));
      await new Promise((r) => setTimeout(r, 1000));
      button.dispatchEvent(new PointerEvent('pointerup', { pointerId: 7, bubbles: true, cancelable: true, pointerType: 'touch' }));
      document.getElementById('canvas').removeEventListener('keydown', note);
      return seen.map((t) => t - seen[0]);
    }, [b.x + b.width / 2, b.y + b.height / 2]);
    check('a held key repeats after half a second, about eleven times a second',
          held.length >= 5 && held.length <= 8 && held[1] >= 450 && held[1] <= 600, held.join(' '));
    await page.waitForTimeout(500);
  }

  // ---- Offline: the page from the service worker -----------------------------------------
  const kept = await page.evaluate(async () => {
    const reg = await navigator.serviceWorker.ready;
    const names = await caches.keys();
    const cache = await caches.open(names.find((n) => n.startsWith('pallomat-')));
    return { active: !!reg.active, files: (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1)).sort() };
  });
  check('the service worker keeps every file of the page', kept.active &&
        ['index.html', 'manifest.webmanifest', 'page.js', 'pallomat.data', 'pallomat.wasm', 'icon-512.png'].every((f) => kept.files.includes(f)),
        kept.files.join(' '));
  await phone.setOffline(true);
  served.offline = true;
  const askedBefore = served.requests.length;
  await page.reload();
  at = await tapThroughTitles(page, 0);
  await page.waitForTimeout(1000);
  await tapCanvas(page, 257, 120);
  at = await waitTrace(page, 'show "pallo4.pit"', at);
  at = await waitTrace(page, 'text 211 112', at);
  const offlineList = (await traceLines(page)).slice(at - 40).join('\n');
  await page.waitForTimeout(500);
  // Start: level 2 comes without the first level's key help.
  await tapCanvas(page, 155, 181);
  at = await waitTrace(page, 'text 240 192 0 "Time"', at);
  await page.waitForTimeout(300);
  await tapKey(page, arrows[solution(buildDir, path.join(game, '2game.dat'))[0]]);
  at = await waitTrace(page, 'text 201 192 0 "0001"', at, 5000);
  check('offline the page reloads and plays on, Jürgen at level 2',
        offlineList.includes('"Jürgen"') && (await traceLines(page)).some((l) => l.includes('text 2 192 0 "02"')));
  // The browser's own question for a newer worker may reach the server
  // (and finds it gone); the page's files came from the worker.
  const asked = served.requests.slice(askedBefore).filter((r) => r !== '/sw.js');
  check('no file of the page came from the server while offline', asked.length === 0, asked.join(' '));
  await phone.setOffline(false);
  served.offline = false;
  check('no request left the page\'s origin', page.foreign.length === 0, page.foreign.join(' '));
  check('no script error on the phone', page.errors.length === 0, page.errors.join('; '));
  await phone.close();

  // ---- A new version of the page ------------------------------------------------------------
  const copy = path.join(work, 'web-next');
  fs.cpSync(webDir, copy, { recursive: true });
  const next = await serve(copy);
  const desk = await browser.newContext({ viewport: { width: 960, height: 780 } });
  page = await openGame(desk, next.url);
  at = await waitTrace(page, 'show "pallo1.pit"', 0);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await putStoredFile(page, '55game.dat', Buffer.from('a level of the player'));
  {
    // On the desktop the on-screen keys wait in the page's menu.
    const shown = () => page.evaluate(() => getComputedStyle(document.getElementById('pad')).display !== 'none');
    const before = await shown();
    await page.click('#menu summary');
    await page.check('#touchkeys');
    const after = await shown();
    await page.uncheck('#touchkeys');
    await page.click('#menu summary');
    check('on the desktop the on-screen keys are hidden, and the page\'s menu shows them', !before && after && !(await shown()));
  }
  // The next version: another page.css, and the worker with its sums.
  fs.appendFileSync(path.join(copy, 'page.css'), '\n/* the next version */\n');
  {
    const sums = {};
    for (const name of fs.readdirSync(copy).sort())
      if (name !== 'sw.js') sums[name] = crypto.createHash('sha256').update(fs.readFileSync(path.join(copy, name))).digest('hex');
    const sw = fs.readFileSync(path.join(copy, 'sw.js'), 'utf8')
      .replace(/const pageFiles = \{[^}]*\};/, `const pageFiles = ${JSON.stringify(sums)};`)
      .replace(/const version = '[^']*';/, "const version = 'pallomat-next';");
    fs.writeFileSync(path.join(copy, 'sw.js'), sw);
  }
  const css = () => page.evaluate(async () => (await (await fetch('page.css')).text()).includes('the next version'));
  check('the page plays on as it was while a new version waits on the server', !(await css()));
  // A start fetches and installs the new version; it takes over then or at
  // the start after, with its own files throughout.
  await page.reload();
  at = await titleAfterReload(page);
  await page.waitForTimeout(1000);
  await page.reload();
  at = await titleAfterReload(page);
  // The old version's files go while the new one takes over.
  await page.waitForFunction(async () => (await caches.keys()).filter((n) => n.startsWith('pallomat-')).length === 1, null,
                             { timeout: 10000, polling: 200 }).catch(() => {});
  const after = await page.evaluate(async () => ({
    caches: (await caches.keys()).filter((n) => n.startsWith('pallomat-')),
    sheet: [...document.styleSheets].some((sheet) => sheet.ownerNode && sheet.ownerNode.href && sheet.ownerNode.href.endsWith('page.css')),
  }));
  const newCss = await css();
  check('at the next start the new version takes over, and only its files are kept', newCss &&
        after.caches.length === 1 && after.caches[0] === 'pallomat-next',
        `${after.caches.join(' ')}; the new page.css ${newCss ? 'served' : 'not served'}`);
  const level55 = await storedFile(page, '55game.dat');
  check('the new version leaves the player\'s files alone', level55 && level55.toString() === 'a level of the player');

  // ---- Two tabs ---------------------------------------------------------------------------------
  const second = await openGame(desk, next.url);
  await second.waitForSelector('#elsewhere:not([hidden])', { timeout: 10000 });
  const told = await second.evaluate(() => ({ text: document.getElementById('elsewhere').textContent,
                                              game: !!(window.Module && window.Module.SDL2) }));
  check('a second tab says "The game is open in another tab" and does not start the game',
        told.text.includes('The game is open in another tab') && !told.game, told.text.trim().replace(/\s+/g, ' '));
  await page.focus('#canvas');
  await page.keyboard.press(' ');
  at = await waitTrace(page, 'show "photo.pit"', at);
  check('the first tab plays on meanwhile', true);
  await second.click('#takeover');
  await titleAfterReload(second);
  await page.waitForSelector('#elsewhere:not([hidden])', { timeout: 10000 });
  check('its button takes the game over, and the first tab says where the game went',
        await page.evaluate(() => window.Module.palloStopped === true));
  {
    // Another tab stored level 52 and a best list meanwhile; this one then
    // writes its roster: the files it did not change stay as stored.
    await putStoredFile(second, '52game.dat', Buffer.from('level 52 of the other tab'));
    const top = Buffer.from('the best list of the other tab');
    await putStoredFile(second, 'pallo.top', top);
    await second.focus('#canvas');
    let t = await throughTitles(second, () => second.keyboard.press(' '));
    await second.waitForTimeout(1000);
    await second.keyboard.press('p');
    t = await waitTrace(second, 'text 211 112', t);
    await second.waitForTimeout(500);
    await second.keyboard.press('b');
    t = await waitTrace(second, 'create "pallo.nam"', t);
    await second.waitForTimeout(500);
    const level52 = await storedFile(second, '52game.dat');
    const best = await storedFile(second, 'pallo.top');
    check('a store writes only the files this tab changed, and deletes none it did not',
          level52 && level52.toString() === 'level 52 of the other tab' && best && best.equals(top) &&
          (await storedFile(second, 'pallo.nam')) !== null);
  }
  check('no script error in the two tabs', page.errors.length === 0 && second.errors.length === 0,
        [...page.errors, ...second.errors].join('; '));
  await second.close();
  await page.close();

  // ---- A damaged roster in the store -----------------------------------------------------------
  page = await openGame(desk, next.url);
  at = await waitTrace(page, 'show "pallo1.pit"', 0);
  const damaged = Buffer.from([1, 2, 3]);
  await putStoredFile(page, 'pallo.nam', damaged);
  await page.reload();
  await page.waitForFunction(() => window.palloExitCode !== undefined, null, { timeout: 20000 });
  const stop = await page.evaluate(() => ({ code: window.palloExitCode, line: document.getElementById('status').textContent,
                                            button: !document.getElementById('damaged').hidden }));
  check('a damaged stored roster: the page names the file and says that a reload will not help',
        stop.code === 100 && stop.button && stop.line.includes('pallo.nam') && /does not mend/.test(stop.line), stop.line);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#setaside')]);
  const tar = fs.readFileSync(await download.path());
  const entries = new Map();
  for (let at = 0; at + 512 <= tar.length && tar[at];) {
    const name = tar.toString('latin1', at, at + 100).replace(/\0.*$/s, '');
    const size = parseInt(tar.toString('latin1', at + 124, at + 136), 8);
    entries.set(name, tar.subarray(at + 512, at + 512 + size));
    at += 512 + Math.ceil(size / 512) * 512;
  }
  check('the button downloads the stored game as a file', /^pallomat-stored-game-.*\.tar$/.test(download.suggestedFilename()) &&
        entries.get('pallo.nam')?.equals(damaged) && entries.get('55game.dat')?.toString() === 'a level of the player',
        `${download.suggestedFilename()}: ${[...entries.keys()].join(' ')}`);
  at = await titleAfterReload(page);
  const note = await page.evaluate(() => document.getElementById('status').textContent);
  check('the game starts afresh with the shipped files and says what became of the stored game',
        (await storedFile(page, 'pallo.nam')) === null && note.includes('set aside') && note.includes(download.suggestedFilename()),
        note);
  const aside = await page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/pallomat-aside');
    open.onsuccess = () => {
      const all = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
      all.onsuccess = () => resolve(all.result);
    };
    open.onerror = () => resolve([]);
  }));
  check('a copy of the stored game stays in the browser', aside.some((k) => k.endsWith('/pallo.nam')), aside.join(' '));
  check('no script error with the damaged roster', page.errors.length === 0, page.errors.join('; '));
  await next.close();
} catch (e) {
  await sessionStopped(check, page, e, 'touch_test.mjs');
} finally {
  await browser.close();
  await served.close();
}
process.exit(checks.failed ? 1 : 0);
