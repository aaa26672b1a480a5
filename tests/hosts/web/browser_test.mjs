// SPDX-License-Identifier: GPL-2.0-or-later
// The web build played in Debian's chromium, as a player would play it:
// keys and mouse on the page, the player's files kept across reloads,
// every screen checked against what pallo-sim shows for the same input.
//
//   node browser_test.mjs WEB_DIR NODE_MODULES CHROMIUM BUILD_DIR WORK_DIR
//
// Exit status 0 when every check passed, 1 otherwise (each failure named).
import { execFileSync } from 'child_process';
import fs from 'fs';
import path from 'path';
import { serve, launch, openGame, waitTrace, throughTitles, traceLines, canvasPixels, checker, sessionStopped, simulator, storedFile as storedIn, solution as solve } from './browser.mjs';

const [webDir, nodeModules, chromiumPath, buildDir, work] = process.argv.slice(2);
const game = path.join(buildDir, 'game');
const checks = checker();
const { check } = checks;
const { run: runSim, frame: simFrame, compare } = simulator(buildDir, work);

const menuScript = 'expect show "pallo1.pit"\nkey SPACE\nexpect show "photo.pit"\nkey SPACE\nexpect show "pallo3.pit"\n';
// The level built in the editor: a corridor of five cells, the start, a
// box and its storage place in it (cells of 16 x 12 screen pixels).
const wallCells = [[0, 0], [1, 0], [2, 0], [3, 0], [4, 0], [0, 2], [1, 2], [2, 2], [3, 2], [4, 2], [0, 1], [4, 1]];
const editorSteps = [['1', wallCells], ['2', [[2, 1]]], ['3', [[3, 1]]], ['4', [[1, 1]]]];
function editorSimScript() {
  let s = menuScript + 'wait 1000\nkey e\nexpect L/S: Level\nwait 300\nkey SPACE\nexpect text 302 192 0\nwait 300\n';
  for (const [key, cells] of editorSteps) {
    s += `key ${key}\nwait 100\n`;
    for (const [c, r] of cells) s += `move ${16 * c + 8} ${12 * r + 6}\nwait 100\nclick left\nwait 100\n`;
  }
  return s + 'key s\nexpect create "51game.dat"\nwait 500\nmove 250 150\nwait 300\nscreenshot editor.png\n';
}

// ---- The browser -----------------------------------------------------------------------
const served = await serve(webDir);
const browser = await launch(nodeModules, chromiumPath);
const context = await browser.newContext({ viewport: { width: 960, height: 780 } });
let page;

async function canvasBox() {
  return page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
}
// A key on the canvas, and the time the game needs to take it.
async function key(k, pause = 60) {
  await page.keyboard.press(k);
  await page.waitForTimeout(pause);
}
// The pointer to screen pixel (x, y): the middle of its place on the canvas.
async function pointTo(x, y) {
  const b = await canvasBox();
  await page.mouse.move(b.x + ((2 * x + 0.5) * b.w) / 640, b.y + ((2 * y + 1) * b.h) / 400);
}
async function toMenu(from) {
  await waitTrace(page, 'show "pallo1.pit"', from);
  await page.focus('#canvas');
  return throughTitles(page, () => key(' '), from);
}
const storedFile = (name) => storedIn(page, name);

