// Fore Mentor's page: loads the program (fore-mentor.js, .wasm and the packed lesson library),
// gives it a canvas, the keyboard, touch keys and the browser's storage, and offers what it
// hands out: screenshots and printed sheets. All names are relative, so the site works from any
// folder of any static web server.
import { $, notice } from './page-ui.js';
import { KeptSettingsFile, loadPageSettings, savePageSettings } from './page-settings.js';
import { wireKeys } from './page-keys.js';
import { Prints } from './page-prints.js';
import { offerOffline } from './page-offline.js';
import { ScreenText } from './page-text.js';
import { AddedLessons, wireAddedLessons } from './page-added-lessons.js';

const stage = $('stage');
const canvas = $('screen');
const context = canvas.getContext('2d', { alpha: false });

// Page controls the program's host carries out (browser::Command).
const Command = { screenshot: 1, nextDisketteA: 2, nextDisketteB: 3, close: 5 };
// Where the kept settings file is put for the program (see host/browser/main.cpp).
const keptFolder = '/kept';

const settings = loadPageSettings();
const keptFile = new KeptSettingsFile();
const addedLessons = new AddedLessons();
const touchScreen = matchMedia('(pointer: coarse)').matches || 'ontouchstart' in window;

// Where the program's home keeps LESSON/ and ILLUS/: the fixed disk, or the two diskettes.
function homeFolders() {
  return settings.diskettes
    ? { lesson: '/fm/diskettes/lesson', illus: '/fm/diskettes/illus' }
    : { lesson: '/fm/home', illus: '/fm/home' };
}

function commandLine() {
  const args = settings.diskettes
    ? ['--floppy', 'A=/fm/diskettes/lesson,/fm/diskettes/illus']
    : ['--data', '/fm/home'];
  args.push('--adapter', String(settings.adapter), '--scale', settings.scale);
  if (settings.numlock) args.push('--numlock', 'on');
  return args;
}

// ---- The state tests and the page share.

const state = {
  module: null,
  running: false,
  ended: null,        // the exit status once the program ended
  failed: false,
  runs: 0,            // times the program was started on this page
  frames: 0,
  placement: { x: 0, y: 0, width: 0, height: 0 },
  jobs: [],           // printed jobs: { number, sheets: [{ url, blob, width, height, dpi, turned }] }
  screenshots: [],    // { name, url, blob }
  settingsSaves: 0,   // times the kept settings were written to the browser's storage
  keptSettings: null, // the settings file as last kept
  keysTyped: 0,       // keys and characters the page typed into the program
  idleAfter: -1,      // the program was last idle with this many of them read
  lastKeyTime: 0,     // performance.now() of the last key typed, and of the last frame drawn
  lastDrawTime: 0,
  lastShownTime: 0,   // the browser's first frame after the last drawing
  printReports: 0,    // times the page showed how far a print job had come
  printDialogs: 0,    // times the sheets went to the browser's print dialog
  closedBy: null,     // why the page closed the program: 'apply', 'hidden', 'pagehide', ...
  diskPrompt: false,  // the page says the program waits at a disk prompt
  offlineReady: false,
};
window.foreMentor = state;

function fail(text) {
  $('loading').hidden = true;
  $('failure-text').textContent = text;
  $('failure').hidden = false;
  state.failed = true;
}
$('failure-retry').addEventListener('click', () => location.reload());

// After a page control has acted, RETURN and the arrows go to the program again.
function giveFocusBack() { canvas.focus({ preventScroll: true }); }

// ---- The canvas: device pixels, so that the host's scaler decides every pixel.

function resizeCanvas() {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.max(1, Math.round(stage.clientWidth * ratio));
  const height = Math.max(1, Math.round(stage.clientHeight * ratio));
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
  }
  canvas.style.width = (width / ratio) + 'px';
  canvas.style.height = (height / ratio) + 'px';
  if (state.running) {
    state.module._fm_page_resize(width, height);
    wake();
  }
}
new ResizeObserver(resizeCanvas).observe(stage);
// A change of the device-pixel ratio (zoom, another monitor) changes no CSS size.
(function watchRatio() {
  const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
  query.addEventListener('change', () => { resizeCanvas(); watchRatio(); }, { once: true });
})();

