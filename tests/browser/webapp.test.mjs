// The page as a web app: the browser's focus moves past the screen with Tab, the settings the
// program saves survive the tab being closed, a reload and Settings -> Apply, and two tabs keep
// each other's choices; installable (manifest, icons), offline after one visit, from a
// subfolder of a plain server too; web-serve sends compressed, cacheable files.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import {
  expectShows, headlessRun, launchWithProfile, openPage, scratchDir, serve, sharedBrowser, site, timeout,
  typeLine, waitForIdle,
} from './support.mjs';

// Toshiba in the printer menu; EGA Monochrome in the video menu; Exit Fore Mentor.
const printerChoice = ['F10', 'LEFT', 'DOWN', 'DOWN', 'DOWN', 'DOWN', 'DOWN', 'DOWN', 'DOWN', 'DOWN', 'RETURN'];
const videoChoice = ['F3', 'DOWN', 'DOWN', 'DOWN', 'DOWN', 'DOWN', 'DOWN', 'RETURN'];
const exit = ['UP', 'RETURN'];

const focused = (page) => page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName);
const keptFile = (page) => page.evaluate(() => localStorage.getItem('fore-mentor-settings-file'));

describe('focus', () => {
  const shared = sharedBrowser();

  test('Tab leaves the screen and comes back, with a ring; buttons give the focus back', async () => {
    const page = await openPage(shared.browser, shared.server);
    assert.equal(await focused(page), 'screen');
    const typed = await page.evaluate(() => window.foreMentor.keysTyped);
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(page), 'fullscreen-button', 'Shift+Tab goes to the toolbar');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'screen', 'Tab comes back to the screen');
    assert.equal(await page.evaluate(() => window.foreMentor.keysTyped), typed, 'the program got no Tab');
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('screen')).outlineStyle), 'solid',
      'the screen shows that it has the focus');

    // After a button has acted, RETURN goes to the program, not to the button again.
    await page.click('#keybar-button');
    assert.equal(await page.locator('#keybar').isVisible(), true);
    assert.equal(await focused(page), 'screen');
    for (let i = 0; i < 4; i++) await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(page), 'keybar-button');
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('#keybar').isVisible(), false, 'RETURN on the focused button pressed it');
    assert.equal(await focused(page), 'screen');
    await typeLine(page, 'RETURN');
    assert.equal(await page.locator('#keybar').isVisible(), false, 'the next RETURN went to the program');
    assert.equal(await page.evaluate(() => window.foreMentor.keysTyped), typed + 1);
    await page.context().close();
  });
});

