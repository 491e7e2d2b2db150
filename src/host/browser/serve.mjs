// A static web server for the site, as a well-set web server serves it: each file's
// precompressed .br or .gz beside it where the browser takes that encoding (Content-Encoding,
// Vary: Accept-Encoding), validators (ETag, Last-Modified) that answer a repeat request with
// 304 Not Modified, and Cache-Control: the program's files, which the page asks for by version
// (?v=...), kept for a year; everything else checked again on each use. --plain serves as a
// server that knows nothing of these does: the files and their types, no other headers.
//
//   node serve.mjs SITE_DIR [--port N] [--host ADDRESS] [--under /PATH/] [--plain]
//
// --port 0 takes a free port; the address served is printed on the first line of output.
// --under serves the site from a subfolder of the server (as a site hosted among others is).
// It stops on SIGINT or SIGTERM, or when its standard input closes with --stdin-ends.
import { createServer } from 'node:http';
import { createReadStream, statSync } from 'node:fs';
import { extname, join, normalize, resolve, sep } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
};
// The encodings kept beside a file, best first.
const encodings = [['br', '.br'], ['gzip', '.gz']];
const longCache = 'public, max-age=31536000, immutable';

function parse(argv) {
  const options = { root: null, port: 8080, host: '127.0.0.1', under: '/', stdinEnds: false, plain: false };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--port') options.port = Number(argv[++i]);
    else if (a === '--host') options.host = argv[++i];
    else if (a === '--under') options.under = argv[++i];
    else if (a === '--stdin-ends') options.stdinEnds = true;
    else if (a === '--plain') options.plain = true;
    else if (!options.root) options.root = a;
    else throw new Error(`unknown argument ${a}`);
  }
  if (!options.root) throw new Error('usage: node serve.mjs SITE_DIR [--port N] [--host ADDRESS] [--under /PATH/] [--plain]');
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) throw new Error('bad --port');
  if (!options.under.startsWith('/')) options.under = '/' + options.under;
  if (!options.under.endsWith('/')) options.under += '/';
  return options;
}

let options;
try {
  options = parse(process.argv.slice(2));
} catch (error) {
  console.error(`serve: ${error.message}`);
  process.exit(2);
}
const root = resolve(options.root);

function statFile(file) {
  try {
    const stat = statSync(file);
    return stat.isFile() ? stat : null;
  } catch {
    return null;
  }
}

// The file a request names, inside the site; null for anything else.
function fileFor(url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://x').pathname);
  } catch {
    return null;
  }
  if (!path.startsWith(options.under)) return null;
  let inside = normalize(path.slice(options.under.length) || '.');
  let file = join(root, inside);
  if (file !== root && !file.startsWith(root + sep)) return null;
  try {
    if (statSync(file).isDirectory()) {
      // The folder's page, at an address that ends in / (its relative links go into it).
      if (!path.endsWith('/')) return { redirect: `${path}/` };
      file = join(file, 'index.html');
    }
  } catch {
    return null;
  }
  const stat = statFile(file);
  return stat ? { file, stat } : null;
}

// Which encodings the browser takes (Accept-Encoding; q=0 refuses one).
function accepted(header) {
  const taken = new Set();
  for (const part of (header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) taken.add(name);
  }
  return taken;
}

// What to send for a found file: the file itself or a compressed copy, with its headers.
function variant(found, request) {
  const type = types[extname(found.file)] || 'application/octet-stream';
  if (options.plain) return { file: found.file, stat: found.stat, headers: { 'Content-Type': type } };
  const taken = accepted(request.headers['accept-encoding']);
  let chosen = { file: found.file, stat: found.stat, encoding: null };
  for (const [encoding, suffix] of encodings) {
    const stat = taken.has(encoding) && statFile(found.file + suffix);
    if (stat) {
      chosen = { file: found.file + suffix, stat, encoding };
      break;
    }
  }
  const stat = chosen.stat;
  const versioned = new URL(request.url, 'http://x').searchParams.has('v');
  const headers = {
    'Content-Type': type,
    'Vary': 'Accept-Encoding',
    'ETag': `"${stat.size.toString(36)}-${Math.floor(stat.mtimeMs).toString(36)}${chosen.encoding ? '-' + chosen.encoding : ''}"`,
    'Last-Modified': stat.mtime.toUTCString(),
    'Cache-Control': versioned ? longCache : 'no-cache',
  };
  if (chosen.encoding) headers['Content-Encoding'] = chosen.encoding;
  return { file: chosen.file, stat, headers };
}

// Whether the browser's copy is still this one.
function notModified(request, headers) {
  const match = request.headers['if-none-match'];
  if (match) return match.split(',').some((tag) => tag.trim().replace(/^W\//, '') === headers.ETag);
  const since = Date.parse(request.headers['if-modified-since'] || '');
  return !Number.isNaN(since) && Date.parse(headers['Last-Modified']) <= since;
}

const server = createServer((request, response) => {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  const found = fileFor(request.url);
  if (!found) {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    return;
  }
  if (found.redirect) {
    response.writeHead(301, { Location: found.redirect }).end();
    return;
  }
  const sent = variant(found, request);
  if (!options.plain && notModified(request, sent.headers)) {
    const { 'Content-Type': _, ...rest } = sent.headers;
    response.writeHead(304, rest).end();
    return;
  }
  response.writeHead(200, { ...sent.headers, 'Content-Length': sent.stat.size });
  if (request.method === 'HEAD') {
    response.end();
    return;
  }
  createReadStream(sent.file).pipe(response);
});

server.listen(options.port, options.host, () => {
  const { port } = server.address();
  console.log(`http://${options.host}:${port}${options.under}`);
});
const stop = () => server.close(() => process.exit(0));
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
if (options.stdinEnds) {
  process.stdin.on('end', () => process.exit(0));
  process.stdin.resume();
}
