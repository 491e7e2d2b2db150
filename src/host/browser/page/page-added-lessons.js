// Lessons added on the page: FMR documents (or a .zip of them) that a person chose, kept in the
// browser's IndexedDB and put into the program's home at each start, into LESSON/ or ILLUS/ as
// their kind says, beside the bundled ones (as `fmrtool add` does on the desktop).
import { $, notice } from './page-ui.js';

const dbName = 'fore-mentor-added-lessons';
const storeName = 'documents';
const headerSize = 36;
const kindIllustration = 2;

// ---- What a file holds.

// The kind and lesson number of an FMR document, or why it is none: a 36-byte header of
// little-endian longs placing the sections, each inside the file, and an information block
// holding at least the kind and the number.
export function readDocument(bytes) {
  if (bytes.length < headerSize) return { why: 'is not a Fore Mentor document (too short for its header)' };
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const long = (i) => view.getUint32(4 * i, true);
  for (let section = 0; section < 4; section++) {
    const offset = long(1 + 2 * section), length = long(2 + 2 * section);
    if (length > 0 && (offset < headerSize || offset + length > bytes.length)) {
      return { why: 'is not a Fore Mentor document, or is cut short (a section lies outside the file)' };
    }
  }
  const infoOffset = long(1), infoLength = long(2);
  if (infoLength < 6) return { why: 'has no information block (no kind, no title): the program would never find it' };
  const kind = view.getInt16(infoOffset + 2, true);
  const lesson = view.getInt16(infoOffset + 4, true);
  if (kind !== 0 && kind !== 1 && kind !== kindIllustration) {
    return { why: `is of kind ${kind}, neither a lesson nor an illustration` };
  }
  return { kind, lesson, side: kind === kindIllustration ? 'ILLUS' : 'LESSON' };
}

// The DOS name a chosen file is kept under: NAME.FMR, up to eight letters or digits.
export function documentName(fileName) {
  const base = fileName.split(/[\\/]/).pop().toUpperCase();
  return /^[A-Z0-9_-]{1,8}\.FMR$/.test(base) ? base : null;
}

// ---- .zip files: the entries of its central directory, stored or deflated.

async function inflate(data) {
  const stream = new Blob([data]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

export async function zipEntries(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = -1;
  for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 22 - 65535); i--) {
    if (view.getUint32(i, true) === 0x06054b50) { end = i; break; }
  }
  if (end < 0) throw new Error('is not a .zip file');
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  const entries = [];
  for (let n = 0; n < count; n++) {
    if (at + 46 > bytes.length || view.getUint32(at, true) !== 0x02014b50) throw new Error('is a damaged .zip file');
    const method = view.getUint16(at + 10, true);
    const compressed = view.getUint32(at + 20, true), size = view.getUint32(at + 24, true);
    const nameLength = view.getUint16(at + 28, true);
    const extra = view.getUint16(at + 30, true), comment = view.getUint16(at + 32, true);
    const local = view.getUint32(at + 42, true);
    const name = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
    at += 46 + nameLength + extra + comment;
    if (name.endsWith('/')) continue;
    if (local + 30 > bytes.length) throw new Error('is a damaged .zip file');
    const dataStart = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
    const raw = bytes.subarray(dataStart, dataStart + compressed);
    if (method === 0) entries.push({ name, bytes: raw.slice(0, size) });
    else if (method === 8) entries.push({ name, bytes: await inflate(raw) });
    else throw new Error(`holds ${name} packed in a way this page cannot unpack`);
  }
  return entries;
}

// ---- The documents kept in the browser.

