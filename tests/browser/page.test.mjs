// The page around the program: the browser's own meaning of the program's keys kept from it,
// the screenshot button, the diskette set with its next-diskette button, clear messages when
// the program cannot run, and an idle program that costs the page nothing.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { PNG } from 'pngjs';
import {
  blobBytes, diskettes, expectShows, headlessRun, openPage, readPng, scratchDir,
  serve, sharedBrowser, shotcheckDifference, site, timeout, typeLine, waitForIdle,
} from './support.mjs';

describe('the page', () => {
  const shared = sharedBrowser();

  test("keeps the browser's meaning of the program's keys from them, not of the others", async () => {
    const page = await openPage(shared.browser, shared.server);
    const prevented = await page.evaluate(() => {
      const press = (init) => {
        const e = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
        document.getElementById('screen').dispatchEvent(e);
        return e.defaultPrevented;
      };
      return {
        F1: press({ code: 'F1', key: 'F1' }), F5: press({ code: 'F5', key: 'F5' }),
        F10: press({ code: 'F10', key: 'F10' }), Backspace: press({ code: 'Backspace', key: 'Backspace' }),
        ArrowDown: press({ code: 'ArrowDown', key: 'ArrowDown' }), Space: press({ code: 'Space', key: ' ' }),
        PageDown: press({ code: 'PageDown', key: 'PageDown' }),
        ctrlR: press({ code: 'KeyR', key: 'r', ctrlKey: true }), F12: press({ code: 'F12', key: 'F12' }),
        metaC: press({ code: 'KeyC', key: 'c', metaKey: true }),
      };
    });
    assert.deepEqual(prevented, { F1: true, F5: true, F10: true, Backspace: true, ArrowDown: true, Space: true,
      PageDown: true, ctrlR: false, F12: false, metaC: false });
    await page.context().close();
  });

  test('idles: no frames and under 1 % of a core while the program waits in a menu', async () => {
    const page = await openPage(shared.browser, shared.server);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const taskSeconds = async () => (await cdp.send('Performance.getMetrics')).metrics
      .find((m) => m.name === 'TaskDuration').value;
    const frames = await page.evaluate(() => window.foreMentor.frames);
    const start = await taskSeconds();
    const began = Date.now();
    await page.waitForTimeout(4000);
    const busy = (await taskSeconds()) - start;
    const share = busy / ((Date.now() - began) / 1000);
    assert.equal(await page.evaluate(() => window.foreMentor.frames), frames, 'nothing is drawn while nothing changes');
    assert.ok(share < 0.01, `the page's main thread was busy ${(share * 100).toFixed(2)} % of the time`);
    await page.context().close();
  });

  test('offers the screen as a PNG download, 4:3 as the window saves it', async () => {
    const run = headlessRun('screenshot', ['DOWN', 'SHOT menu']);
    const page = await openPage(shared.browser, shared.server);
    await typeLine(page, 'DOWN');
    const download = page.waitForEvent('download');
    await page.click('#screenshot-button');
    assert.match((await download).suggestedFilename(), /^fore-mentor-screenshot-001\.png$/);
    const url = await page.evaluate(() => window.foreMentor.screenshots[0].url);
    const shot = PNG.sync.read(await blobBytes(page, url));
    // The 640 x 400 text screen at twice its width, 4:3: what the window's scaler makes of the
    // headless shot.
    assert.equal(`${shot.width} x ${shot.height}`, '1280 x 960');
    const picture = { width: shot.width, height: shot.height, data: shot.data,
      placement: { x: 0, y: 0, width: shot.width, height: shot.height } };
    const difference = shotcheckDifference(picture, join(run.shots, 'menu.png'), 'aspect', scratchDir('screenshot'));
    assert.equal(difference, null, 'the screenshot is the headless shot as the window shows it');
    await page.context().close();
  });

  test('runs from the diskettes, the next diskette at a button', async () => {
    const disks = scratchDir('disks');
    cpSync(diskettes, disks, { recursive: true });
    const run = headlessRun('diskettes', ['RETURN', 'SHOT no-intro', 'RETURN', 'SHOT menu', 'DOWN', 'DOWN', 'DOWN',
      'RETURN', 'RETURN', 'RETURN', 'SHOT lesson', 'F2', 'SHOT prompt', 'SWAP A', 'RETURN', 'SHOT illustration'],
    { args: ['--floppy', `A=${join(disks, 'lesson')},${join(disks, 'illus')}`] });
    const page = await openPage(shared.browser, shared.server, { query: 'scale=integer&diskettes=1', viewport: { width: 1320, height: 1060 } });
    assert.equal(await page.locator('#diskette-button').isVisible(), true);
    const hinted = async () => page.evaluate(() => ({ asked: window.foreMentor.diskPrompt,
      notice: document.getElementById('notice').textContent, button: document.getElementById('diskette-button').className }));
    for (const line of ['RETURN', 'SHOT no-intro', 'RETURN', 'SHOT menu', 'DOWN', 'DOWN', 'DOWN', 'RETURN', 'RETURN',
      'RETURN', 'SHOT lesson', 'F2', 'SHOT prompt']) {
      if (line.startsWith('SHOT ')) await expectShows(page, join(run.shots, `${line.slice(5)}.png`), line);
      else await typeLine(page, line);
      // A file not found on the diskette: the page says how the prompt is answered, until it is.
      if (line === 'SHOT no-intro') {
        assert.deepEqual(await hinted(), { asked: true, button: 'asked',
          notice: 'Fore Mentor asks for a diskette: press Next diskette, then RETURN.' });
      }
      if (line === 'SHOT menu') assert.deepEqual(await hinted(), { asked: false, button: '', notice: '' });
    }
    await page.click('#diskette-button');
    await page.waitForFunction(() => /diskette 2 of 2/.test(document.getElementById('notice').textContent), null, { timeout });
    await typeLine(page, 'RETURN');
    await expectShows(page, join(run.shots, 'illustration.png'), 'the illustration from the second diskette');
    await page.context().close();
  });

  test('says so when the browser has no WebAssembly', async () => {
    const context = await shared.browser.newContext();
    await context.addInitScript(() => { delete window.WebAssembly; });
    const page = await context.newPage();
    await page.goto(shared.server.url);
    await page.waitForSelector('#failure:not([hidden])', { timeout });
    assert.match(await page.textContent('#failure-text'), /cannot run WebAssembly/);
    await context.close();
  });

  test('says which file failed to load', async () => {
    const broken = scratchDir('broken-site');
    cpSync(site, broken, { recursive: true });
    rmSync(join(broken, 'fore-mentor.data'));
    const brokenServer = await serve(broken);
    try {
      const page = await openPage(shared.browser, brokenServer).catch((e) => e);
      assert.ok(page instanceof Error);
      assert.match(String(page.message), /fore-mentor\.data.*404/);
    } finally {
      brokenServer.stop();
    }
  });

  test('ends with a screen to start again', async () => {
    const page = await openPage(shared.browser, shared.server);
    await typeLine(page, 'ESC');
    await page.keyboard.type('y');
    await page.waitForSelector('#ended:not([hidden])', { timeout });
    assert.equal(await page.evaluate(() => window.foreMentor.ended), 0);
    await page.click('#start-again');
    await waitForIdle(page);
    assert.equal(await page.locator('#ended').isVisible(), false);
    await page.context().close();
  });

  test('goes fullscreen and back at its button, the screen filling what it has', async () => {
    const page = await openPage(shared.browser, shared.server, { viewport: { width: 1000, height: 700 } });
    const before = await page.evaluate(() => window.foreMentor.placement);
    await page.click('#fullscreen-button');
    await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout });
    await page.click('#fullscreen-button');
    await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout });
    // A window of another shape: the picture is placed again, 4:3 and centred.
    await page.setViewportSize({ width: 1400, height: 600 });
    await page.waitForFunction((old) => window.foreMentor.placement.width !== old.width, before, { timeout });
    const p = await page.evaluate(() => ({ ...window.foreMentor.placement, canvas: document.getElementById('screen').width }));
    assert.ok(Math.abs(p.width * 3 - p.height * 4) <= 12, `the picture is ${p.width} x ${p.height}`);
    assert.ok(Math.abs(p.x - (p.canvas - p.x - p.width)) <= 1, `the picture is not centred: ${JSON.stringify(p)}`);
    await page.context().close();
  });

  test('lists the keys of the program and of the page in its help', async () => {
    const page = await openPage(shared.browser, shared.server);
    await page.click('#settings-button');
    const rows = await page.locator('#key-help td:first-child').allTextContents();
    for (const keys of ['RETURN', 'F10', 'Left, Right', 'Screenshot', 'Swipe left, right']) {
      assert.ok(rows.includes(keys), `the help lists ${keys}: ${rows.join(' | ')}`);
    }
    await page.context().close();
  });
});