// ---- The program's waits: it sleeps until the page has input for it.

let wakeUp = null;
function wake() {
  if (wakeUp) {
    const w = wakeUp;
    wakeUp = null;
    w();
  }
}
const turn = new MessageChannel();
const turnWaiters = [];
turn.port1.onmessage = () => { const w = turnWaiters.shift(); if (w) w(); };
// Every turn the program gave the browser ends now (a page being closed runs no more tasks).
function endTurns() {
  wake();
  while (turnWaiters.length) turnWaiters.shift()();
}

// ---- Typing into the program.

const program = {
  running: () => state.running,
  typed() {
    state.keysTyped++;
    state.lastKeyTime = performance.now();
  },
  typeCode(code, bits) {
    if (!state.running) return false;
    // No ccall: the program is suspended, and ccall would take that for a call of its own.
    const buffer = state.module._fm_page_text_buffer();
    state.module.stringToUTF8(code, buffer, 64);
    const read = state.module._fm_page_key(buffer, bits);
    if (read === 1) program.typed();
    if (read) wake();
    return read !== 0;
  },
  typeCharacter(codePoint) {
    if (!state.running) return false;
    const read = state.module._fm_page_character(codePoint);
    if (read) { program.typed(); wake(); }
    return read === 1;
  },
  command(c) {
    if (!state.running) return;
    state.module._fm_page_command(c);
    wake();
  },
};

// ---- What the host calls (Module.fmPage).

const prints = new Prints(state, giveFocusBack);

// The cells `where` of the screen, as the canvas shows them, for the reading view's pictures.
function pictureOf(where, columns, rows) {
  const p = state.placement;
  if (!p.width || !where.columns || !where.rows) return null;
  const ratio = window.devicePixelRatio || 1;
  const x = p.x + (where.column / columns) * p.width, y = p.y + (where.row / rows) * p.height;
  const width = (where.columns / columns) * p.width, height = (where.rows / rows) * p.height;
  const picture = document.createElement('canvas');
  picture.width = Math.max(1, Math.round(width));
  picture.height = Math.max(1, Math.round(height));
  picture.getContext('2d').drawImage(canvas, x, y, width, height, 0, 0, picture.width, picture.height);
  picture.style.width = `${picture.width / ratio}px`;
  return picture;
}
const screenText = new ScreenText(state, pictureOf);
let shownPending = false;
let onEnded = null;  // what the page does once the program it closed has ended

const fmPage = {
  layout(x, y, width, height) {
    state.placement = { x, y, width, height };
    screenText.place(state.placement, window.devicePixelRatio || 1);
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
  },
  draw(rgba, x, y, width, height) {
    const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
    context.putImageData(new ImageData(pixels, width, height), x, y);
    state.frames++;
    state.lastDrawTime = performance.now();
    // When the browser next shows a frame, this drawing is on the screen.
    if (!shownPending) {
      shownPending = true;
      requestAnimationFrame(() => { shownPending = false; state.lastShownTime = performance.now(); });
    }
    if (!$('loading').hidden) {
      $('loading').hidden = true;
      state.firstFrame = performance.now();
    }
  },
  // Until the page has input for the program, or at most that long (negative: no limit).
  wait(milliseconds) {
    return new Promise((resolve) => {
      const timer = milliseconds >= 0 ? setTimeout(() => { wakeUp = null; resolve(); }, milliseconds) : 0;
      wakeUp = () => { clearTimeout(timer); resolve(); };
    });
  },
  yieldTurn() {
    return new Promise((resolve) => { turnWaiters.push(resolve); turn.port2.postMessage(0); });
  },
  screenshot: (rgb, width, height) => prints.screenshot(rgb, width, height),
  sheet: (dots, width, height, dpi, turned) => prints.sheet(dots, width, height, dpi, turned),
  jobDone: (pages) => prints.jobDone(pages),
  printing: (bytes, sheets) => prints.printing(bytes, sheets),
  notice(text) { notice(text); },
  // The screen as words, after the frame that changed it.
  reading(json, columns, rows) {
    screenText.show(json, columns, rows);
    screenText.place(state.placement, window.devicePixelRatio || 1);
    showDiskHint();
  },
  idle(keysTyped) { state.idleAfter = keysTyped; },
  canvasWidth() { return canvas.width; },
  canvasHeight() { return canvas.height; },
  // The program wrote its settings file: kept at once, beside any other tab's choices.
  settingsKept(text) {
    const kept = keptFile.keep(text);
    if (!kept.kept) return;
    state.settingsSaves++;
    state.keptSettings = kept.text;
    if (kept.replaced) notice('Your choices here replaced those another tab had saved.', true);
  },
  diskPrompt(waiting) {
    state.hostDiskPrompt = waiting;
    showDiskHint();
  },
  ended(status) {
    state.running = false;
    state.ended = status;
    screenText.clear();
    $('loading').hidden = true;
    if (onEnded) {
      const then = onEnded;
      onEnded = null;
      then(status);
      return;
    }
    showEnded(status);
  },
};

