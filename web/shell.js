// The page shell: the module object that the game's scripts (content.js,
// sandblobs.js) fill in, the graphics context made early, the loading
// progress shown until the first frame (and the check of a shared level's
// link before it), the player's one-line notices, the level links offered
// to copy (Module.sbOfferShare),
// the error display, the refusal of the browser's own gestures, the portrait
// lock of the installed app, and the service worker that keeps the game
// playable offline (registered after the first frame).
(function () {
  "use strict";
  var loading = document.getElementById("loading");
  var fill = document.getElementById("loading-fill");
  var text = document.getElementById("loading-text");
  var errorBox = document.getElementById("error");
  var shown = 0;  // progress shown, 0..1; it never goes back
  var maxDependencies = 0;
  var dependenciesLeft = -1;
  var contentLoaded = false;

  function progress(fraction, label) {
    if (fraction > shown) shown = Math.min(1, fraction);
    fill.style.width = Math.round(shown * 100) + "%";
    if (label) text.textContent = label;
  }

  function showError(message) {
    loading.classList.add("done");
    errorBox.hidden = false;
    errorBox.textContent = "Sandblobs cannot run here: " + message;
  }

  // Everything is downloaded: the game is being set up.
  function startingOnceReady() {
    if (contentLoaded && dependenciesLeft === 0) progress(0.9, "Starting…");
  }

  window.Module = {
    canvas: document.getElementById("canvas"),
    // The content package reports "Downloading data... (loaded/total)".
    setStatus: function (status) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(status || "");
      if (m && Number(m[2]) > 0) {
        var f = Number(m[1]) / Number(m[2]);
        contentLoaded = f >= 1;
        progress(0.1 + 0.7 * f, "Loading… " + Math.round(f * 100) + "%");
        startingOnceReady();
      }
    },
    monitorRunDependencies: function (left) {
      dependenciesLeft = left;
      maxDependencies = Math.max(maxDependencies, left);
      if (maxDependencies > 0 && left < maxDependencies) {
        progress(0.1 + 0.8 * (maxDependencies - left) / maxDependencies);
      }
      startingOnceReady();
    },
    sbOnFirstFrame: function () {
      gameShown = true;
      if (!notice.hidden) startNoticeTimers();
      progress(1);
      loading.classList.add("done");
      loading.setAttribute("aria-busy", "false");
    },
    sbOnError: showError,
    // The check of a shared level before the game starts.
    sbOnPrelude: function (label, fraction) {
      var f = Math.max(0, Math.min(1, fraction));
      progress(0.9 + 0.09 * f, label + "… " + Math.round(f * 100) + "%");
    },
    sbNotice: showNotice,
    sbOfferShare: offerShare,
    onAbort: function (what) { showError(String(what || "the game stopped")); },
  };
  progress(0.05, "Loading…");

  // One line for the player over the game, for a few seconds of the game
  // being shown (a line given while the game loads waits for its first
  // frame); a tap takes it away sooner.
  var notice = document.getElementById("notice");
  var noticeTimers = [];
  var gameShown = false;
  function startNoticeTimers() {
    noticeTimers.forEach(clearTimeout);
    noticeTimers = [setTimeout(function () { notice.classList.add("fading"); }, 6000),
                    setTimeout(function () { notice.hidden = true; }, 6500)];
  }
  function showNotice(line) {
    noticeTimers.forEach(clearTimeout);
    noticeTimers = [];
    notice.textContent = String(line);
    notice.classList.remove("fading");
    notice.hidden = false;
    if (gameShown) startNoticeTimers();
  }
  notice.addEventListener("click", function () { notice.hidden = true; });

  // A level's link: this page's own address without its fragment, then
  // "#level=CODE". Copied when the browser allows it; otherwise (or when
  // copying fails) shown in a box to select or copy with its button.
  var shareBox = document.getElementById("share");
  var shareLink = document.getElementById("share-link");
  function levelLink(code) {
    return location.href.split("#")[0] + "#level=" + code;
  }
  function copyText(text) {
    if (navigator.clipboard && navigator.clipboard.writeText && window.isSecureContext) {
      return navigator.clipboard.writeText(text);
    }
    return Promise.reject(new Error("no clipboard"));
  }
  function showShareBox(link) {
    notice.hidden = true;
    shareLink.value = link;
    shareBox.hidden = false;
    shareLink.focus();
    shareLink.select();
  }
  function offerShare(code) {
    var link = levelLink(String(code));
    copyText(link).then(function () {
      showNotice("Link copied: paste it to send the level");
    }, function () {
      showShareBox(link);
    });
    return link;
  }
  document.getElementById("share-copy").addEventListener("click", function () {
    shareLink.focus();
    shareLink.select();
    copyText(shareLink.value).catch(function () {
      return document.execCommand && document.execCommand("copy") ? null : Promise.reject();
    }).then(function () {
      showNotice("Link copied: paste it to send the level");
    }, function () {
      showNotice("Select the link and copy it");
    });
  });
  document.getElementById("share-close").addEventListener("click", function () { shareBox.hidden = true; });
  // Only the link box may be scrolled, selected and given the browser's menu.
  function inShareBox(e) { return e.target && e.target.closest && e.target.closest("#share"); }

  // The graphics context is made while the game's files download and its
  // program compiles (their requests are out once the page's scripts have
  // run): making one takes the browser a while (on a software GPU a large
  // part of the start-up), and the game's own request (web_host.cpp, the
  // same attributes) then gets this one.
  document.addEventListener("DOMContentLoaded", function () {
    try {
      window.Module.canvas.getContext("webgl2", {
        alpha: false,
        depth: false,
        stencil: false,
        antialias: false,
        premultipliedAlpha: true,
        preserveDrawingBuffer: false,
        powerPreference: "high-performance",
        failIfMajorPerformanceCaveat: false,
      });
    } catch (e) {
      // The game reports a missing WebGL2 itself.
    }
  });

  // No page scrolling, pull-to-refresh, pinch or double-tap zoom around the
  // canvas either (the canvas itself refuses them in the game runtime).
  document.addEventListener("touchmove", function (e) { if (!inShareBox(e)) e.preventDefault(); }, { passive: false });
  document.addEventListener("gesturestart", function (e) { e.preventDefault(); });
  document.addEventListener("contextmenu", function (e) { if (!inShareBox(e)) e.preventDefault(); });

  // The installed app in full screen keeps to portrait (a browser tab
  // cannot lock; there the page asks the player to turn the phone).
  function lockPortrait() {
    var fullscreen = window.matchMedia && (window.matchMedia("(display-mode: fullscreen)").matches ||
                                           window.matchMedia("(display-mode: standalone)").matches);
    if (fullscreen && screen.orientation && screen.orientation.lock) {
      screen.orientation.lock("portrait").catch(function () {});
    }
  }
  lockPortrait();
  document.addEventListener("fullscreenchange", lockPortrait);

  // The service worker, registered once the first frame is drawn: by then
  // the page has fetched every file of the build, and the worker fills its
  // cache from the browser's copies (sw.js) instead of downloading the build
  // a second time while the game's own files are still arriving.
  function registerWorker() {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register("sw.js").catch(function (e) {
      console.warn("sandblobs: offline play is not available: " + e);
    });
  }
  var firstFrame = window.Module.sbOnFirstFrame;
  window.Module.sbOnFirstFrame = function () {
    firstFrame();
    setTimeout(registerWorker, 0);
  };
})();
