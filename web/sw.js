// The service worker: keeps this build's files in a cache so that the game
// opens and plays offline after the first visit. scripts/web-build fills in
// the build's version (the game's version and a digest of its files) and
// the list of its files.
//
// install: fetch every file of the build into a cache named after the
// version; activate: drop the caches of other versions and take over open
// pages; fetch: answer from the cache first (the files of one build belong
// together), else from the network. A new build has a new version, so the
// browser installs it next to the old one and switches on the next visit.
"use strict";

var VERSION = "__SB_VERSION__";
var CACHE = "sandblobs-" + VERSION;
var ASSETS = ["__SB_ASSETS__"];

self.addEventListener("install", function (event) {
  event.waitUntil(
    caches.open(CACHE).then(function (cache) {
      return cache.addAll(ASSETS.map(function (url) { return new Request(url, { cache: "reload" }); }));
    }).then(function () { return self.skipWaiting(); })
  );
});

self.addEventListener("activate", function (event) {
  event.waitUntil(
    caches.keys().then(function (names) {
      return Promise.all(names.filter(function (name) {
        return name.indexOf("sandblobs-") === 0 && name !== CACHE;
      }).map(function (name) { return caches.delete(name); }));
    }).then(function () { return self.clients.claim(); })
  );
});

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET") return;
  var url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then(function (cache) {
      // The page may carry options in its address (?clock=fixed): the
      // cached page is the same file.
      return cache.match(request, { ignoreSearch: true }).then(function (hit) {
        return hit || fetch(request);
      });
    })
  );
});