// In diskette mode: when the program waits at a disk prompt (a file not found on the diskette,
// as the host tells it, or a screen that asks for a diskette), the page says how to answer.
const hintText = 'Fore Mentor asks for a diskette: press Next diskette, then RETURN.';
function showDiskHint() {
  const words = state.reading ? JSON.stringify(state.reading.parts) : '';
  const asked = settings.diskettes && (state.hostDiskPrompt || /\b(disk|diskette)\b/i.test(words));
  if (asked === state.diskPrompt) return;
  state.diskPrompt = asked;
  $('diskette-button').classList.toggle('asked', asked);
  if (asked) notice(hintText, true);
  else if ($('notice').textContent === hintText) notice('');
}

function showEnded(status) {
  $('ended-text').textContent = status === 0
    ? 'You have left Fore Mentor. Your settings are kept.'
    : status === 4
      ? 'Fore Mentor ran out of memory and stopped. Your saved settings are as they were.'
      : `Fore Mentor stopped (status ${status}).`;
  $('ended').hidden = false;
  $('start-again').focus();
}

// Asks the program to leave in its own order, which saves its settings as the window's close
// does; `then` once it has. A program waiting for a key leaves at once, within this task.
function closeProgram(why, then) {
  if (!state.running) { then(state.ended); return; }
  state.closedBy = why;
  let done = false;
  const once = (status) => { if (!done) { done = true; then(status); } };
  onEnded = once;
  program.command(Command.close);
  endTurns();
  // A program that does not end (it cannot: it is stuck) is not waited for long.
  if (state.running) setTimeout(() => once(null), 3000);
}

// Another tab kept its settings: this tab's next start reads them; its own exit keeps them too.
keptFile.onOtherTab = () => {
  if (state.running) notice('Another tab saved its settings: they take effect when Fore Mentor starts again here.');
};

// ---- Leaving the page: the settings are saved first. Hiding is how a phone's browser leaves
// a page (it may discard it unseen later); on a desktop a hidden tab keeps running, and its
// browser freezes it (the freeze event) before it discards one.

window.addEventListener('pagehide', () => closeProgram('pagehide', () => {}));
document.addEventListener('freeze', () => closeProgram('hidden', () => {}));
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'hidden' && touchScreen) closeProgram('hidden', () => {});
  else if (document.visibilityState === 'visible') resumeAfterLeaving();
});
window.addEventListener('pageshow', (event) => { if (event.persisted) resumeAfterLeaving(); });
document.addEventListener('resume', resumeAfterLeaving);
// Back on a page that closed the program on leaving: a new run, as a new visit would start.
function resumeAfterLeaving() {
  if (state.running || state.failed || !['hidden', 'pagehide'].includes(state.closedBy)) return;
  state.closedBy = null;
  notice('Fore Mentor started again: it closed, keeping your settings, when the page was left.');
  startProgram();
}

