// A phone: the key bar and swipes with touch events, on a 390 x 844 screen upright and on its
// side, and the soft keyboard for the search input line.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import {
  canvasPixels, headlessRun, openPage, scratchDir, sharedBrowser, shotcheckDifference,
  waitForIdle,
} from './support.mjs';

// Taps a key of the key bar and waits until the program has dealt with it.
async function tapKey(page, label) {
  await page.locator('#keybar button', { hasText: new RegExp(`^${label}$`) }).first().tap();
  await waitForIdle(page);
}
async function tapArrow(page, name) {
  await page.locator(`#keybar button[aria-label="${name}"]`).tap();
  await waitForIdle(page);
}

// A quick stroke across the screen, as touch events.
async function swipe(page, fromX, toX, y) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: fromX, y }] });
  for (let i = 1; i <= 4; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: fromX + ((toX - fromX) * i) / 4, y }] });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await waitForIdle(page);
}

// The page shows the headless shot as the window would at 4:3 (not a whole scale on a phone).
async function expectAspect(page, run, name) {
  const dir = scratchDir('touch');
  let difference;
  for (let tries = 0; tries < 50; tries++) {
    difference = shotcheckDifference(await canvasPixels(page), join(run.shots, `${name}.png`), 'aspect', dir);
    if (!difference) return;
    await page.waitForTimeout(100);
  }
  assert.fail(`${name}: ${difference}`);
}

// Everything of the page is on the screen, nothing wider than it, and each key big enough for
// a finger.
async function checkFits(page) {
  const layout = await page.evaluate(() => {
    const boxes = [...document.querySelectorAll('#keybar button, #toolbar button:not([hidden])')].map((b) => {
      const r = b.getBoundingClientRect();
      return { text: b.textContent, left: r.left, top: r.top, right: r.right, bottom: r.bottom, height: r.height, width: r.width };
    });
    const stage = document.getElementById('stage').getBoundingClientRect();
    return { boxes, width: innerWidth, height: innerHeight, scrollWidth: document.documentElement.scrollWidth,
      stage: { width: stage.width, height: stage.height }, placement: window.foreMentor.placement,
      ratio: devicePixelRatio };
  });
  assert.ok(layout.scrollWidth <= layout.width, `the page is ${layout.scrollWidth} wide on a ${layout.width} screen`);
  for (const b of layout.boxes) {
    assert.ok(b.left >= 0 && b.top >= 0 && b.right <= layout.width + 0.5 && b.bottom <= layout.height + 0.5,
      `the button ${b.text} is off the screen: ${JSON.stringify(b)}`);
    assert.ok(b.height >= 44 && b.width >= 44, `the button ${b.text} is under 44 x 44 CSS pixels: ${b.width} x ${b.height}`);
  }
  const p = layout.placement;
  assert.ok(Math.abs(p.width * 3 - p.height * 4) <= 4 * 3, `the picture is ${p.width} x ${p.height}, not 4:3`);
  return layout;
}

describe('a phone', () => {
  const shared = sharedBrowser();

  test('upright: the key bar into a lesson, swipes for its pages', async () => {
    const run = headlessRun('phone', ['DOWN', 'DOWN', 'DOWN', 'RETURN', 'RETURN', 'RETURN', 'SHOT page1',
      'RIGHT', 'SHOT page2', 'LEFT', 'SHOT page1-again', 'ESC', 'ESC', 'SHOT problems', 'F1', 'SHOT help']);
    const page = await openPage(shared.browser, shared.server, { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    assert.equal(await page.locator('#keybar').isVisible(), true, 'a touch screen shows the key bar');
    const layout = await checkFits(page);
    assert.ok(layout.placement.width >= 389 * 3, 'the picture takes the whole width');
    // The reading view above it, for the lesson's text at a readable size.
    const view = await page.locator('#reading-view').boundingBox();
    const stage = await page.locator('#stage').boundingBox();
    assert.ok(view && view.height >= 200 && view.y + view.height <= stage.y + 1, `the reading view above the screen: ${JSON.stringify(view)}`);
    for (let i = 0; i < 3; i++) await tapArrow(page, 'Down');
    for (let i = 0; i < 3; i++) await tapKey(page, 'RETURN');
    await expectAspect(page, run, 'page1');
    const y = stage.y + stage.height / 2;
    await swipe(page, 330, 60, y);
    await expectAspect(page, run, 'page2');
    await swipe(page, 60, 330, y);
    await expectAspect(page, run, 'page1-again');
    await tapKey(page, 'ESC');
    await tapKey(page, 'ESC');
    await expectAspect(page, run, 'problems');
    await tapKey(page, 'F1');
    await expectAspect(page, run, 'help');
    // A tap on the screen is no key, and no short stroke is a swipe.
    const typed = await page.evaluate(() => window.foreMentor.keysTyped);
    await page.locator('#screen').tap({ force: true });
    await swipe(page, 200, 180, y);
    assert.equal(await page.evaluate(() => window.foreMentor.keysTyped), typed);
    await page.context().close();
  });

  test('on its side: the key bar beside the screen, and the soft keyboard for a search', async () => {
    const run = headlessRun('phone-side', ['DOWN', 'DOWN', 'DOWN', 'DOWN', 'DOWN', 'DOWN', 'RETURN', 'SHOT dialog',
      'TEXT "open to the pat"', 'BACKSPACE', 'TEXT "th"', 'SHOT typed', 'RETURN', 'SHOT hit']);
    const page = await openPage(shared.browser, shared.server, { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    const layout = await checkFits(page);
    assert.ok(layout.placement.height >= 389 * 3, `the picture is only ${layout.placement.height / 3} of 390 high`);
    for (let i = 0; i < 6; i++) await tapArrow(page, 'Down');
    await tapKey(page, 'RETURN');
    await expectAspect(page, run, 'dialog');
    await page.locator('#type-button').tap();
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing', 'Type raises the keyboard');
    // What a soft keyboard sends: text as input, and its own delete and enter.
    await page.keyboard.insertText('open to the pat');
    await page.keyboard.press('Backspace');
    await page.keyboard.insertText('th');
    await waitForIdle(page);
    await expectAspect(page, run, 'typed');
    await tapKey(page, 'RETURN');
    await expectAspect(page, run, 'hit');
    await page.context().close();
  });
});
