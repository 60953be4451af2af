// The service worker: keeps this build's files in a cache so that the game
// opens and plays offline after the first visit. scripts/web-build fills in
// the build's version (the game's version and a digest of its files), the
// list of its files and each file's own digest.
//
// The page registers the worker only after its first frame, so nothing here
// competes with the game's own download. install: fill a cache named after
// the version without downloading the build again: a file whose digest
// equals the one an earlier build's cache recorded is copied from that
// cache; any other is fetched with `cache: "no-cache"`, which revalidates
// the copy the browser's HTTP cache holds from the page's own download (an
// unchanged file costs a "not modified" answer, not its bytes). The cache
// also records the digests, for the next build. activate: drop the caches
// of other versions and take over open pages; fetch: answer from the cache
// first (the files of one build belong together), else from the network.
// A new build has a new version, so the browser installs it next to the old
// one and switches on the next visit.
"use strict";

var VERSION = "__SB_VERSION__";
var CACHE = "sandblobs-" + VERSION;
var ASSETS = ["__SB_ASSETS__"];
// File -> digest of its bytes (the index "./" is index.html).
var DIGESTS = { "__SB_DIGESTS__": "" };
// The cache's own record of the digests of the files it holds.
var DIGEST_RECORD = "./sandblobs-digests.json";

// [cache, digests] of every earlier build's cache that recorded its digests.
function earlierCaches() {
  return caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf("sandblobs-") === 0 && name !== CACHE;
    }).map(function (name) {
      return caches.open(name).then(function (cache) {
        return cache.match(DIGEST_RECORD).then(function (record) {
          if (!record) return null;
          return record.json().then(function (digests) { return [cache, digests]; }, function () { return null; });
        });
      });
    }));
  }).then(function (found) { return found.filter(Boolean); });
}

// Stores the files `urls` (the same bytes under several names, as "./" and
// "./index.html"): an earlier cache's copy of them, else the network
// (revalidating the HTTP cache's copy), fetched once for all the names.
function fill(cache, earlier, urls) {
  var url = urls[0];
  var digest = DIGESTS[url];
  var copies = earlier.filter(function (e) { return digest && e[1][url] === digest; });
  function fromNetwork() {
    return fetch(new Request(url, { cache: "no-cache" })).then(function (response) {
      if (!response.ok) throw new Error(url + ": " + response.status);
      return cache.put(url, response);
    });
  }
  function fromCopy(i) {
    if (i >= copies.length) return fromNetwork();
    return copies[i][0].match(url).then(function (hit) {
      return hit ? cache.put(url, hit) : fromCopy(i + 1);
    });
  }
  return fromCopy(0).then(function () {
    return Promise.all(urls.slice(1).map(function (other) {
      return cache.match(url).then(function (hit) { return cache.put(other, hit); });
    }));
  });
}

self.addEventListener("install", function (event) {
  var groups = {};  // digest -> the files with those bytes
  ASSETS.forEach(function (url) {
    var key = DIGESTS[url] || url;
    (groups[key] = groups[key] || []).push(url);
  });
  event.waitUntil(
    Promise.all([caches.open(CACHE), earlierCaches()]).then(function (opened) {
      var cache = opened[0];
      return Promise.all(Object.keys(groups).map(function (key) {
        return fill(cache, opened[1], groups[key]);
      })).then(function () {
        // Written last: a cache whose install broke off records nothing.
        return cache.put(DIGEST_RECORD, new Response(JSON.stringify(DIGESTS), {
          headers: { "Content-Type": "application/json" },
        }));
      });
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