// ---- Toolbar.

$('fullscreen-button').addEventListener('click', () => {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (document.documentElement.requestFullscreen) {
    document.documentElement.requestFullscreen().catch(() => notice('This browser allows no fullscreen here.'));
  }
  giveFocusBack();
});
$('screenshot-button').addEventListener('click', () => {
  program.command(Command.screenshot);
  giveFocusBack();
});
$('diskette-button').hidden = !settings.diskettes;
$('diskette-button').addEventListener('click', () => {
  program.command(Command.nextDisketteA);
  giveFocusBack();
});

function showKeybar(shown) {
  $('keybar').hidden = !shown;
  $('keybar-button').setAttribute('aria-pressed', String(shown));
}
showKeybar(touchScreen);
$('keybar-button').addEventListener('click', () => {
  showKeybar($('keybar').hidden);
  giveFocusBack();
});

// The reading view: on by itself on an upright phone, where the picture is small.
function showReadingView(shown) {
  $('page').classList.toggle('reading', shown);
  $('reading-button').setAttribute('aria-pressed', String(shown));
  screenText.showView(shown);
}
showReadingView(touchScreen && matchMedia('(max-width: 700px) and (orientation: portrait)').matches);
$('reading-button').addEventListener('click', () => {
  showReadingView($('reading-view').hidden);
  giveFocusBack();
});

$('start-again').addEventListener('click', () => startProgram());

wireAddedLessons(addedLessons, {
  fs: () => (state.running ? state.module.FS : null),
  roots: homeFolders,
  restart: () => closeProgram('added', () => startProgram()),
  focus: giveFocusBack,
});

// ---- Settings and help.

const form = $('settings').querySelector('form');
$('settings-button').addEventListener('click', () => {
  form.scale.value = settings.scale;
  form.adapter.value = String(settings.adapter);
  form.diskettes.checked = settings.diskettes;
  form.numlock.checked = settings.numlock;
  $('settings').showModal();
});
$('settings').addEventListener('close', () => {
  if ($('settings').returnValue !== 'apply') { giveFocusBack(); return; }
  savePageSettings({
    scale: form.scale.value, adapter: form.adapter.value,
    diskettes: form.diskettes.checked, numlock: form.numlock.checked,
  });
  // The program saves its own settings first; the address's own settings would win over the
  // chosen ones.
  closeProgram('apply', () => location.replace(location.pathname));
});
$('reset-settings').addEventListener('click', () => {
  keptFile.forget();
  location.reload();
});

function showKeyHelp(module) {
  let help;
  try { help = JSON.parse(module.UTF8ToString(module._fm_page_key_help())); } catch (e) { return; }
  const body = $('key-help').tBodies[0];
  body.textContent = '';
  const add = (heading, rows) => {
    const th = document.createElement('th');
    th.colSpan = 2;
    th.textContent = heading;
    body.insertRow().appendChild(th);
    for (const [keys, does] of rows) {
      const row = body.insertRow();
      row.insertCell().textContent = keys;
      row.insertCell().textContent = does;
    }
  };
  add('In Fore Mentor', help.program);
  add('On this page', help.page);
}

// ---- Loading, with a bar over every byte of the program and the library.

// The file as a response whose body counts the bytes as they come.
function fetchWithProgress(url, expected, progress) {
  return fetch(url).then((response) => {
    if (!response.ok) throw new Error(`${url}: the server answered ${response.status} ${response.statusText}`);
    if (!response.body || typeof TransformStream !== 'function') return response;
    let received = 0;
    const counted = response.body.pipeThrough(new TransformStream({
      transform(chunk, controller) {
        received += chunk.length;
        progress(Math.min(received, expected || received));
        controller.enqueue(chunk);
      },
    }));
    return new Response(counted, { headers: { 'Content-Type': response.headers.get('Content-Type') || '' } });
  }, (error) => {
    throw new Error(`${url} could not be fetched (${error.message}).` +
      (location.protocol === 'file:' ? ' Open the page from a web server: make web-serve.' : ''));
  });
}