describe('settings kept on leaving', () => {
  test('a printer choice survives closing the tab, a reload and Apply; two tabs keep each other\'s', async () => {
    const printer = headlessRun('printer', [...printerChoice, ...exit]);
    const both = headlessRun('both', [...printerChoice, ...videoChoice, ...exit]);
    const again = headlessRun('printer-again', ['SHOT start', 'F10', 'SHOT printer'], { home: printer.home });
    const wantPrinter = readFileSync(join(printer.home, 'printer.dat'), 'utf8');
    const wantBoth = readFileSync(join(both.home, 'printer.dat'), 'utf8');

    const server = await serve();
    const context = await launchWithProfile(scratchDir('profile'), { viewport: { width: 1320, height: 900 } });
    const open = () => openPage(null, server, { query: 'scale=integer', context });
    try {
      // Closing the tab in the printer menu's choice: nobody left Fore Mentor, yet it is kept.
      let page = await open();
      for (const line of printerChoice) await typeLine(page, line);
      await page.close({ runBeforeUnload: true });
      page = await open();
      assert.equal(await keptFile(page), wantPrinter, 'closing the tab kept the choice');
      await expectShows(page, join(again.shots, 'start.png'), 'the start after closing the tab');
      await typeLine(page, 'F10');
      await expectShows(page, join(again.shots, 'printer.png'), 'the printer menu on the kept choice');

      // A reload, and Settings -> Apply, each on a fresh choice.
      await page.evaluate(() => localStorage.removeItem('fore-mentor-settings-file'));
      await page.close({ runBeforeUnload: true });
      page = await open();
      for (const line of printerChoice) await typeLine(page, line);
      await page.reload();
      await waitForIdle(page);
      assert.equal(await keptFile(page), wantPrinter, 'a reload kept the choice');
      await page.evaluate(() => localStorage.removeItem('fore-mentor-settings-file'));
      await page.reload();
      await waitForIdle(page);
      for (const line of printerChoice) await typeLine(page, line);
      await page.click('#settings-button');
      await page.click('#settings-apply');
      await page.waitForEvent('load');
      await waitForIdle(page);
      assert.equal(await keptFile(page), wantPrinter, 'Apply kept the choice');

      // Two tabs from the same start: one chooses the printer and is closed, the other the
      // video and leaves by its menu. The second keeps the first's printer choice.
      await page.evaluate(() => localStorage.removeItem('fore-mentor-settings-file'));
      await page.reload();
      await waitForIdle(page);
      const second = await open();
      for (const line of printerChoice) await typeLine(page, line);
      await page.close({ runBeforeUnload: true });
      for (const line of videoChoice) await typeLine(second, line);
      await second.keyboard.press('ArrowUp');
      await waitForIdle(second);
      await second.keyboard.press('Enter');
      await second.waitForFunction(() => window.foreMentor.ended === 0, null, { timeout });
      assert.equal(await keptFile(second), wantBoth, 'both tabs\' choices are kept');

      // Both choose a printer: the later one wins, and says so.
      await second.click('#start-again');
      await waitForIdle(second);
      const third = await open();
      for (const line of printerChoice) await typeLine(second, line);
      await second.close({ runBeforeUnload: true });
      for (const line of [...printerChoice.slice(0, -2), 'RETURN', 'UP']) await typeLine(third, line);
      await third.keyboard.press('Enter');
      await third.waitForFunction(() => window.foreMentor.ended === 0, null, { timeout });
      assert.match(await third.textContent('#notice'), /replaced those another tab had saved/);
      assert.notEqual((await keptFile(third)).split('\n')[0], wantPrinter.split('\n')[0], 'the later choice is kept');
    } finally {
      await context.close();
      server.stop();
    }
  });
});

// ---- The site as web-serve sends it.

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    request(url, { headers }, (response) => {
      const parts = [];
      response.on('data', (d) => parts.push(d));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(parts) }));
    }).on('error', reject).end();
  });
}

describe('web-serve', () => {
  test('sends the compressed files with their encoding, validators and caching', async () => {
    const server = await serve();
    try {
      const files = JSON.parse(readFileSync(join(site, 'fore-mentor-files.json'), 'utf8'));
      const raw = readFileSync(join(site, 'fore-mentor.wasm'));
      const versioned = `${server.url}fore-mentor.wasm?v=${files.version}`;

      const br = await get(versioned, { 'Accept-Encoding': 'gzip, deflate, br' });
      assert.equal(br.status, 200);
      assert.equal(br.headers['content-encoding'], 'br');
      assert.equal(br.headers['content-type'], 'application/wasm');
      assert.match(br.headers.vary, /Accept-Encoding/);
      assert.match(br.headers['cache-control'], /max-age=31536000/);
      assert.ok(br.headers.etag && br.headers['last-modified']);
      assert.ok(br.body.length < raw.length / 3, `${br.body.length} bytes for ${raw.length}`);
      assert.ok(brotliDecompressSync(br.body).equals(raw));

      const gz = await get(versioned, { 'Accept-Encoding': 'gzip' });
      assert.equal(gz.headers['content-encoding'], 'gzip');
      assert.ok(gunzipSync(gz.body).equals(raw));
      assert.notEqual(gz.headers.etag, br.headers.etag, 'each encoding its own validator');

      const plain = await get(versioned, { 'Accept-Encoding': 'br;q=0, identity' });
      assert.equal(plain.headers['content-encoding'], undefined);
      assert.ok(plain.body.equals(raw));

      // The page itself is checked again on each use, and a repeat costs no body.
      const page = await get(server.url, { 'Accept-Encoding': 'br' });
      assert.equal(page.headers['cache-control'], 'no-cache');
      assert.equal(page.headers['content-encoding'], 'br');
      const repeat = await get(server.url, { 'Accept-Encoding': 'br', 'If-None-Match': page.headers.etag });
      assert.equal(repeat.status, 304);
      assert.equal(repeat.body.length, 0);
      const since = await get(server.url, { 'Accept-Encoding': 'br', 'If-Modified-Since': page.headers['last-modified'] });
      assert.equal(since.status, 304);
    } finally {
      server.stop();
    }
  });
});

