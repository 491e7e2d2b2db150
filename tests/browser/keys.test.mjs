// Keys typed on the page reach the program as the headless runner types them: capitals and
// punctuation typed with Shift, a burst of more keys than the PC's keyboard buffer holds typed
// while the program is busy, and a lesson's keys (End, Home back to the lesson jumped from, the
// page keys, function keys).
import { describe, test } from 'node:test';
import { join } from 'node:path';
import { expectShows, headlessRun, openPage, sharedBrowser, typeLine, waitForIdle } from './support.mjs';

const toSearch = ['DOWN', 'DOWN', 'DOWN', 'DOWN', 'DOWN', 'DOWN', 'RETURN'];
const toLesson = ['DOWN', 'DOWN', 'DOWN', 'RETURN', 'RETURN', 'RETURN'];

// Each character as a person types it on a US keyboard: its key, with Shift where it needs it.
const keyOf = {
  ' ': 'Space', '?': 'Shift+Slash', '"': 'Shift+Quote', '!': 'Shift+Digit1', ',': 'Comma', '-': 'Minus',
};
function keyFor(c) {
  if (keyOf[c]) return keyOf[c];
  if (c >= 'a' && c <= 'z') return `Key${c.toUpperCase()}`;
  if (c >= 'A' && c <= 'Z') return `Shift+Key${c}`;
  if (c >= '0' && c <= '9') return `Digit${c}`;
  throw new Error(`no key for ${c}`);
}

async function typeLines(page, lines) {
  for (const line of lines) await typeLine(page, line);
}

describe('keys typed on the page', () => {
  const shared = sharedBrowser();

  test('capitals and punctuation typed with Shift', async () => {
    const text = 'Is "Open" A Slice? Yes, 2-Way!';
    const run = headlessRun('shifted', [...toSearch, `TEXT "${text.replace(/"/g, '\\"')}"`, 'SHOT typed']);
    const page = await openPage(shared.browser, shared.server, { query: 'scale=integer' });
    await typeLines(page, toSearch);
    for (const c of text) await page.keyboard.press(keyFor(c));
    await waitForIdle(page);
    await expectShows(page, join(run.shots, 'typed.png'), 'the shifted text');
    await page.context().close();
  });

  test('a burst of more keys than the keyboard buffer holds, typed while the program is busy', async () => {
    const text = 'the clubface points at target';  // 29 keys: the PC's keyboard holds 15
    const run = headlessRun('burst', [...toSearch, `TEXT "${text}"`, 'SHOT typed']);
    const page = await openPage(shared.browser, shared.server, { query: 'scale=integer' });
    await typeLines(page, toSearch);
    // All of them in one turn of the page's, before the program can read any.
    await page.evaluate((keys) => {
      for (const key of keys) {
        const code = key === ' ' ? 'Space' : `Key${key.toUpperCase()}`;
        window.dispatchEvent(new KeyboardEvent('keydown', { key, code, bubbles: true, cancelable: true }));
      }
    }, [...text]);
    await waitForIdle(page);
    await expectShows(page, join(run.shots, 'typed.png'), 'the burst');
    await page.context().close();
  });

  test("a lesson's keys: End, Home back to the lesson jumped from, the page keys, function keys", async () => {
    const steps = [['F4', 'jumped'], ['END', 'after-end'], ['HOME', 'back'], ['PGDN', 'page-down'],
      ['PGUP', 'page-up'], ['F1', 'illustration'], ['ESC', 'lesson'], ['F5', 'aim'], ['HOME', 'back-again'],
      ['F6', 'pull-slice']];
    const run = headlessRun('home-end', [...toLesson, ...steps.flatMap(([key, shot]) => [key, `SHOT ${shot}`])]);
    const page = await openPage(shared.browser, shared.server, { query: 'scale=integer' });
    await typeLines(page, toLesson);
    for (const [key, shot] of steps) {
      await typeLine(page, key);
      await expectShows(page, join(run.shots, `${shot}.png`), shot);
    }
    await page.context().close();
  });
});
