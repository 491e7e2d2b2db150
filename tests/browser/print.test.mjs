// Printing on the page: a lesson printed with F10 goes through the virtual printer, progress is
// shown while it prints, and its sheets are shown and offered as PNG downloads, the virtual
// printer's pages turned upright at square dots, and to the browser's print dialog one to a
// page at their size.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { PNG } from 'pngjs';
import { blobBytes, headlessRun, launchBrowser, openPage, readPng, scratchDir, serve, timeout, typeLine } from './support.mjs';

// Lesson 1 of Slicing, printed on the default printer (a dot-matrix one).
const keys = ['DOWN', 'DOWN', 'DOWN', 'RETURN', 'RETURN', 'RETURN', 'F10'];

// 1 where a sheet is black, from an RGBA picture.
function dotsOf(png) {
  const dots = Buffer.alloc(png.width * png.height);
  for (let i = 0; i < dots.length; i++) dots[i] = png.data[i * 4] < 128 ? 1 : 0;
  return dots;
}

// A dot-matrix sheet (60 x 72 dots an inch) that reads sideways, turned back a quarter (its
// right edge to the top) at 72 dots an inch both ways.
function turnedBack(png) {
  const dots = dotsOf(png);
  const across = Math.round(png.width * 72 / 60);
  const width = png.height, height = across;
  const out = Buffer.alloc(width * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const sx = Math.min(png.width - 1, Math.floor((across - 1 - y) * 60 / 72));
      out[y * width + x] = dots[x * png.width + sx];
    }
  }
  return { width, height, dots: out };
}

// The ink's extent, in dots.
function inkBox({ width, height, dots }) {
  let left = width, right = -1, top = height, bottom = -1;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (!dots[y * width + x]) continue;
      left = Math.min(left, x); right = Math.max(right, x); top = Math.min(top, y); bottom = Math.max(bottom, y);
    }
  }
  return { across: right - left + 1, down: bottom - top + 1 };
}

test('a printed lesson comes out as the virtual printer prints it', async () => {
  const prints = scratchDir('prints');
  headlessRun('print', keys, { args: ['--print-to', prints] });
  const pages = readdirSync(prints).filter((n) => n.endsWith('.png')).sort();
  assert.ok(pages.length >= 3, `the virtual printer printed ${pages.length} pages`);

  const browser = await launchBrowser();
  const server = await serve();
  try {
    const page = await openPage(browser, server);
    for (const line of keys) await typeLine(page, line);
    await page.waitForFunction(() => window.foreMentor.jobs.length === 1, null, { timeout });
    assert.ok(await page.evaluate(() => window.foreMentor.printReports) > 0, 'the page showed the progress');
    const sheets = await page.evaluate(() => window.foreMentor.jobs[0].sheets.map((s) => ({ url: s.url, width: s.width, height: s.height })));
    assert.equal(sheets.length, pages.length, 'as many sheets as the virtual printer printed');
    for (let i = 0; i < sheets.length; i++) {
      const got = PNG.sync.read(await blobBytes(page, sheets[i].url));
      const want = turnedBack(readPng(join(prints, pages[i])));
      // Letter paper on its side, 11 x 8.5 inches at 72 dots an inch.
      assert.equal(`${got.width} x ${got.height}`, '792 x 612', `sheet ${i + 1}'s size`);
      assert.ok(dotsOf(got).equals(want.dots), `sheet ${i + 1} is ${pages[i]} turned upright, dot for dot`);
      const ink = inkBox({ width: got.width, height: got.height, dots: dotsOf(got) });
      assert.ok(ink.across > ink.down, `sheet ${i + 1}'s print reads upright (${ink.across} x ${ink.down} dots)`);
    }
    // Shown on the page too, at their proportions.
    const shownSheets = await page.locator('#print-sheets img').evaluateAll((imgs) =>
      imgs.map((img) => img.getBoundingClientRect()).map((r) => r.width / r.height));
    assert.equal(shownSheets.length, pages.length);
    for (const ratio of shownSheets) assert.ok(Math.abs(ratio - 11 / 8.5) < 0.02, `a sheet shown ${ratio} wide to high`);
    const links = await page.locator('#print-sheets a').evaluateAll((as) => as.map((a) => a.download));
    assert.equal(links.length, pages.length);
    assert.match(links[0], /^fore-mentor-print-001-sheet-01\.png$/);

    // Print: every sheet in the print frame, at its size in inches, on a landscape page of
    // its own.
    await page.click('#print-button');
    await page.waitForFunction(() => window.foreMentor.printDialogs === 1, null, { timeout });
    const shown = await page.evaluate(() => {
      const doc = window.foreMentor.printFrame.contentDocument;
      return {
        images: [...doc.images].map((img) => ({ width: img.naturalWidth, css: `${img.style.width} x ${img.style.height}`,
          page: getComputedStyle(img).page, after: getComputedStyle(img).breakAfter })),
        rules: [...doc.styleSheets[0].cssRules].map((r) => r.cssText).join(' '),
      };
    });
    assert.equal(shown.images.length, pages.length);
    assert.deepEqual(shown.images[0], { width: sheets[0].width, css: '11in x 8.5in', page: 'sheet1', after: 'page' });
    assert.match(shown.rules, /@page sheet1 \{ size: 11in 8\.5in; margin: 0px; \}/);
    await page.context().close();
  } finally {
    await browser.close();
    server.stop();
  }
});
