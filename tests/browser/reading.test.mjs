// The screen for people who do not see it: the accessibility tree holds the menu's rows and a
// lesson page's sentences, the chosen row is said as the arrows move it, a message box is said,
// a page turn replaces the page's text; the reading view shows the same text; axe-core finds
// nothing serious on the main menu or a lesson page.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { openPage, sharedBrowser, timeout, typeLine, waitForIdle } from './support.mjs';

const require = createRequire(import.meta.url);
const axeSource = require('node:fs').readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

const lesson = ['DOWN', 'DOWN', 'DOWN', 'RETURN', 'RETURN', 'RETURN'];

// Every name and text in the page's accessibility tree, as a screen reader gets them.
async function accessibleTexts(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  return nodes.filter((n) => !n.ignored).map((n) => n.name?.value || '').filter(Boolean);
}

const screenText = (page) => page.evaluate(() =>
  window.foreMentor.module.UTF8ToString(window.foreMentor.module._fm_page_screen_text()));
const announced = (page) => page.evaluate(() =>
  (document.getElementById('announce').textContent + document.getElementById('alert').textContent).trim());
// The reading after the program has dealt with every key (it comes with the frame, before the
// program is idle).
const reading = (page) => page.evaluate(() => window.foreMentor.reading);

describe('the screen in words', () => {
  const shared = sharedBrowser();

  test('the main menu as a list whose chosen row is said as it moves', async () => {
    const page = await openPage(shared.browser, shared.server);
    const text = await screenText(page);
    const rows = (await reading(page)).parts.flatMap((p) => p.items).filter((i) => i.kind === 'menu_row');
    assert.ok(rows.length >= 6, `the menu has ${rows.length} rows`);
    const tree = await accessibleTexts(page);
    for (const row of rows) {
      assert.ok(text.includes(row.text), `"${row.text}" is on the screen`);
      assert.ok(tree.includes(row.text), `the accessibility tree holds the row "${row.text}"`);
    }
    assert.ok(tree.includes('Exit Fore Mentor'));
    const menu = page.locator('#text-layer ul.menu');
    assert.equal(await menu.locator('li').count(), rows.length, 'the rows are a list');

    // Down and Up: the chosen row said alone, with where it stands.
    for (const [key, index] of [['DOWN', 1], ['DOWN', 2], ['UP', 1]]) {
      await typeLine(page, key);
      const chosen = await menu.locator('li[aria-current="true"]').allTextContents();
      assert.deepEqual(chosen, [rows[index].text], `${key}: the list marks the chosen row`);
      assert.equal(await announced(page), `${rows[index].text}, ${index + 1} of ${rows.length}`);
    }
    await page.context().close();
  });

  test('a message box is said', async () => {
    const page = await openPage(shared.browser, shared.server);
    await typeLine(page, 'ESC');
    const said = await page.evaluate(() => document.getElementById('alert').textContent);
    const text = (await screenText(page)).replace(/\s+/g, ' ');
    assert.ok(said.length > 0, 'the exit question is said at once');
    for (const word of said.split(/[^A-Za-z]+/).filter((w) => w.length > 3)) {
      assert.ok(text.includes(word), `"${word}" of what was said is on the screen`);
    }
    await page.context().close();
  });

  test("a lesson page's text in reading order, said, and replaced when the page turns", async () => {
    const page = await openPage(shared.browser, shared.server);
    for (const key of lesson) await typeLine(page, key);
    const first = await reading(page);
    assert.equal(first.role, 'page');
    const paragraphs = first.parts.flatMap((p) => p.items).filter((i) => i.kind === 'paragraph').map((i) => i.text);
    assert.ok(paragraphs.length >= 2 && paragraphs.every((p) => p.split(' ').length >= 8),
      `the page's paragraphs: ${JSON.stringify(paragraphs)}`);
    const tree = await accessibleTexts(page);
    for (const p of paragraphs) assert.ok(tree.includes(p), `the accessibility tree holds "${p.slice(0, 40)}..."`);
    assert.ok(tree.some((t) => /^LESSON 1\b/i.test(t)), 'and the page heading');
    assert.ok(tree.some((t) => t === 'F1'), 'and the key legend\'s keys');
    const said = await announced(page);
    assert.ok(said.includes(paragraphs[0]) && said.includes('Keys: F1'), `the page is said whole: ${said.slice(0, 80)}`);
    // In reading order: the heading, then the paragraphs as they stand, then the keys.
    const layer = await page.locator('#text-layer').innerText();
    const at = [first.title, ...paragraphs, 'F1'].map((t) => layer.indexOf(t));
    assert.ok(at.every((x, i) => x >= 0 && (i === 0 || x > at[i - 1])), `the layer's order: ${at}`);

    await typeLine(page, 'RIGHT');
    const second = await reading(page);
    assert.notDeepEqual(second, first);
    assert.match(await page.locator('#text-layer').innerText(), /Page 2 of/);
    assert.ok(!(await page.locator('#text-layer').innerText()).includes(paragraphs[0]), 'the first page\'s text is gone');

    // The reading view: the same text, to read at the browser's size, with the pictures.
    await page.click('#reading-button');
    const view = page.locator('#reading-view');
    assert.equal(await view.isVisible(), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    const viewParagraphs = await view.locator('p.paragraph').allTextContents();
    assert.deepEqual(viewParagraphs,
      second.parts.flatMap((p) => p.items).filter((i) => i.kind === 'paragraph').map((i) => i.text));
    const fontSize = await view.locator('p.paragraph').first().evaluate((p) => getComputedStyle(p).fontSize);
    assert.equal(fontSize, '16px', 'the browser\'s own font size');
    await page.context().close();
  });

  for (const [label, keys] of [['the main menu', []], ['a lesson page', lesson]]) {
    test(`axe-core finds nothing serious on ${label}`, async () => {
      const page = await openPage(shared.browser, shared.server);
      for (const key of keys) await typeLine(page, key);
      await page.addScriptTag({ content: axeSource });
      const found = await page.evaluate(async () => {
        const result = await window.axe.run(document, { resultTypes: ['violations'] });
        return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
          .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
      });
      assert.deepEqual(found, []);
      await page.context().close();
    });
  }
});
