// Measures the site in Debian's Chromium (Playwright, as the browser tests drive it):
//   transfer size  every file of the site as web-serve sends it (its precompressed brotli
//                  files), beside gzip at level 6 (a server compressing on the fly); and the bytes
//                  a first visit takes over the network, the service worker's copies included
//   load           from navigation to the first main menu, idle, on loopback, each with an empty
//                  cache: the median of RUNS loads; then on an emulated slow phone network
//                  (1.6 Mbps down, 150 ms latency) with an empty cache and on a repeat visit
//   page turn      from a page-turn key on the page to the last drawing on the canvas for it
//                  (the page in full) and to the browser's next frame after that (on the
//                  screen), Right and Left between pages 2 and 3 of lesson 1
//   idle CPU       the share of one core all of the browser's processes take over 10 s while
//                  the program waits in the main menu, and the page's main thread alone
//
//   node bench/browser_bench.mjs [RUNS] [TURNS]
//
// FM_SITE and FM_BUILD say where the site and the native build are (default build-web/site and
// build); tests/browser must have its node_modules (tests/browser/run-browser-tests makes them).
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { chromium, findChromium, serve, site, timeout, waitForIdle } from '../tests/browser/support.mjs';

const runs = Number(process.argv[2] || 5);
const turns = Number(process.argv[3] || 20);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(1)} ms`;

function transferSize() {
  let raw = 0, gzip = 0, sent = 0;
  const rows = [];
  for (const name of readdirSync(site).sort()) {
    const file = join(site, name);
    if (!statSync(file).isFile() || /\.(br|gz)$/.test(name)) continue;
    const bytes = readFileSync(file);
    const g = gzipSync(bytes, { level: 6 }).length;
    // What web-serve sends a browser that takes brotli: the .br beside the file, if there is one.
    const b = existsSync(`${file}.br`) ? statSync(`${file}.br`).size : bytes.length;
    raw += bytes.length; gzip += g; sent += b;
    rows.push(`  ${name.padEnd(26)} ${String(bytes.length).padStart(9)} ${String(g).padStart(9)} ${String(b).padStart(9)}`);
  }
  console.log('transfer size (bytes)            raw      gzip web-serve');
  for (const r of rows) console.log(r);
  console.log(`  ${'all'.padEnd(26)} ${String(raw).padStart(9)} ${String(gzip).padStart(9)} ${String(sent).padStart(9)}`);
  console.log(`  web-serve sends ${(sent / 1e6).toFixed(3)} MB (goal at most 0.40 MB); gzip on the fly ${(gzip / 1e6).toFixed(3)} MB`);
}

// A load to the first main menu in `context`, in milliseconds from navigation, and the bytes
// that came over the network meanwhile and until the service worker kept its copies.
async function loadToMenu(context, { network = null, reload = null } = {}) {
  const page = reload || await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  if (network) await cdp.send('Network.emulateNetworkConditions', { offline: false, ...network });
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  if (reload) await page.reload();
  else await page.goto(webUrl);
  await page.waitForFunction(() => window.foreMentor && window.foreMentor.firstMenu, null, { timeout: 120000 });
  const t = await page.evaluate(() => ({ menu: window.foreMentor.firstMenu, frame: window.foreMentor.firstFrame }));
  await page.waitForFunction(() => window.foreMentor.offlineReady, null, { timeout: 120000 }).catch(() => {});
  await page.waitForTimeout(200);
  return { ...t, bytes, page, cdp };
}
let webUrl = '';

// Notes the time of the first main menu: the program idle with no key typed yet.
function watchFirstMenu() {
  window.addEventListener('DOMContentLoaded', () => {
    const watch = setInterval(() => {
      const s = window.foreMentor;
      if (s && s.idleAfter === 0 && s.frames > 0) { s.firstMenu = performance.now(); clearInterval(watch); }
    }, 1);
  });
}

// A slow phone network: 1.6 Mbps down, 750 kbps up, 150 ms round trip.
const slowNetwork = { latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };

// CPU seconds of a process and all its descendants, from /proc.
function treeCpuSeconds(root) {
  const parent = new Map(), cpu = new Map();
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(pid), Number(fields[1]));
      cpu.set(Number(pid), (Number(fields[11]) + Number(fields[12])) / 100);  // utime, stime in ticks
    } catch { /* gone */ }
  }
  let total = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = pid; p; p = parent.get(p)) {
      if (p === root) { total += seconds; break; }
    }
  }
  return total;
}

async function main() {
  transferSize();
  const isRoot = process.getuid?.() === 0;
  const server = await chromium.launchServer({
    executablePath: findChromium(), chromiumSandbox: !isRoot,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const browser = await chromium.connect(server.wsEndpoint());
  const web = await serve();
  webUrl = web.url;
  try {
    // Load to the first menu, each time in a new context (an empty cache).
    const loads = [], firstFrames = [];
    for (let i = 0; i < runs; i++) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 1000 } });
      const page = await context.newPage();
      await context.addInitScript(watchFirstMenu);
      await page.goto(web.url);
      await page.waitForFunction(() => window.foreMentor && window.foreMentor.firstMenu, null, { timeout });
      const t = await page.evaluate(() => ({ menu: window.foreMentor.firstMenu, frame: window.foreMentor.firstFrame }));
      loads.push(t.menu);
      firstFrames.push(t.frame);
      await context.close();
    }
    console.log(`load to the first menu (${runs} loads, empty cache, loopback): median ${ms(median(loads))}` +
      ` (first frame ${ms(median(firstFrames))}); all: ${loads.map((x) => x.toFixed(0)).join(' ')} ms; goal under 1000 ms`);

    // On a slow network: a first visit (empty cache), then a repeat visit in the same browser.
    {
      const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
      await context.addInitScript(watchFirstMenu);
      const cold = await loadToMenu(context, { network: slowNetwork });
      const warm = await loadToMenu(context, { network: slowNetwork, reload: cold.page });
      console.log(`load to the first menu on 1.6 Mbps / 150 ms: empty cache ${ms(cold.menu)} ` +
        `(${(cold.bytes / 1e6).toFixed(3)} MB over the network, the service worker's copies included; goal at most 2500 ms), ` +
        `repeat visit ${ms(warm.menu)} (${(warm.bytes / 1e3).toFixed(1)} KB)`);
      await context.close();
    }

    // Page turns.
    const context = await browser.newContext({ viewport: { width: 1280, height: 1000 } });
    const page = await context.newPage();
    await page.goto(web.url);
    await waitForIdle(page);
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter', 'Enter', 'Enter', 'ArrowRight']) {
      await page.keyboard.press(key);
      await waitForIdle(page);
    }
    const drawn = [], shown = [];
    for (let i = 0; i < turns; i++) {
      await page.keyboard.press(i % 2 ? 'ArrowLeft' : 'ArrowRight');
      await waitForIdle(page);
      await page.waitForFunction(() => window.foreMentor.lastShownTime >= window.foreMentor.lastDrawTime, null, { timeout });
      const t = await page.evaluate(() => {
        const s = window.foreMentor;
        return { drawn: s.lastDrawTime - s.lastKeyTime, shown: s.lastShownTime - s.lastKeyTime };
      });
      drawn.push(t.drawn);
      shown.push(t.shown);
    }
    console.log(`page turn (${turns} turns, 1280 x 1000): key to last frame drawn median ${ms(median(drawn))}, ` +
      `max ${ms(Math.max(...drawn))}; to the frame on the screen median ${ms(median(shown))}, max ${ms(Math.max(...shown))}`);

    // Idle: back in the main menu.
    for (const key of ['Escape', 'Escape', 'Escape']) {
      await page.keyboard.press(key);
      await waitForIdle(page);
    }
    await page.waitForTimeout(1000);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const pid = server.process().pid;
    const cpu0 = treeCpuSeconds(pid), task0 = await task(), start = Date.now();
    await page.waitForTimeout(10000);
    const seconds = (Date.now() - start) / 1000;
    const cpu = (treeCpuSeconds(pid) - cpu0) / seconds, main = ((await task()) - task0) / seconds;
    console.log(`idle CPU in the main menu over ${seconds.toFixed(0)} s, the text layer on: all browser processes ` +
      `${(cpu * 100).toFixed(2)} % of a core, the page's main thread ${(main * 100).toFixed(3)} %; goal under 1 %`);
    // And with the reading view shown too.
    await page.click('#reading-button');
    await page.waitForTimeout(1000);
    const cpu1 = treeCpuSeconds(pid), task1 = await task(), start1 = Date.now();
    await page.waitForTimeout(10000);
    const seconds1 = (Date.now() - start1) / 1000;
    console.log(`idle CPU with the reading view shown over ${seconds1.toFixed(0)} s: all browser processes ` +
      `${((treeCpuSeconds(pid) - cpu1) / seconds1 * 100).toFixed(2)} % of a core, the page's main thread ` +
      `${(((await task()) - task1) / seconds1 * 100).toFixed(3)} %`);
    await context.close();
  } finally {
    await browser.close();
    await server.close();
    web.stop();
  }
}

main().catch((error) => {
  console.error(`browser_bench: ${error.stack || error}`);
  process.exit(1);
});