function database() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(dbName, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(storeName, { keyPath: 'name' });
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function transaction(mode, work) {
  return database().then((db) => new Promise((resolve, reject) => {
    const t = db.transaction(storeName, mode);
    const result = work(t.objectStore(storeName));
    t.oncomplete = () => { db.close(); resolve(result.result ?? result); };
    t.onerror = () => { db.close(); reject(t.error); };
  }));
}

export class AddedLessons {
  constructor() {
    this.documents = [];  // { name, side, lesson, kind, bytes }
  }

  // The kept documents, read before each start (none where the browser keeps no IndexedDB).
  async load() {
    try {
      this.documents = await transaction('readonly', (s) => s.getAll());
    } catch (e) {
      this.documents = [];
    }
    return this.documents;
  }

  // Puts the kept documents into the program's file system: `roots` names the folder holding
  // LESSON/ and the one holding ILLUS/ (the home, or the two diskettes).
  putInto(fs, roots) {
    for (const d of this.documents) {
      const folder = `${d.side === 'ILLUS' ? roots.illus : roots.lesson}/${d.side}`;
      try {
        fs.mkdirTree(folder);
        fs.writeFile(`${folder}/${d.name}`, d.bytes);
      } catch (e) {
        console.warn(`Fore Mentor: cannot put ${d.name} into ${folder}`);
      }
    }
  }

  // Checks the chosen files against what the program's home holds now (`taken`: the names and
  // lesson numbers there) and keeps those that fit. Answers { added, refused } (refused: the
  // messages, one a file).
  async add(files, taken) {
    const added = [], refused = [];
    const chosen = [];
    for (const file of files) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (/\.zip$/i.test(file.name)) {
        try {
          for (const e of await zipEntries(bytes)) {
            if (/\.fmr$/i.test(e.name)) chosen.push({ from: `${file.name}: ${e.name}`, name: e.name, bytes: e.bytes });
          }
        } catch (e) {
          refused.push(`${file.name} ${e.message}`);
        }
      } else {
        chosen.push({ from: file.name, name: file.name, bytes });
      }
    }
    const names = new Set(taken.names), numbers = new Map(taken.numbers);
    for (const c of chosen) {
      const name = documentName(c.name);
      const doc = readDocument(c.bytes);
      if (!name) { refused.push(`${c.from}: not a document's name (NAME.FMR, up to 8 letters or digits)`); continue; }
      if (doc.why) { refused.push(`${c.from} ${doc.why}`); continue; }
      if (names.has(name)) { refused.push(`${c.from}: the name ${name} is taken by a document already there`); continue; }
      if (doc.side === 'LESSON' && numbers.has(doc.lesson)) {
        refused.push(`${c.from}: lesson number ${doc.lesson} is taken by ${numbers.get(doc.lesson)}`);
        continue;
      }
      names.add(name);
      if (doc.side === 'LESSON') numbers.set(doc.lesson, name);
      added.push({ name, side: doc.side, kind: doc.kind, lesson: doc.lesson, bytes: c.bytes });
    }
    if (added.length) {
      await transaction('readwrite', (s) => { for (const d of added) s.put(d); return {}; });
      await this.load();
    }
    return { added, refused };
  }

  async removeAll() {
    await transaction('readwrite', (s) => s.clear());
    this.documents = [];
  }
}

// The names and lesson numbers the program's home holds: LESSON/ and ILLUS/ of `roots`.
export function takenIn(fs, roots) {
  const names = [], numbers = [];
  for (const side of ['LESSON', 'ILLUS']) {
    const folder = `${side === 'ILLUS' ? roots.illus : roots.lesson}/${side}`;
    let entries = [];
    try { entries = fs.readdir(folder); } catch (e) { continue; }
    for (const entry of entries) {
      if (!/\.fmr$/i.test(entry)) continue;
      names.push(entry.toUpperCase());
      try {
        const doc = readDocument(fs.readFile(`${folder}/${entry}`));
        if (!doc.why && doc.side === 'LESSON') numbers.push([doc.lesson, `${side}/${entry}`]);
      } catch (e) { /* unreadable: its name is taken all the same */ }
    }
  }
  return { names, numbers };
}

// The page's controls: "Add lessons" (a file chooser) and "Remove added lessons". `page` gives
// the running program's file system (or null), where its home is, and a restart, after which
// the program's catalogue holds the documents.
export function wireAddedLessons(lessons, page) {
  const input = $('add-lessons-input');
  const remove = $('remove-lessons-button');
  const showRemove = () => { remove.hidden = lessons.documents.length === 0; };
  lessons.load().then(showRemove);
  $('add-lessons-button').addEventListener('click', () => input.click());
  input.addEventListener('change', async () => {
    const files = [...input.files];
    input.value = '';
    if (!files.length) { page.focus(); return; }
    const fs = page.fs();
    const taken = fs ? takenIn(fs, page.roots()) : { names: [], numbers: [] };
    let result;
    try {
      result = await lessons.add(files, taken);
    } catch (e) {
      notice(`The lessons cannot be kept in this browser: ${e.message || e}`, true);
      return;
    }
    showRemove();
    const said = [];
    if (result.added.length) said.push(`Added ${result.added.map((d) => d.name).join(', ')}.`);
    if (result.refused.length) said.push(`Not added: ${result.refused.join('; ')}.`);
    notice(said.join(' '), result.refused.length > 0);
    $('notice').title = said.join(' ');  // the whole of it, where the toolbar cuts it short
    if (result.added.length) page.restart();
    else page.focus();
  });
  remove.addEventListener('click', async () => {
    const count = lessons.documents.length;
    await lessons.removeAll();
    showRemove();
    notice(`Removed ${count} added ${count === 1 ? 'document' : 'documents'}.`);
    page.restart();
  });
}
