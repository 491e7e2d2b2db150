// Finishes the site once every file of it is built:
//   fore-mentor-files.json  the sizes of the files the page downloads (for its loading bar) and
//                           the site's version, which changes with any of its files (so that a
//                           browser never mixes a cached script with a newer program)
//   fore-mentor-sw.js       the service worker, from its template, with that version and the
//                           list of files it keeps for offline use
//   index.html              the same sizes and version, and preloads of the page's modules and
//                           the program's files, so that all of them load at once
//   favicon.ico             the 32-pixel icon, for browsers that ask for it at the server's root
//   NAME.br, NAME.gz        every file precompressed (brotli at its best, gzip at 9), for web
//                           servers that send them as they are
//
//   node site-finish.mjs SITE_DIR SERVICE_WORKER_TEMPLATE PAGE_TEMPLATE
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync, unlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const [site, template, pageTemplate] = process.argv.slice(2);
if (!site || !template || !pageTemplate) {
  console.error('usage: node site-finish.mjs SITE_DIR SERVICE_WORKER_TEMPLATE PAGE_TEMPLATE');
  process.exit(2);
}

const made = new Set(['fore-mentor-files.json', 'fore-mentor-sw.js', 'favicon.ico', 'index.html']);
const compressed = /\.(br|gz)$/;
const list = () => readdirSync(site).filter((n) => statSync(join(site, n)).isFile()).sort();

// Compressed files of an earlier build go; they are made again below.
for (const name of list()) if (compressed.test(name)) unlinkSync(join(site, name));

// An ICO file holding one PNG picture, as every browser reads it.
function icoOf(png) {
  const header = Buffer.alloc(22);
  header.writeUInt16LE(0, 0);      // reserved
  header.writeUInt16LE(1, 2);      // an icon
  header.writeUInt16LE(1, 4);      // one picture
  header.writeUInt8(png.readUInt32BE(16) & 0xff, 6);  // width and height from the PNG's header
  header.writeUInt8(png.readUInt32BE(20) & 0xff, 7);
  header.writeUInt16LE(1, 10);     // colour planes
  header.writeUInt16LE(32, 12);    // bits a pixel
  header.writeUInt32LE(png.length, 14);
  header.writeUInt32LE(22, 18);    // where the picture starts
  return Buffer.concat([header, png]);
}
writeFileSync(join(site, 'favicon.ico'), icoOf(readFileSync(join(site, 'fore-mentor-icon-32.png'))));

// The version: a hash of every file the site is built from.
const pageText = readFileSync(pageTemplate, 'utf8');
const sources = list().filter((n) => !made.has(n));
const hash = createHash('sha256').update('index.html\0').update(pageText);
for (const name of sources) hash.update(name).update('\0').update(readFileSync(join(site, name)));
const version = hash.digest('hex').slice(0, 12);

const size = (name) => statSync(join(site, name)).size;
const files = JSON.stringify({ wasm: size('fore-mentor.wasm'), data: size('fore-mentor.data'), version });
writeFileSync(join(site, 'fore-mentor-files.json'), files + '\n');

const preloads = [
  `<meta name="fore-mentor-files" content='${files}'>`,
  ...sources.filter((n) => /^page-.*\.js$/.test(n)).map((n) => `<link rel="modulepreload" href="${n}">`),
  `<link rel="preload" href="fore-mentor.wasm?v=${version}" as="fetch" crossorigin>`,
  `<link rel="preload" href="fore-mentor.data?v=${version}" as="fetch" crossorigin>`,
  `<link rel="preload" href="fore-mentor.js?v=${version}" as="script">`,
];
writeFileSync(join(site, 'index.html'), pageText.replace(/<!-- files:.*-->/, preloads.join('\n')));

// What the service worker keeps: the page as its folder's address and by name, and every file
// as the page asks for it (the program's three files by version).
const versioned = new Set(['fore-mentor.js', 'fore-mentor.wasm', 'fore-mentor.data']);
const kept = ['./', 'index.html', 'favicon.ico', 'fore-mentor-files.json',
  ...sources.map((n) => (versioned.has(n) ? `${n}?v=${version}` : n))];
const worker = readFileSync(template, 'utf8')
  .replace("'@VERSION@'", JSON.stringify(version))
  .replace("['@FILES@']", JSON.stringify(kept, null, 2));
writeFileSync(join(site, 'fore-mentor-sw.js'), worker);

for (const name of list()) {
  const bytes = readFileSync(join(site, name));
  const br = brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  });
  const gz = gzipSync(bytes, { level: 9 });
  // Only where it saves something (not on PNG pictures): a server sends the file itself
  // otherwise.
  if (br.length < bytes.length * 0.9) writeFileSync(join(site, `${name}.br`), br);
  if (gz.length < bytes.length * 0.9) writeFileSync(join(site, `${name}.gz`), gz);
}
