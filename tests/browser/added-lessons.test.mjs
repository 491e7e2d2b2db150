// Lessons added on the page: "Add lessons" takes FMR documents (and .zip files of them) into the
// browser's storage, the program then lists them as the desktop's does after `fmrtool add`, a
// file that is no document or clashes is refused with a message, and "Remove added lessons"
// takes them out again.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateRawSync } from 'node:zlib';
import {
  build, expectShows, headlessRun, library, openPage, scratchDir, sharedBrowser, timeout, typeLine,
  waitForIdle,
} from './support.mjs';

const fmrtool = join(build, 'src', 'tools', 'fmrtool', 'fmrtool');

function crc32(bytes) {
  let crc = ~0;
  for (const b of bytes) {
    crc ^= b;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

// A .zip of the files, deflated, as a zip program writes it.
function zipOf(files) {
  const locals = [], centrals = [];
  let offset = 0;
  for (const { name, bytes } of files) {
    const packed = deflateRawSync(bytes);
    const nameBytes = Buffer.from(name);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0); local.writeUInt16LE(20, 4); local.writeUInt16LE(8, 8);
    local.writeUInt32LE(crc32(bytes), 14); local.writeUInt32LE(packed.length, 18);
    local.writeUInt32LE(bytes.length, 22); local.writeUInt16LE(nameBytes.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0); central.writeUInt16LE(20, 4); central.writeUInt16LE(20, 6);
    central.writeUInt16LE(8, 10); central.writeUInt32LE(crc32(bytes), 16);
    central.writeUInt32LE(packed.length, 20); central.writeUInt32LE(bytes.length, 24);
    central.writeUInt16LE(nameBytes.length, 28); central.writeUInt32LE(offset, 42);
    locals.push(local, nameBytes, packed);
    centrals.push(central, nameBytes);
    offset += 30 + nameBytes.length + packed.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0); end.writeUInt16LE(files.length, 8); end.writeUInt16LE(files.length, 10);
  end.writeUInt32LE(directory.length, 12); end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

// The Full-Shot Problem Menu's Slicing list, scrolled to its end, where the highest numbers are.
const toSlicingListEnd = ['DOWN', 'DOWN', 'DOWN', 'RETURN', 'RETURN', ...Array(40).fill('DOWN')];

async function noticeSays(page, pattern) {
  await page.waitForFunction((p) => new RegExp(p).test(document.getElementById('notice').textContent),
    pattern.source, { timeout });
}

async function restarted(page, runs) {
  await page.waitForFunction((n) => window.foreMentor.runs === n && window.foreMentor.running, runs, { timeout });
  await waitForIdle(page);
}

describe('lessons added on the page', () => {
  const shared = sharedBrowser();

  test('Add lessons lists them as fmrtool add does; refused files say why; Remove added lessons', async () => {
    const dir = scratchDir('added');
    execFileSync(fmrtool, ['new', join(dir, 'drill')]);
    execFileSync(fmrtool, ['new', join(dir, 'aim'), '--kind', 'illustration']);
    execFileSync(fmrtool, ['compile', join(dir, 'drill', 'DRILL.fms'), join(dir, 'DRILL.FMR')]);
    execFileSync(fmrtool, ['compile', join(dir, 'aim', 'AIM.fms'), join(dir, 'AIM.FMR')]);
    writeFileSync(join(dir, 'NOTES.FMR'), 'my notes, not a document');
    writeFileSync(join(dir, 'lessons.zip'), zipOf([{ name: 'aim/AIM.FMR', bytes: readFileSync(join(dir, 'AIM.FMR')) }]));
    // The lesson number of a bundled lesson.
    const five = join(dir, 'five');
    execFileSync(fmrtool, ['decompile', join(dir, 'DRILL.FMR'), five]);
    const source = readFileSync(join(five, 'drill.fms'), 'utf8').replace(/^lesson .*$/m, 'lesson 5');
    writeFileSync(join(five, 'FIVE.fms'), source);
    execFileSync(fmrtool, ['compile', join(five, 'FIVE.fms'), join(dir, 'FIVE.FMR')]);

    // What the page must come to show: the desktop's program on a home the lessons were added to.
    const home = join(dir, 'home');
    cpSync(library, home, { recursive: true });
    execFileSync(fmrtool, ['add', join(dir, 'DRILL.FMR'), join(dir, 'AIM.FMR'), '--data', home]);
    const added = headlessRun('added', [...toSlicingListEnd, 'SHOT list', 'RETURN', 'SHOT page1'], { home });
    const bare = headlessRun('bare', [...toSlicingListEnd, 'SHOT list']);

    const page = await openPage(shared.browser, shared.server, { query: 'scale=integer', viewport: { width: 1320, height: 1060 } });
    assert.ok(await page.locator('#remove-lessons-button').isHidden(), 'Remove added lessons with none added');
    await page.setInputFiles('#add-lessons-input', ['DRILL.FMR', 'lessons.zip', 'NOTES.FMR', 'FIVE.FMR'].map((f) => join(dir, f)));
    await noticeSays(page, /Added DRILL\.FMR, AIM\.FMR\./);
    const said = await page.locator('#notice').textContent();
    assert.match(said, /NOTES\.FMR is not a Fore Mentor document/);
    assert.match(said, /FIVE\.FMR: lesson number 5 is taken by LESSON\/LESSON5\.FMR/);
    await restarted(page, 2);
    for (const line of toSlicingListEnd) await typeLine(page, line);
    await expectShows(page, join(added.shots, 'list.png'), 'the Slicing list ending with the added lesson');
    await typeLine(page, 'RETURN');
    await expectShows(page, join(added.shots, 'page1.png'), 'the added lesson');

    // Kept in the browser: a new visit lists it still.
    await page.reload();
    await waitForIdle(page);
    for (const line of toSlicingListEnd) await typeLine(page, line);
    await expectShows(page, join(added.shots, 'list.png'), 'the added lesson after a new visit');

    await page.click('#remove-lessons-button');
    await noticeSays(page, /Removed 2 added documents/);
    await restarted(page, 2);
    for (const line of toSlicingListEnd) await typeLine(page, line);
    await expectShows(page, join(bare.shots, 'list.png'), 'the Slicing list without it');
    assert.ok(await page.locator('#remove-lessons-button').isHidden());
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });
});