describe('installable and offline', () => {
  const shared = sharedBrowser();

  test('the manifest names the app, its start, scope and icons; the page loads nothing missing', async () => {
    const context = await shared.browser.newContext();
    const page = await context.newPage();
    const missing = [];
    page.on('response', (r) => { if (r.status() >= 400) missing.push(`${r.status()} ${r.url()}`); });
    await page.goto(shared.server.url);
    await waitForIdle(page);
    const href = await page.evaluate(() => document.querySelector('link[rel=manifest]').href);
    const manifest = JSON.parse((await get(href)).body.toString());
    assert.equal(manifest.name, 'Fore Mentor');
    assert.equal(manifest.short_name, 'Fore Mentor');
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.start_url, './');
    assert.equal(manifest.scope, './');
    assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/i);
    assert.match(manifest.background_color, /^#[0-9a-f]{6}$/i);
    for (const size of [192, 512]) {
      const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}`);
      assert.ok(icon, `an icon of ${size} pixels`);
      const png = (await get(new URL(icon.src, href).href)).body;
      assert.equal(png.readUInt32BE(16), size);
      assert.equal(png.readUInt32BE(20), size);
    }
    const favicon = await get(`${shared.server.url}favicon.ico`);
    assert.equal(favicon.status, 200);
    assert.equal(favicon.body.readUInt16LE(2), 1, 'an ICO file');
    assert.deepEqual(missing, [], 'nothing the page asked for was missing');
    await context.close();
  });

  // Offline after one visit, from the server's root as web-serve sends it, and from a subfolder
  // of a server that knows nothing of compression or caching.
  for (const [label, under, plain] of [['web-serve', '/', false], ['a plain server\'s subfolder', '/golf/tutor/', true]]) {
    test(`starts without a network after one visit (${label})`, async () => {
      const server = await serve(site, under, { plain });
      const context = await shared.browser.newContext({ viewport: { width: 1000, height: 700 } });
      try {
        const page = await openPage(null, server, { context });
        await page.waitForFunction(() => window.foreMentor.offlineReady, null, { timeout });
        await context.setOffline(true);
        await page.reload();
        await waitForIdle(page);
        await typeLine(page, 'DOWN');
        // Left and started again without the network.
        await typeLine(page, 'ESC');
        await page.keyboard.type('y');
        await page.waitForSelector('#ended:not([hidden])', { timeout });
        await page.click('#start-again');
        await waitForIdle(page);
        assert.equal(await page.evaluate(() => window.foreMentor.runs), 2);
        assert.deepEqual(page.problems, []);
      } finally {
        await context.close();
        server.stop();
      }
    });
  }

  test('takes a new version when one is served', async () => {
    const copy = scratchDir('site-versions');
    cpSync(site, copy, { recursive: true });
    const server = await serve(copy);
    const context = await shared.browser.newContext();
    try {
      const page = await openPage(null, server, { context });
      await page.waitForFunction(() => window.foreMentor.offlineReady, null, { timeout });
      const version = async () => page.evaluate(() => fetch('fore-mentor-files.json').then((r) => r.json()).then((f) => f.version));
      const loaded = async () => page.evaluate(() => performance.getEntriesByType('resource')
        .map((e) => e.name).find((n) => n.includes('fore-mentor.wasm?v=')));
      const first = await version();
      // A new build: another version in the worker and the list of files (the program's files
      // the same bytes under the new version's addresses).
      for (const name of ['fore-mentor-sw.js', 'fore-mentor-files.json', 'index.html']) {
        writeFileSync(join(copy, name), readFileSync(join(copy, name), 'utf8').replaceAll(first, 'a1b2c3d4e5f6'));
        rmSync(join(copy, `${name}.br`), { force: true });
        rmSync(join(copy, `${name}.gz`), { force: true });
      }
      await page.reload();
      await page.waitForFunction(() => window.foreMentor.newVersion, null, { timeout });
      await page.reload();
      await waitForIdle(page);
      assert.equal(await version(), 'a1b2c3d4e5f6', 'the next start is the new version');
      assert.match(await loaded(), /fore-mentor\.wasm\?v=a1b2c3d4e5f6$/, 'its program too');
    } finally {
      await context.close();
      server.stop();
    }
  });
});
