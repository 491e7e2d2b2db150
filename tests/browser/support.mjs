// What the browser tests share: the site served on a free port, Debian's Chromium driven by
// Playwright, the headless runner's shots of the same keys, and pixel comparisons.
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, delimiter } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

export { chromium };
import { PNG } from 'pngjs';

const here = dirname(fileURLToPath(import.meta.url));
export const repository = join(here, '..', '..');
export const site = process.env.FM_SITE || join(repository, 'build-web', 'site');
export const build = process.env.FM_BUILD || join(repository, 'build');
export const foreMentor = join(build, 'src', 'app', 'fore-mentor');
export const library = join(build, 'home');
export const diskettes = join(build, 'diskettes');
export const shotcheck = join(build, 'tests', 'window', 'window_shotcheck');
// Generous for a loaded 2-core machine.
export const timeout = Number(process.env.FM_BROWSER_TIMEOUT || 30000);

// ---- Scratch folders, removed when the process ends.

const scratch = [];
process.on('exit', () => {
  if (process.env.FM_KEEP_SCRATCH) return;
  for (const dir of scratch) rmSync(dir, { recursive: true, force: true });
});
export function scratchDir(name) {
  const dir = mkdtempSync(join(tmpdir(), `fm-browser-${name}-`));
  scratch.push(dir);
  return dir;
}

// ---- Chromium.

export function findChromium() {
  if (process.env.FM_CHROMIUM) return existsSync(process.env.FM_CHROMIUM) ? process.env.FM_CHROMIUM : null;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(dir, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  return null;
}

// Chromium as this machine allows it: without its sandbox only when running as root, where it
// will not start with one; no background connections (the network is closed).
function launchOptions() {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no chromium on PATH');
  const isRoot = process.getuid?.() === 0;
  return {
    executablePath,
    chromiumSandbox: !isRoot,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  };
}
export async function launchBrowser() {
  return chromium.launch(launchOptions());
}
// A browser that keeps its profile in `dir`, as a person's browser does from one start to the
// next.
export async function launchWithProfile(dir, contextOptions = {}) {
  return chromium.launchPersistentContext(dir, { ...launchOptions(), ...contextOptions });
}

// One browser and one server for the tests of a describe block: `shared.browser` and
// `shared.server` in its tests.
export function sharedBrowser() {
  const shared = {};
  before(async () => {
    shared.browser = await launchBrowser();
    shared.server = await serve();
  });
  after(async () => {
    await shared.browser?.close();
    shared.server?.stop();
  });
  return shared;
}

// ---- The site on a port of its own.

// `plain`: as a server that sends no compressed files and no caching headers.
export async function serve(root = site, under = '/', { plain = false } = {}) {
  const child = spawn(process.execPath,
    [join(repository, 'src', 'host', 'browser', 'serve.mjs'), root, '--port', '0', '--under', under, '--stdin-ends',
      ...(plain ? ['--plain'] : [])],
    { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout });
  const url = await new Promise((resolve, reject) => {
    lines.once('line', resolve);
    child.once('exit', (code) => reject(new Error(`the server ended with ${code}`)));
  });
  return { url, stop: () => { child.stdin.end(); child.kill(); } };
}

// ---- The page.

export async function openPage(browser, server, { query = '', viewport = { width: 1320, height: 900 },
  deviceScaleFactor = 1, hasTouch = false, isMobile = false, context = null } = {}) {
  const ctx = context || await browser.newContext({ viewport, deviceScaleFactor, hasTouch, isMobile });
  const page = await ctx.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.problems = problems;
  await page.goto(server.url + (query ? `?${query}` : ''));
  await waitForIdle(page);
  return page;
}

// Waits until the program is idle with every key the page typed read (as the headless runner
// waits before a script's next line).
export async function waitForIdle(page) {
  await page.waitForFunction(() => {
    const s = window.foreMentor;
    if (s.failed) return true;
    return s.running && s.frames > 0 && s.idleAfter === s.keysTyped;
  }, null, { timeout });
  const failed = await page.evaluate(() => window.foreMentor.failed && document.getElementById('failure-text').textContent);
  if (failed) throw new Error(`the page failed: ${failed}`);
}

// The keys of a headless script line, as the page's keyboard types them.
const keyNames = {
  RETURN: 'Enter', ESC: 'Escape', BACKSPACE: 'Backspace', TAB: 'Tab', UP: 'ArrowUp', DOWN: 'ArrowDown',
  LEFT: 'ArrowLeft', RIGHT: 'ArrowRight', HOME: 'Home', END: 'End', PGUP: 'PageUp', PGDN: 'PageDown',
  INS: 'Insert', DEL: 'Delete',
};
for (let n = 1; n <= 10; n++) keyNames[`F${n}`] = `F${n}`;
for (let n = 0; n <= 9; n++) keyNames[`KP${n}`] = `Numpad${n}`;

// Types one script line into the page and waits for the program to have dealt with it.
export async function typeLine(page, line) {
  const text = line.match(/^TEXT "(.*)"$/);
  if (text) {
    await page.keyboard.type(text[1]);
  } else if (keyNames[line]) {
    await page.keyboard.press(keyNames[line]);
  } else {
    throw new Error(`no page key for the script line ${line}`);
  }
  await waitForIdle(page);
}

// ---- The headless runner: the same keys, and its shots.

// Runs a script (lines of keys and SHOT name) on a fresh copy of the lesson library; the folder
// of the run, holding shots/ and home/.
export function headlessRun(name, lines, { args = [], home = null } = {}) {
  const dir = scratchDir(`headless-${name}`);
  const runHome = home || join(dir, 'home');
  if (!home) cpSync(library, runHome, { recursive: true });
  writeFileSync(join(dir, 'script.txt'), lines.join('\n') + '\n');
  const data = args.includes('--floppy') ? [] : ['--data', runHome];
  const run = spawnSync(foreMentor, ['--ui', 'headless', ...data, ...args, '--script', join(dir, 'script.txt'),
    '--out', join(dir, 'shots')], { encoding: 'utf8', timeout: 120000 });
  if (run.status !== 0 && run.status !== 3) {
    throw new Error(`the headless run ended with ${run.status}: ${run.stderr}`);
  }
  return { dir, home: runHome, shots: join(dir, 'shots') };
}

export function readPng(file) {
  return PNG.sync.read(readFileSync(file));
}

// ---- The canvas.

// The canvas's pixels, RGBA, and where the host placed the picture on it.
export async function canvasPixels(page) {
  const got = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 32768) text += String.fromCharCode.apply(null, data.subarray(i, i + 32768));
    return { width: canvas.width, height: canvas.height, data: btoa(text), placement: window.foreMentor.placement };
  });
  return { width: got.width, height: got.height, data: Buffer.from(got.data, 'base64'), placement: got.placement };
}

