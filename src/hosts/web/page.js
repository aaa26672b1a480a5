// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the game: the canvas keeps the keyboard, sound starts
// at the first key or touch (browsers allow it no sooner), full screen and
// the on-screen keys in the page's menu, a line when the game has ended.
// Around that: the player's files in the browser's IndexedDB, one tab that
// plays at a time, the text field that a phone's keyboard types into, and
// the service worker that keeps the page for playing offline. Everything
// the page loads comes from its own folder.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const screen = document.getElementById('screen');
  const status = document.getElementById('status');
  const show = (text, ended) => {
    status.textContent = text;
    status.classList.toggle('ended', !!ended);
  };
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  // ---- The player's files in IndexedDB ------------------------------------------------
  // One record a file under /pallomat-save/NAME in the database of the same
  // name, as emscripten's IDBFS kept them in earlier versions of the page,
  // so that what a player stored then reads the same now. Each store
  // writes and deletes the named files alone, in one transaction.
  const files = {
    database: '/pallomat-save',
    prefix: '/pallomat-save/',
    table: 'FILE_DATA',
    busy: Promise.resolve(),
    open(name = this.database, table = this.table) {
      return new Promise((resolve, reject) => {
        const request = indexedDB.open(name, 21);
        request.onupgradeneeded = () => {
          const db = request.result;
          const t = db.objectStoreNames.contains(table) ? request.transaction.objectStore(table) : db.createObjectStore(table);
          if (!t.indexNames.contains('timestamp')) t.createIndex('timestamp', 'timestamp', { unique: false });
        };
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
        request.onblocked = () => reject(new Error('the store is held by an older page'));
      });
    },
    // Every stored file: a Map of name to bytes.
    async load() {
      const db = await this.open();
      try {
        return await new Promise((resolve, reject) => {
          const found = new Map();
          const t = db.transaction(this.table, 'readonly');
          t.objectStore(this.table).openCursor().onsuccess = (e) => {
            const cursor = e.target.result;
            if (!cursor) return;
            const key = String(cursor.key), value = cursor.value;
            if (key.startsWith(this.prefix) && value && value.contents)
              found.set(key.slice(this.prefix.length), new Uint8Array(value.contents));
            cursor.continue();
          };
          t.oncomplete = () => resolve(found);
          t.onerror = () => reject(t.error);
        });
      } finally {
        db.close();
      }
    },
    // Writes the files of the Map, deletes the named ones; done when the
    // browser has them for good. A tab whose turn has passed stores nothing.
    save(written, deleted) {
      const run = async () => {
        if (turn.over) return;
        const db = await this.open();
        try {
          await new Promise((resolve, reject) => {
            const t = db.transaction(this.table, 'readwrite', { durability: 'strict' });
            const s = t.objectStore(this.table);
            for (const [name, data] of written)
              s.put({ timestamp: new Date(), mode: 0o100644, contents: data }, this.prefix + name);
            for (const name of deleted) s.delete(this.prefix + name);
            t.oncomplete = resolve;
            t.onerror = () => reject(t.error);
            t.onabort = () => reject(t.error);
          });
        } finally {
          db.close();
        }
      };
      const done = this.busy.then(run);
      this.busy = done.catch(() => {});
      return done;
    },
    // The stored game set aside: every file copied into a database of its
    // own (/pallomat-aside, under the moment it was set aside), then
    // removed from the game's store.
    async setAside(stored, stamp) {
      const aside = await this.open('/pallomat-aside', 'FILE_DATA');
      try {
        await new Promise((resolve, reject) => {
          const t = aside.transaction('FILE_DATA', 'readwrite', { durability: 'strict' });
          for (const [name, data] of stored)
            t.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 0o100644, contents: data }, stamp + '/' + name);
          t.oncomplete = resolve;
          t.onerror = () => reject(t.error);
        });
      } finally {
        aside.close();
      }
      await this.save(new Map(), [...stored.keys()]);
    },
  };

  // ---- One tab plays at a time ---------------------------------------------------------
  // The tab that plays holds the lock "pallomat-game". Another tab says so
  // and offers to take the game over: the playing tab then stops its game
  // (after a store in progress is done), stores nothing more and lets the
  // lock go; the other starts with the files as stored. A playing tab that
  // does not answer (a frozen background tab) has the lock taken from it.
  const turn = { over: false, release: null };
  const channel = 'BroadcastChannel' in window ? new BroadcastChannel('pallomat') : null;
  const elsewhere = document.getElementById('elsewhere');
  const showElsewhere = () => {
    elsewhere.hidden = false;
    document.getElementById('takeover').focus();
  };
  const endTurn = async () => {
    if (turn.over) return;
    turn.over = true;
    if (window.Module) window.Module.palloStopped = true;
    await files.busy;
    const audio = window.Module && window.Module.SDL2 && window.Module.SDL2.audioContext;
    if (audio) audio.suspend().catch(() => {});
    showElsewhere();
    if (turn.release) turn.release();
    turn.release = null;
  };
  if (channel) channel.onmessage = (e) => { if (e.data === 'take-over' && turn.release) endTurn(); };
  // Resolves true when this tab may play, false when another tab plays.
  function takeTurn(takeOver) {
    if (!navigator.locks) return Promise.resolve(true);
    const holding = (resolve) => (lock) => {
      if (!lock) return resolve(false);
      resolve(true);
      return new Promise((release) => { turn.release = release; });
    };
    return new Promise((resolve) => {
      const lost = () => endTurn();
      if (!takeOver) {
        navigator.locks.request('pallomat-game', { ifAvailable: true }, holding(resolve)).catch(lost);
        return;
      }
      if (channel) channel.postMessage('take-over');
      const asked = new AbortController();
      let granted = false;
      const got = (ok) => { granted = true; resolve(ok); };
      navigator.locks.request('pallomat-game', { signal: asked.signal }, holding(got)).catch((e) => {
        if (granted) lost();
      });
      setTimeout(() => {
        if (granted) return;
        asked.abort();
        navigator.locks.request('pallomat-game', { steal: true }, holding(got)).catch(lost);
      }, 3000);
    });
  }
  document.getElementById('takeover').addEventListener('click', () => {
    sessionStorage.setItem('pallomat-take-over', '1');
    location.reload();
  });

  // ---- The page kept for offline play --------------------------------------------------
  // sw.js keeps every file of one version of the page. At every start,
  // before the game loads, the page asks for a newer version; a new one
  // installs, takes over, and the page starts once more with its files
  // throughout. One that comes while the game plays changes nothing there:
  // the page has loaded all it needs, and the next start is the new one.
  // (Asked while the game runs, chromium may leave the question unanswered:
  // the game's short waits keep the page too busy for it.) Offline the
  // question fails at once, and the page plays on as it is kept.
  let gameLoaded = false;
  // (The first version a browser keeps takes over a page that came from
  // the network: nothing changes for it.)
  if ('serviceWorker' in navigator && navigator.serviceWorker.controller)
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (!gameLoaded) location.reload();
      else if (!status.textContent) show('A new version of the page is ready: it starts with the next reload.');
    });
  async function keepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    try {
      const reg = await navigator.serviceWorker.getRegistration();
      if (!reg) {
        navigator.serviceWorker.register('sw.js').catch((e) => console.warn('pallomat: the page is not kept for offline play:', e));
        return;
      }
      await Promise.race([reg.update(), pause(10000)]);
    } catch (e) {
      console.warn('pallomat: no newer version of the page:', e);
    }
  }

  // ---- A stop on a damaged stored file: the way out --------------------------------------
  // The game names the file of a run-time error on standard error. When it
  // is one of the files this browser keeps for the player, a reload stops
  // the same way: the page offers to set the stored game aside (a download
  // of it, and a copy in the browser) and to start with the shipped files.
  let storedNames = new Set();
  let lastStop = null;
  const damaged = document.getElementById('damaged');
  function tarOf(stored, mtime) {
    const blocks = [];
    const text = (block, at, length, value) => {
      for (let i = 0; i < Math.min(length, value.length); ++i) block[at + i] = value.charCodeAt(i);
    };
    const octal = (n, length) => n.toString(8).padStart(length - 1, '0');
    for (const [name, data] of stored) {
      const head = new Uint8Array(512);
      text(head, 0, 100, name);
      text(head, 100, 8, octal(0o644, 8));
      text(head, 108, 8, octal(0, 8));
      text(head, 116, 8, octal(0, 8));
      text(head, 124, 12, octal(data.length, 12));
      text(head, 136, 12, octal(mtime, 12));
      text(head, 148, 8, '        ');
      text(head, 156, 1, '0');
      text(head, 257, 8, 'ustar\u000000');
      let sum = 0;
      for (const b of head) sum += b;
      text(head, 148, 8, octal(sum, 7) + '\u0000 ');
      blocks.push(head, data, new Uint8Array((512 - (data.length % 512)) % 512));
    }
    blocks.push(new Uint8Array(1024));
    return new Blob(blocks, { type: 'application/x-tar' });
  }
  async function setStoredGameAside() {
    damaged.querySelector('button').disabled = true;
    const now = new Date();
    const stamp = now.toISOString().slice(0, 19).replace(/:/g, '-');
    const name = 'pallomat-stored-game-' + stamp + '.tar';
    try {
      const stored = await files.load();
      const link = document.createElement('a');
      link.href = URL.createObjectURL(tarOf(stored, Math.floor(now.getTime() / 1000)));
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      await files.setAside(stored, stamp);
      sessionStorage.setItem('pallomat-set-aside', `Your stored game (${[...stored.keys()].join(', ')}) was set aside: ` +
        `it is in the file ${name} among your downloads, and a copy stays in this browser. ` +
        'The game starts with the shipped files: the names, levels and best list as they came.');
      location.reload();
    } catch (e) {
      show('The stored game could not be set aside (' + e + '). It is still stored as it was.', true);
      damaged.querySelector('button').disabled = false;
    }
  }
  document.getElementById('setaside').addEventListener('click', setStoredGameAside);

  // ---- The game ---------------------------------------------------------------------------
  window.Module = {
    canvas: canvas,
    palloStore: {
      load: async () => {
        const stored = await files.load();
        storedNames = new Set(stored.keys());
        return stored;
      },
      save: (written, deleted) => files.save(written, deleted),
    },
    print: (text) => console.log(text),
    printErr: (text) => {
      const stop = /^pallomat: Runtime error (\d+): (.*?)(?: \((.*)\))?$/.exec(text);
      if (stop) lastStop = { code: Number(stop[1]), what: stop[2], file: stop[3] || '' };
      console.warn(text);
    },
    onRuntimeInitialized: () => {
      const note = sessionStorage.getItem('pallomat-set-aside');
      sessionStorage.removeItem('pallomat-set-aside');
      show(note || '');
      canvas.focus();
    },
    onAbort: (what) => show('The game stopped with an error (' + what + '). Reload the page to start again.', true),
    // Called by the game when it has ended: its last screen stays.
    palloEnded: (code) => {
      window.palloExitCode = code;
      if (lastStop && lastStop.code === code && storedNames.has(lastStop.file.toLowerCase())) {
        show(`The game stopped: the file ${lastStop.file}, which this browser keeps for you, cannot be read ` +
             `(${lastStop.what}). Reloading does not mend it.`, true);
        damaged.hidden = false;
        return;
      }
      show('The game has ended. Reload the page to start it again.', true);
    },
  };
  // A test that wants to follow the game sets window.palloTraceLines.
  if (Array.isArray(window.palloTraceLines))
    window.Module.palloTrace = (event) => window.palloTraceLines.push(Math.round(performance.now()) + ' ' + event);

  // Keys the browser keeps for itself even while the canvas has the focus:
  // reload, full screen and the developer tools (the game uses none of them).
  window.addEventListener('keydown', (e) => {
    if (e.key === 'F5' || e.key === 'F11' || e.key === 'F12') e.stopPropagation();
  }, true);

  // Sound: the speaker's audio context may only run after a gesture.
  // (The game holds it itself while the speaker is silent a while.)
  const resumeSound = () => {
    const sdl = window.Module.SDL2;
    const held = window.Module.palloSpeaker && window.Module.palloSpeaker.held;
    if (!turn.over && !held && sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  };
  for (const type of ['keydown', 'mousedown', 'touchstart', 'pointerdown']) window.addEventListener(type, resumeSound, true);

  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // ---- Keys, as the keyboard sends them ---------------------------------------------------
  // The on-screen keys and the text field send the game the same events as
  // the keyboard: key down (with the legacy key codes SDL reads), the
  // character for keys that type one, key up.
  const keyCodes = {
    ArrowUp: ['ArrowUp', 38], ArrowDown: ['ArrowDown', 40], ArrowLeft: ['ArrowLeft', 37], ArrowRight: ['ArrowRight', 39],
    Enter: ['Enter', 13], Escape: ['Escape', 27], Backspace: ['Backspace', 8], ' ': ['Space', 32, 32],
    u: ['KeyU', 85, 117], y: ['KeyY', 89, 121], n: ['KeyN', 78, 110], F1: ['F1', 112], F2: ['F2', 113], F10: ['F10', 121],
  };
  function keyEvent(type, key, repeat) {
    const [code, keyCode, charCode] = keyCodes[key];
    const e = new KeyboardEvent(type, { key, code, repeat, bubbles: true, cancelable: true });
    const legacy = type === 'keypress' ? [charCode, charCode, charCode] : [keyCode, 0, keyCode];
    Object.defineProperty(e, 'keyCode', { get: () => legacy[0] });
    Object.defineProperty(e, 'charCode', { get: () => legacy[1] });
    Object.defineProperty(e, 'which', { get: () => legacy[2] });
    canvas.dispatchEvent(e);
  }
  function keyDown(key, repeat) {
    keyEvent('keydown', key, repeat);
    if (keyCodes[key][2]) keyEvent('keypress', key, repeat);
  }
  const keyUp = (key) => keyEvent('keyup', key, false);

  // ---- The on-screen keys ------------------------------------------------------------------
  // Held, a key repeats as the BIOS repeated a held key: after half a
  // second, about eleven times a second.
  const repeatDelay = 500, repeatEvery = 91;
  const pad = document.getElementById('pad');
  for (const button of pad.querySelectorAll('button[data-key]')) {
    const key = button.dataset.key;
    let pointer = null, timer = 0;
    const release = () => {
      if (pointer === null) return;
      clearTimeout(timer);
      pointer = null;
      button.classList.remove('held');
      keyUp(key);
    };
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      if (pointer !== null || turn.over) return;
      pointer = e.pointerId;
      try {
        button.setPointerCapture(e.pointerId);
      } catch (err) {
        // A pointer the browser no longer knows: its up comes to the key anyway.
      }
      button.classList.add('held');
      keyDown(key, false);
      const again = () => {
        keyDown(key, true);
        timer = setTimeout(again, repeatEvery);
      };
      timer = setTimeout(again, repeatDelay);
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(type, release);
    // No focus for the keys, no text selection or callout on a long press.
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('contextmenu', (e) => e.preventDefault());
  }
  pad.addEventListener('touchstart', (e) => e.preventDefault(), { passive: false });

  // Shown on touch screens, or as the page's menu says.
  const touchKeys = document.getElementById('touchkeys');
  const choice = localStorage.getItem('pallomat-touch-keys');
  touchKeys.checked = choice ? choice === 'on' : matchMedia('(any-pointer: coarse)').matches;
  const showPad = () => document.body.classList.toggle('pad', touchKeys.checked);
  touchKeys.addEventListener('change', () => {
    localStorage.setItem('pallomat-touch-keys', touchKeys.checked ? 'on' : 'off');
    showPad();
  });
  showPad();

  // ---- Touch on the canvas: the mouse ---------------------------------------------------------
  // A finger on the canvas is the mouse with its left button, as the
  // keyboard's keys are the game's: the page's own scrolling and zooming
  // never see it. (The mouse driver holds a short press until the game
  // has read it, so a quick tap is a click.)
  let finger = null, lineOpen = false;
  const mouseEvent = (type, touch) => {
    canvas.dispatchEvent(new MouseEvent(type, {
      bubbles: true, cancelable: true, view: window, clientX: touch.clientX, clientY: touch.clientY,
      screenX: touch.screenX, screenY: touch.screenY, button: 0, buttons: type === 'mouseup' ? 0 : 1,
    }));
  };
  const onCanvas = (handle) => (e) => {
    if (e.target !== canvas) return;
    e.stopPropagation();
    e.preventDefault();
    handle(e);
  };
  const touchOptions = { capture: true, passive: false };
  screen.addEventListener('touchstart', onCanvas((e) => {
    // While the game reads a line, a touch on the game opens the keyboard.
    if (lineOpen) field.focus({ preventScroll: true });
    if (finger !== null) return;
    const t = e.changedTouches[0];
    finger = t.identifier;
    mouseEvent('mousemove', t);
    // The game takes the press as a tap: it comes with the move.
    if (window.Module.palloTouchPress) window.Module.palloTouchPress();
    mouseEvent('mousedown', t);
  }), touchOptions);
  screen.addEventListener('touchmove', onCanvas((e) => {
    for (const t of e.changedTouches) if (t.identifier === finger) mouseEvent('mousemove', t);
  }), touchOptions);
  const fingerUp = onCanvas((e) => {
    for (const t of e.changedTouches) {
      if (t.identifier !== finger) continue;
      finger = null;
      mouseEvent('mouseup', t);
    }
  });
  screen.addEventListener('touchend', fingerUp, touchOptions);
  screen.addEventListener('touchcancel', fingerUp, touchOptions);
  canvas.addEventListener('mousedown', () => {
    if (lineOpen) field.focus({ preventScroll: true });
    else canvas.focus();
  });

  // ---- Typed text: the text field ------------------------------------------------------------
  // While the game reads a line (a new player's name), the text field has
  // the focus, and a phone opens its keyboard for it. What arrives in it,
  // typed, composed by an input method, pasted or corrected, goes to the
  // game as text; the page keeps the line as the game has it and sends
  // Backspace for what was taken back. The game shows code page 437
  // alone: other characters stay out of the field too.
  const field = document.getElementById('typed');
  const cp437 = new Set([...'⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0']);
  const shown = (ch) => (ch >= ' ' && ch <= '~') || cp437.has(ch);
  let line = [];
  const queue = [];
  let feeding = false;
  // One character or key at a time, as fast as typing: the BIOS keeps
  // fifteen keys, and a pasted line may be longer.
  async function feed() {
    if (feeding) return;
    feeding = true;
    while (queue.length && !turn.over) {
      const next = queue.shift();
      if (next.text) {
        window.Module.palloTypeText(next.text);
      } else {
        keyDown(next.key, false);
        keyUp(next.key);
      }
      await pause(15);
    }
    feeding = false;
  }
  function takeField() {
    const now = [...field.value].filter(shown);
    if (now.join('') !== field.value) field.value = now.join('');
    let same = 0;
    while (same < line.length && same < now.length && line[same] === now[same]) ++same;
    for (let i = same; i < line.length; ++i) queue.push({ key: 'Backspace' });
    for (const ch of now.slice(same)) queue.push({ text: ch });
    line = now;
    feed();
  }
  field.addEventListener('input', (e) => { if (!e.isComposing) takeField(); });
  field.addEventListener('compositionend', takeField);
  field.addEventListener('keydown', (e) => {
    if (e.isComposing || e.keyCode === 229) return;
    // Enter ends the line, Esc clears it; keys that type nothing go to the
    // game as they are.
    if (e.key === 'Enter' || e.key === 'Escape' || (keyCodes[e.key] && e.key.length > 1 && e.key !== 'Backspace')) {
      e.preventDefault();
      if (e.key === 'Enter' || e.key === 'Escape') {
        field.value = '';
        line = [];
      }
      queue.push({ key: e.key });
      feed();
    }
  });
  window.Module.palloLineInput = (reading) => {
    lineOpen = reading;
    field.value = '';
    line = [];
    document.body.classList.toggle('typing', reading);
    // A phone may open its keyboard only for a touch: the line says where.
    const hint = 'Type the name; tap the picture if the keyboard does not open.';
    if (reading && touchKeys.checked && !status.textContent) show(hint);
    if (!reading && status.textContent === hint) show('');
    if (reading) field.focus({ preventScroll: true });
    else if (document.activeElement === field) canvas.focus();
  };

  // ---- The page's menu ---------------------------------------------------------------------------
  const menu = document.getElementById('menu');
  document.getElementById('fullscreen').addEventListener('click', () => {
    menu.open = false;
    const done = () => {
      canvas.focus();
      // In full screen Esc is the game's: the browser leaves full screen
      // when Esc is held instead.
      if (document.fullscreenElement && navigator.keyboard && navigator.keyboard.lock)
        navigator.keyboard.lock(['Escape']).catch(() => {});
    };
    const game = document.getElementById('game');
    if (game.requestFullscreen) game.requestFullscreen().then(done, done);
  });
  menu.addEventListener('toggle', () => { if (!menu.open && !lineOpen) canvas.focus(); });

  // ---- Start --------------------------------------------------------------------------------------
  (async () => {
    await keepForOffline();
    const takeOver = sessionStorage.getItem('pallomat-take-over') === '1';
    sessionStorage.removeItem('pallomat-take-over');
    if (!(await takeTurn(takeOver))) {
      show('');
      showElsewhere();
      return;
    }
    gameLoaded = true;
    const game = document.createElement('script');
    game.src = 'pallomat.js';
    game.async = true;
    document.body.appendChild(game);
  })();
})();
