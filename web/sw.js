'use strict';
// Keeps the site's own files for play without a network. Each build has its own cache (its
// name carries a digest of the files), so a new build replaces the old one whole. Only GET
// requests for the files listed here, on this site's own origin and scope, are answered from
// the cache; anything else goes to the network untouched.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'trinchera-' + VERSION;

const scopeUrl = () => new URL(self.registration.scope);

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(new URL(f, scopeUrl()), { cache: 'reload' }))))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('trinchera-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = scopeUrl();
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (!FILES.includes(name)) return;
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(new URL(name, scope)))
      .then((hit) => hit || fetch(request)));
});