try {
  // ---- First visit: title, photo, menu; level 1 solved ---------------------------------
  page = await openGame(context, served.url);
  const style = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const s = getComputedStyle(c);
    return { rendering: s.imageRendering, w: c.getBoundingClientRect().width, h: c.getBoundingClientRect().height };
  });
  check('the canvas is shown at 4:3 with sharp pixels', Math.abs(style.w * 3 - style.h * 4) < 4 && ['pixelated', 'crisp-edges'].includes(style.rendering),
        `${style.w} x ${style.h}, ${style.rendering}`);
  let at = await waitTrace(page, 'show "pallo1.pit"', 0);
  // A browser lets the page's audio run only after a gesture; headless
  // chromium allows it at once, so the test holds it as a browser would.
  const soundBefore = await page.evaluate(async () => {
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (!audio) return 'no audio';
    await audio.suspend();
    return audio.state;
  });
  await page.focus('#canvas');
  await key(' ');
  const soundAfter = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  check('sound waits for the first key, then plays', soundBefore === 'suspended' && soundAfter === 'running',
        `${soundBefore} before, ${soundAfter} after`);
  at = await waitTrace(page, 'show "photo.pit"', at);
  await key(' ');
  at = await waitTrace(page, 'show "pallo3.pit"', at);
  // The speaker silent for a while: the page's audio is held, and the next
  // sound (the score's count) takes it up again.
  await page.waitForTimeout(3500);
  const soundIdle = await page.evaluate(() => Module.SDL2.audioContext.state);
  check('the page\'s audio is held while the speaker is silent', soundIdle === 'suspended', soundIdle);
  await page.waitForTimeout(1500);
  {
    const dir = runSim(menuScript + 'wait 1500\nscreenshot menu.png\n');
    const diff = compare(await canvasPixels(page), simFrame(dir, 'menu.png'));
    check('the menu on the canvas is pallo-sim\'s menu', diff.count === 0, diff.text);
  }

  // p, s, Space: the board of level 1; the solver's moves as arrow keys.
  await key('p');
  at = await waitTrace(page, 'show "pallo4.pit"', at);
  at = await waitTrace(page, 'text 211 112', at);
  await key('s');
  at = await waitTrace(page, 'F10: Cheftaste', at);
  await page.waitForTimeout(200);
  await key(' ');
  at = await waitTrace(page, 'text 240 192 0 "Time"', at);
  check('p, s and Space lead to the board of level 1', (await traceLines(page)).some((l) => l.includes('text 2 192 0 "01"')));
  await page.waitForTimeout(300);
  const arrows = { l: 'ArrowLeft', r: 'ArrowRight', u: 'ArrowUp', d: 'ArrowDown' };
  for (const [i, step] of [...solve(buildDir, path.join(game, '1game.dat'))].entries()) {
    await page.keyboard.press(arrows[step]);
    await waitTrace(page, `text 201 192 0 "${String(i + 1).padStart(4, '0')}"`, at, 5000);
  }
  at = await waitTrace(page, 'Level 1 gelöst !', at);
  at = await waitTrace(page, '-> neuer Punktestand: ', at, 60000);
  const soundScore = await page.evaluate(() => Module.SDL2.audioContext.state);
  check('the score\'s sound takes the audio up again', soundScore === 'running', soundScore);
  const scoreLine = (await traceLines(page))[at];
  const score = Number(scoreLine.match(/neuer Punktestand: (\d+)/)[1]);
  check('the solved level shows the new score', score > 0, scoreLine.slice(scoreLine.indexOf('text')));
  // The roster is in the page's store as soon as the score is shown.
  await page.waitForTimeout(300);
  const rosterNow = await storedFile('pallo.nam');
  // On to level 2, then back to the menu: the best list takes the score.
  await page.waitForTimeout(200);
  await key(' ');
  at = await waitTrace(page, 'text 2 192 0 "02"', at);
  await page.waitForTimeout(500);
  // F1 the help, F2 the level anew, Backspace: the game's, not the
  // browser's (F10 comes at the menu).
  await key('F1');
  at = await waitTrace(page, 'F1 : Diese Hilfe', at);
  await page.waitForTimeout(300);
  await key(' ');
  at = await waitTrace(page, 'text 2 192 0 "02"', at);
  await page.waitForTimeout(500);
  await key('F2');
  at = await waitTrace(page, 'text 2 192 0 "02"', at);
  await page.waitForTimeout(500);
  await key('Backspace');
  await page.waitForTimeout(300);
  const keptInPlay = await page.evaluate(() => window.palloKeysKept);
  await key('Escape');
  at = await waitTrace(page, 'create "pallo.top"', at);
  await page.waitForTimeout(300);
  const bestList = await storedFile('pallo.top');
  check('the best list with the new score is stored', bestList !== null &&
        !bestList.equals(fs.readFileSync(path.join(game, 'pallo.top'))));

  // ---- Reload: the roster came back from IndexedDB ------------------------------------
  await page.reload();
  at = await toMenu(0);
  const roster = await storedFile('pallo.nam');
  check('the roster was stored right after the score was shown', rosterNow !== null && roster !== null && rosterNow.equals(roster));
  if (check('the stored roster holds level 2 and the score', roster && roster.length === 114 &&
            roster.readInt16LE(12) === 2 && roster.readUInt16LE(14) === score,
            roster ? `level ${roster.readInt16LE(12)}, score ${roster.readUInt16LE(14)}` : 'no roster')) {
    await page.waitForTimeout(1000);
    await key('p');
    at = await waitTrace(page, 'show "pallo4.pit"', at);
    at = await waitTrace(page, 'text 211 112', at);
    await page.waitForTimeout(1000);
    const dir = runSim(menuScript + 'wait 1000\nkey p\nexpect show "pallo4.pit"\nexpect text 211 112\nwait 1000\nscreenshot select.png\n',
                       { 'pallo.nam': roster });
    const diff = compare(await canvasPixels(page), simFrame(dir, 'select.png'));
    check('the selection screen shows the stored roster as pallo-sim does', diff.count === 0, diff.text);
    check('the selection screen shows player 1 at level 2',
          (await traceLines(page)).some((l) => l.includes('text 211 24 13 "2"')));
  }

  // ---- The editor: level 51 stored, and loaded again after a reload --------------------
  await page.reload();
  at = await toMenu(0);
  await page.waitForTimeout(1000);
  await key('e');
  at = await waitTrace(page, 'L/S: Level', at);
  await page.waitForTimeout(300);
  await key(' ');
  at = await waitTrace(page, 'text 302 192 0', at);
  await page.waitForTimeout(300);
  for (const [k, cells] of editorSteps) {
    await key(k, 100);
    for (const [c, r] of cells) {
      await pointTo(16 * c + 8, 12 * r + 6);
      await page.waitForTimeout(100);
      // A click as a hand makes it: the editor reads the buttons as they
      // are at its polls, as a program of its day did.
      await page.mouse.down();
      await page.waitForTimeout(100);
      await page.mouse.up();
      await page.waitForTimeout(100);
    }
  }
  await key('s');
  at = await waitTrace(page, 'create "51game.dat"', at);
  await page.waitForTimeout(500);
  await pointTo(250, 150);
  await page.waitForTimeout(300);
  const editorDir = runSim(editorSimScript());
  const level51 = fs.readFileSync(path.join(editorDir, '51game.dat'));
  {
    const diff = compare(await canvasPixels(page), simFrame(editorDir, 'editor.png'));
    check('the editor shows the level built with the mouse as pallo-sim does', diff.count === 0, diff.text);
    const stored = await storedFile('51game.dat');
    check('level 51 is stored as pallo-sim writes it', stored !== null && stored.equals(level51));
    // Pages loaded since came with the shipped best list: the player's stays.
    const top = await storedFile('pallo.top');
    check('the player\'s best list outlives new pages', bestList !== null && top !== null && top.equals(bestList));
  }
  await page.reload();
  at = await toMenu(0);
  await page.waitForTimeout(1000);
  await key('e');
  at = await waitTrace(page, 'L/S: Level', at);
  await page.waitForTimeout(300);
  await key(' ');
  at = await waitTrace(page, 'text 302 192 0', at);
  await page.waitForTimeout(300);
  await key('l');
  await page.waitForTimeout(800);
  // The mouse is where it was before the reload: a move first, so that
  // the game sees one.
  await pointTo(200, 100);
  await page.waitForTimeout(200);
  await pointTo(250, 150);
  await page.waitForTimeout(300);
  {
    const dir = runSim(menuScript + 'wait 1000\nkey e\nexpect L/S: Level\nwait 300\nkey SPACE\nexpect text 302 192 0\n' +
                       'wait 300\nkey l\nwait 800\nmove 250 150\nwait 300\nscreenshot loaded.png\n', { '51game.dat': level51 });
    const diff = compare(await canvasPixels(page), simFrame(dir, 'loaded.png'));
    check('after a reload the editor loads level 51 again', diff.count === 0, diff.text);
  }
  await key('Escape');
  at = await waitTrace(page, 'show "pallo3.pit"', at);
  await page.waitForTimeout(1000);

  // F10 asks too (over the title picture); n goes on to the photo and the menu.
  await key('F10');
  at = await waitTrace(page, 'Do you want', at);
  await page.waitForTimeout(300);
  await key('n');
  at = await waitTrace(page, 'show "photo.pit"', at);
  await key(' ');
  at = await waitTrace(page, 'show "pallo3.pit"', at);
  await page.waitForTimeout(1000);
  const kept = { ...keptInPlay, ...(await page.evaluate(() => window.palloKeysKept)) };
  const notKept = ['F1', 'F2', 'F10', 'Backspace', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown']
    .filter((k) => kept[k] !== true);
  check('F1, F2, F10, Backspace and the arrows go to the game, not the browser', notKept.length === 0,
        notKept.length ? 'the browser got ' + notKept.join(' ') : 'F1 help, F2 anew, F10 the question');

  // ---- Esc, y, a key: the farewell screen stays ----------------------------------------
  await key('Escape');
  at = await waitTrace(page, 'Do you want', at);
  await page.waitForTimeout(300);
  await key('y');
  at = await waitTrace(page, 'mode text', at);
  await page.waitForTimeout(1500);
  await key(' ');
  await page.waitForFunction(() => window.palloExitCode !== undefined, null, { timeout: 10000 });
  const ended = await page.evaluate(() => ({ code: window.palloExitCode, line: document.getElementById('status').textContent }));
  check('the game ends with exit code 1', ended.code === 1, `exit code ${ended.code}`);
  check('a line says that reloading starts again', /reload/i.test(ended.line), ended.line);
  await page.waitForTimeout(1000);
  {
    const dir = runSim(menuScript + 'wait 1000\nkey ESC\nexpect Do you want\nwait 300\nkey y\nexpect mode text\nwait 1500\nscreenshot farewell.png\n');
    const diff = compare(await canvasPixels(page), execFileSync('convert', [path.join(dir, 'farewell.png'), 'rgba:-'], { maxBuffer: 1 << 24 }));
    // The text cursor blinks: its cell may show either phase.
    const inOneCell = diff.count > 0 && diff.x1 - diff.x0 < 8 && diff.y1 - diff.y0 < 16;
    check('the farewell screen stays on the canvas', diff.count === 0 || inOneCell, diff.text);
  }
  check('no request left the page\'s origin', page.foreign.length === 0, page.foreign.join(' '));
  check('no script error on the page', page.errors.length === 0, page.errors.join('; '));

  // ---- A stop on a broken file: its message stays ------------------------------------
  // Level 51 cut to three bytes in the store: loading it in the editor
  // stops the game with run-time error 100.
  await page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/pallomat-save');
    open.onsuccess = () => {
      const t = open.result.transaction('FILE_DATA', 'readwrite');
      t.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33188, contents: new Uint8Array([1, 2, 3]) },
                                     '/pallomat-save/51game.dat');
      t.oncomplete = resolve;
      t.onerror = reject;
    };
  }));
  await page.reload();
  at = await toMenu(0);
  await page.waitForTimeout(1000);
  await key('e');
  at = await waitTrace(page, 'L/S: Level', at);
  await page.waitForTimeout(300);
  await key(' ');
  at = await waitTrace(page, 'text 302 192 0', at);
  await page.waitForTimeout(300);
  await key('l');
  await page.waitForFunction(() => window.palloExitCode !== undefined, null, { timeout: 10000 });
  await page.waitForTimeout(500);
  const stop = await page.evaluate(() => ({ code: window.palloExitCode, line: document.getElementById('status').textContent }));
  const lines = await traceLines(page);
  check('a broken level file stops the game with run-time error 100', stop.code === 100 &&
        lines.some((l) => l.includes('print "Runtime error 100: disk read error (51game.dat)')), `exit code ${stop.code}`);
  const shown = await canvasPixels(page);
  let lit = 0;
  for (let i = 0; i < 640 * 32 * 4; i += 4) if (shown.pixels[i] > 128) ++lit;
  check('the message of the stop stays on the canvas, and the line to reload', lit > 200 && /reload/i.test(stop.line),
        `${lit} pixels lit in the top rows; ${stop.line}`);
} catch (e) {
  await sessionStopped(check, page, e, 'browser_test.mjs');
} finally {
  await browser.close();
  await served.close();
}
process.exit(checks.failed ? 1 : 0);