// Where the canvas differs from the PNG repeated `across` x `down` times at the placement, and
// whether the rest of the canvas is black; null when it is exactly that.
export function wholeScaleDifference(canvas, png) {
  const p = canvas.placement;
  if (p.width % png.width || p.height % png.height) {
    return `the picture is ${p.width} x ${p.height}, no whole multiple of ${png.width} x ${png.height}`;
  }
  const across = p.width / png.width, down = p.height / png.height;
  let differ = 0, first = null;
  for (let y = 0; y < canvas.height; y++) {
    for (let x = 0; x < canvas.width; x++) {
      const at = (y * canvas.width + x) * 4;
      const inside = x >= p.x && y >= p.y && x < p.x + p.width && y < p.y + p.height;
      let want = [0, 0, 0];
      if (inside) {
        const from = (Math.floor((y - p.y) / down) * png.width + Math.floor((x - p.x) / across)) * 4;
        want = [png.data[from], png.data[from + 1], png.data[from + 2]];
      }
      const got = [canvas.data[at], canvas.data[at + 1], canvas.data[at + 2]];
      if (got[0] !== want[0] || got[1] !== want[1] || got[2] !== want[2] || canvas.data[at + 3] !== 255) {
        if (!first) first = `(${x}, ${y}) is ${got} where ${want} should be`;
        differ++;
      }
    }
  }
  return differ ? `${differ} pixels differ, first ${first} (picture ${across} x ${down} at ${p.x}, ${p.y})` : null;
}

// The canvas as a binary PPM, for window_shotcheck.
export function writePpm(canvas, file) {
  const header = Buffer.from(`P6\n${canvas.width} ${canvas.height}\n255\n`);
  const body = Buffer.alloc(canvas.width * canvas.height * 3);
  for (let i = 0, j = 0; j < body.length; i += 4, j += 3) {
    body[j] = canvas.data[i];
    body[j + 1] = canvas.data[i + 1];
    body[j + 2] = canvas.data[i + 2];
  }
  writeFileSync(file, Buffer.concat([header, body]));
}

// Checks the canvas against a headless shot placed and scaled as the window does in `mode`,
// with the window's own checker; null when equal, else what it said.
export function shotcheckDifference(canvas, pngFile, mode, dir) {
  const capture = join(dir, 'capture.ppm');
  writePpm(canvas, capture);
  try {
    execFileSync(shotcheck, [capture, pngFile, mode], { encoding: 'utf8' });
    return null;
  } catch (error) {
    return (error.stdout || '') + (error.stderr || '') || String(error);
  }
}

// Waits until the canvas shows `pngFile` at a whole scale; throws with the difference if it
// never does.
export async function expectShows(page, pngFile, label) {
  const png = readPng(pngFile);
  const end = Date.now() + timeout;
  let difference;
  for (;;) {
    const canvas = await canvasPixels(page);
    difference = wholeScaleDifference(canvas, png);
    if (!difference || Date.now() > end) break;
    await page.waitForTimeout(100);
  }
  if (difference) {
    const dir = scratchDir('mismatch');
    await page.screenshot({ path: join(dir, `${label}.png`) });
    throw new Error(`the page does not show ${label}: ${difference} (page screenshot in ${dir})`);
  }
}

// Blob URLs of the page, fetched inside it.
export async function blobBytes(page, url) {
  const text = await page.evaluate(async (u) => {
    const bytes = new Uint8Array(await (await fetch(u)).arrayBuffer());
    let s = '';
    for (let i = 0; i < bytes.length; i += 32768) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
    return btoa(s);
  }, url);
  return Buffer.from(text, 'base64');
}

export function ensureDir(dir) { mkdirSync(dir, { recursive: true }); return dir; }
