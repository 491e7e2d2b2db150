// Fore Mentor's service worker (the build writes the version and the list of files in): keeps
// every file of one version of the site, so that the page starts without a network after one
// visit, and answers from them. A new version of the site is a new worker, which keeps its own
// files and then drops the old ones. Everything is relative to the worker's own folder, so the
// site works from any folder of any server.
'use strict';

const version = '@VERSION@';
const files = ['@FILES@'];

const scope = self.registration.scope;
// Sites in other folders of the same server keep caches of their own.
const prefix = `fore-mentor ${scope} `;
const cacheName = prefix + version;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    await cache.addAll(files);
    // A new version takes over at once: the page in use keeps what it has loaded, and the next
    // start is the new version's, all of it.
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(prefix) && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(scope)) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    // The page, whatever its query (?scale=integer), is the page kept.
    const kept = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
    return kept || fetch(request);
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'version') event.source?.postMessage({ version });
});