// The program compiled while it downloads, where the browser can.
function compileProgram(response) {
  const typed = /application\/wasm/.test(response.headers.get('Content-Type') || '');
  if (typed && WebAssembly.compileStreaming) return WebAssembly.compileStreaming(response);
  return response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
}

function loadScript(url) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = url;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`${url} could not be loaded.`));
    document.head.appendChild(script);
  });
}

// The program's files, fetched once: a new run starts on them without the network.
let programFiles = null;
function loadProgramFiles() {
  const bar = $('loading-bar');
  // The build writes the files' sizes and version into the page; without them, they are asked for.
  let written = null;
  try { written = JSON.parse(document.querySelector('meta[name=fore-mentor-files]')?.content || 'null'); } catch (e) { /* asked for */ }
  return (written ? Promise.resolve(written) : fetch('fore-mentor-files.json', { cache: 'no-cache' })
    .then((r) => (r.ok ? r.json() : {}), () => ({})))
    .then((files) => {
      const version = files.version ? `?v=${files.version}` : '';
      const total = (files.wasm || 0) + (files.data || 0);
      const got = { wasm: 0, data: 0 };
      const progress = (which) => (n) => {
        got[which] = n;
        const sum = got.wasm + got.data;
        if (total) bar.value = sum / total;
        $('loading-text').textContent = `${(sum / 1048576).toFixed(1)} MB` +
          (total ? ` of ${(total / 1048576).toFixed(1)} MB` : '');
      };
      return Promise.all([
        fetchWithProgress('fore-mentor.wasm' + version, files.wasm, progress('wasm')).then(compileProgram),
        fetchWithProgress('fore-mentor.data' + version, files.data, progress('data')).then((r) => r.arrayBuffer()),
        loadScript('fore-mentor.js' + version),
      ]);
    })
    .then(([program, data]) => {
      if (typeof window.ForeMentor !== 'function') throw new Error('fore-mentor.js is not the program.');
      programFiles = { program, data };
      return programFiles;
    });
}

// The settings file kept from an earlier run, where the program finds it.
function putKeptSettings(module) {
  const fs = module.FS;
  fs.mkdir(keptFolder);
  const text = keptFile.forStart();
  if (text !== null) fs.writeFile(`${keptFolder}/printer.dat`, text);
}

function startProgram() {
  $('ended').hidden = true;
  $('failure').hidden = true;
  state.ended = null;
  state.closedBy = null;
  state.failed = false;
  state.idleAfter = -1;
  state.keysTyped = 0;
  (programFiles ? Promise.resolve(programFiles) : loadProgramFiles())
    .then((files) => addedLessons.load().then(() => files))
    .then(({ program, data }) => {
      resizeCanvas();
      state.runs++;
      return window.ForeMentor({
        arguments: commandLine(),
        // Every run on the program compiled once.
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(program, imports).then((instance) => receive(instance, program),
            (error) => fail(`Fore Mentor could not start: ${error.message}`));
          return {};
        },
        // A copy: the program's files may be written in place, and the next run starts afresh.
        getPreloadedPackage: () => data.slice(0),
        fmPage,
        preRun: [(module) => putKeptSettings(module)],
        onRuntimeInitialized() {
          // `this` is the module; the program starts right after this.
          state.module = this;
          addedLessons.putInto(this.FS, homeFolders());
          state.running = true;
          showKeyHelp(this);
        },
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
        onAbort: (what) => fail(`Fore Mentor stopped: ${what}`),
      });
    })
    .then(() => {
      giveFocusBack();
      if (state.runs === 1) offerOffline(state);
    })
    .catch((error) => fail(String(error.message || error)));
}

wireKeys(program, { blocked: () => $('settings').open, screen: canvas, stage });

if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
  fail('This browser cannot run WebAssembly, which Fore Mentor needs. ' +
       'A current Firefox, Chrome, Edge or Safari can.');
} else {
  startProgram();
}
