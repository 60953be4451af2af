// The page runtime of the web build, linked in front of the generated module
// (--pre-js), so it runs inside the module's scope and sees FS and IDBFS.
//
// In order:
//   1. options from the page address: ?clock=fixed gives every frame exactly
//      1/60 s (as headless runs do), ?paused=1 starts with the frame loop
//      stopped (frames then run through sandblobs.step), ?level=N (for
//      development) starts on level N as a replay, never writing the save
//      file;
//   2. before main(): the data folder /data is mounted on IndexedDB (IDBFS)
//      and filled from it; main() waits for this, so the game's progress
//      store reads the save file that an earlier visit wrote;
//   3. after every frame the C++ host calls sbPollData: when a file of the
//      folder changed, the folder is written back to IndexedDB (FS.syncfs),
//      one write at a time, again at once if something changed meanwhile;
//      also when the page is hidden or closed. Changes are counted where
//      they happen (the file system calls that write, truncate, rename,
//      remove or make something under the folder), so a frame that changed
//      nothing costs one comparison and makes no garbage; a fingerprint of
//      the folder (each file's path, size and modification time) backs this
//      up every two seconds and is what the test interface compares;
//   4. touch and mouse events on the canvas become finger events in canvas
//      pixels with the origin at the bottom left (the mouse is one finger);
//      the browser's own scrolling, zooming and long-press menu are refused;
//   6. sound: on the first touch, click or key the audio context is made
//      and resumed (browsers allow it only then); the C++ host queues the
//      frames its mixer rendered (sbAudioQueue) into an AudioWorklet that
//      plays them in order, or a script processor where there are no
//      worklets, and asks how many are still queued (sbAudioQueued);
//      Escape is the game's back key;
//   5. the player's comfort: prefers-reduced-motion and the safe-area insets
//      (env(safe-area-inset-*) measured against the canvas) for the host to
//      read every frame; a screen wake lock held while a level is played
//      (the host says when) and taken again when the page is visible again;
//      the browser's Back closes what the game has open, else asks before
//      leaving (a history entry of our own catches it); the progress file
//      downloaded or read back; persistent storage asked for, its answer
//      kept for the settings panel;
//   6. window.sandblobs: the page's interface for tests and tools.
//
// Invariant: IndexedDB holds what the folder held at the last completed
// write; a failed write is retried after a pause, never dropped silently.

var sbDataDir = "/data";
var sbMouseFinger = -1;

Module["sbOptions"] = Module["sbOptions"] || (function () {
  var options = {};
  if (typeof location !== "undefined") {
    var query = new URLSearchParams(location.search);
    options.fixedClock = query.get("clock") === "fixed";
    options.paused = query.get("paused") === "1";
    var level = query.get("level");
    if (level !== null && /^[1-9][0-9]{0,5}$/.test(level)) options.level = Number(level);
    else if (level !== null) console.warn("sandblobs: ?level= needs a level number of 1 or more, not '" + level + "'");
  }
  return options;
})();

// ---- the data folder ------------------------------------------------------

var sbData = {
  mounted: false,
  busy: false,       // a write to IndexedDB is under way
  synced: null,      // fingerprint of the folder at the last completed write
  changes: 0,        // changes to the folder counted so far
  syncedChanges: 0,  // the count when the last completed write started
  checkedAt: 0,      // when the fingerprint was last compared (ms)
  syncs: 0,          // completed writes
  lastError: null,
  retryAt: 0,        // after a failed write, no new attempt before this time
  waiters: [],
};
var sbFingerprintPeriodMs = 2000;

function sbDataFingerprint() {
  var parts = [];
  function walk(dir) {
    var names;
    try {
      names = FS.readdir(dir);
    } catch (e) {
      return;
    }
    names.sort();
    for (var i = 0; i < names.length; ++i) {
      var name = names[i];
      if (name === "." || name === "..") continue;
      var path = dir + "/" + name;
      var st = FS.stat(path);
      if (FS.isDir(st.mode)) {
        parts.push(path + "/");
        walk(path);
      } else {
        parts.push(path + ":" + st.size + ":" + st.mtime.getTime());
      }
    }
  }
  walk(sbDataDir);
  return parts.join("|");
}

// Counts every change the file system makes under the data folder: the
// calls below are the ones the C library's writes, renames, removals and
// the IndexedDB mount itself go through.
function sbWatchData() {
  function under(path) {
    if (typeof path !== "string") return false;
    var full = PATH_FS.resolve(path);
    return full === sbDataDir || full.indexOf(sbDataDir + "/") === 0;
  }
  function nodePath(node) {
    try {
      return typeof node === "string" ? node : FS.getPath(node);
    } catch (e) {
      return null;
    }
  }
  function streamPath(fd) {
    var stream = FS.getStream(fd);
    return stream ? stream.path : null;
  }
  var writeFlags = 3 | 64 | 512 | 1024;  // O_WRONLY | O_RDWR, O_CREAT, O_TRUNC, O_APPEND
  var watched = {
    write: function (stream) { return stream && stream.path; },
    open: function (path, flags) {
      var writes = typeof flags === "string" ? /[wa+]/.test(flags) : (flags & writeFlags) !== 0;
      return writes ? path : null;
    },
    truncate: nodePath,
    ftruncate: streamPath,
    mknod: nodePath,
    mkdir: nodePath,
    symlink: function (oldpath, newpath) { return newpath; },
    rename: function (oldpath, newpath) { return under(oldpath) ? oldpath : newpath; },
    rmdir: nodePath,
    unlink: nodePath,
    chmod: nodePath,
    utime: nodePath,
  };
  Object.keys(watched).forEach(function (name) {
    var call = FS[name];
    var pathOf = watched[name];
    FS[name] = function () {
      var result = call.apply(this, arguments);
      if (under(pathOf.apply(null, arguments))) sbData.changes += 1;
      return result;
    };
  });
}

// Resolves the flush() promises once IndexedDB holds the folder as it is
// (false when there is no persistent folder).
function sbDataSettle() {
  if (sbData.mounted && (sbData.busy || sbDataFingerprint() !== sbData.synced)) return;
  var waiters = sbData.waiters;
  sbData.waiters = [];
  waiters.forEach(function (resolve) { resolve(sbData.mounted); });
}

function sbDataWrite() {
  if (!sbData.mounted || sbData.busy) return;
  sbData.busy = true;
  var fingerprint = sbDataFingerprint();
  var changes = sbData.changes;
  FS.syncfs(false, function (err) {
    sbData.busy = false;
    if (err) {
      sbData.lastError = String(err && err.message || err);
      sbData.retryAt = Date.now() + 2000;
      console.warn("sandblobs: could not write the data folder to IndexedDB: " + sbData.lastError);
    } else {
      sbData.synced = fingerprint;
      sbData.syncedChanges = changes;
      sbData.syncs += 1;
      sbData.lastError = null;
    }
    // A file that changed while the write ran goes out at once.
    if (!err && (sbData.changes !== sbData.syncedChanges || sbDataFingerprint() !== sbData.synced)) {
      sbDataWrite();
      return;
    }
    sbDataSettle();
  });
}

Module["sbPollData"] = function () {
  if (!sbData.mounted || sbData.busy) return;
  var now = Date.now();
  if (now < sbData.retryAt) return;
  var changed = sbData.changes !== sbData.syncedChanges;
  if (!changed && now - sbData.checkedAt >= sbFingerprintPeriodMs) {
    sbData.checkedAt = now;
    changed = sbDataFingerprint() !== sbData.synced;
  }
  if (changed) sbDataWrite();
};

Module["preRun"] = [].concat(Module["preRun"] || [], [function () {
  sbWatchData();
  FS.mkdir(sbDataDir);
  try {
    FS.mount(IDBFS, {}, sbDataDir);
  } catch (e) {
    console.warn("sandblobs: no persistent storage; progress lasts until the page closes: " + e);
    return;
  }
  addRunDependency("sandblobs-data");
  FS.syncfs(true, function (err) {
    if (err) {
      sbData.lastError = String(err && err.message || err);
      console.warn("sandblobs: could not read the data folder from IndexedDB: " + sbData.lastError);
    }
    sbData.mounted = true;
    sbData.synced = err ? "" : sbDataFingerprint();
    sbData.syncedChanges = sbData.changes;  // what was just read is in IndexedDB
    removeRunDependency("sandblobs-data");
  });
  sbAskPersistentStorage();
}]);

// Persistent storage: some browsers clear a site's storage after days
// without a visit unless the site may keep it. The answer is kept for the
// settings panel: "granted", "refused", "unavailable" or "asking".
var sbStorage = { state: "asking" };
function sbAskPersistentStorage() {
  var storage = typeof navigator !== "undefined" ? navigator.storage : null;
  if (!storage || !storage.persist) {
    sbStorage.state = "unavailable";
    return;
  }
  var persisted = storage.persisted ? storage.persisted() : Promise.resolve(false);
  persisted
    .then(function (already) { return already || storage.persist(); })
    .then(function (granted) { sbStorage.state = granted ? "granted" : "refused"; })
    .catch(function () { sbStorage.state = "unavailable"; });
}

if (typeof document !== "undefined") {
  // Leaving the page: compare the fingerprint too, whenever it was last done.
  var sbLeaving = function () {
    sbData.checkedAt = 0;
    Module["sbPollData"]();
  };
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") sbLeaving();
  });
  window.addEventListener("pagehide", sbLeaving);
}

// ---- comfort ---------------------------------------------------------------

// prefers-reduced-motion, kept current for the host (sb_web_js_reduced_motion).
if (typeof window !== "undefined" && window.matchMedia) {
  var sbMotionQuery = window.matchMedia("(prefers-reduced-motion: reduce)");
  Module["sbReducedMotion"] = sbMotionQuery.matches;
  var sbOnMotion = function (e) { Module["sbReducedMotion"] = e.matches; };
  if (sbMotionQuery.addEventListener) sbMotionQuery.addEventListener("change", sbOnMotion);
  else if (sbMotionQuery.addListener) sbMotionQuery.addListener(sbOnMotion);
}

// The safe-area insets on the canvas's edges, CSS pixels [left, top, right,
// bottom]: env(safe-area-inset-*) is measured on the viewport, so each inset
// counts only where it reaches over the canvas.
function sbMeasureSafeArea() {
  var canvas = sbCanvas();
  if (!canvas || typeof document === "undefined" || !document.body) return;
  var probe = document.getElementById("sb-safe-area");
  if (!probe) {
    probe = document.createElement("div");
    probe.id = "sb-safe-area";
    probe.style.cssText = "position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;" +
      "padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) " +
      "env(safe-area-inset-left)";
    document.body.appendChild(probe);
  }
  var cs = getComputedStyle(probe);
  var r = canvas.getBoundingClientRect();
  var vw = window.innerWidth, vh = window.innerHeight;
  Module["sbSafeArea"] = [
    Math.max(0, (parseFloat(cs.paddingLeft) || 0) - r.left),
    Math.max(0, (parseFloat(cs.paddingTop) || 0) - r.top),
    Math.max(0, (parseFloat(cs.paddingRight) || 0) - (vw - r.right)),
    Math.max(0, (parseFloat(cs.paddingBottom) || 0) - (vh - r.bottom)),
  ];
}
if (typeof window !== "undefined") {
  window.addEventListener("resize", sbMeasureSafeArea);
  window.addEventListener("orientationchange", sbMeasureSafeArea);
  window.addEventListener("load", sbMeasureSafeArea);
}

// The screen wake lock while a level is played: taken when the host says a
// level is on, again whenever the page becomes visible during one (the
// browser drops it when the page is hidden), released on the start screen.
var sbWake = { playing: false, sentinel: null, requests: 0, releases: 0, lastError: null };
function sbTakeWakeLock() {
  var wl = typeof navigator !== "undefined" ? navigator.wakeLock : null;
  if (!wl || !sbWake.playing || sbWake.sentinel || document.visibilityState !== "visible") return;
  sbWake.requests += 1;
  sbWake.sentinel = "pending";
  wl.request("screen").then(function (sentinel) {
    if (!sbWake.playing) {
      // The level ended while the request was on its way.
      sbWake.sentinel = null;
      sbWake.releases += 1;
      sentinel.release().catch(function () {});
      return;
    }
    sbWake.sentinel = sentinel;
    sentinel.addEventListener("release", function () {
      if (sbWake.sentinel === sentinel) sbWake.sentinel = null;
    });
  }).catch(function (e) {
    sbWake.sentinel = null;
    sbWake.lastError = String(e && e.message || e);
  });
}
function sbDropWakeLock() {
  var sentinel = sbWake.sentinel;
  if (sentinel === "pending") return;  // released when it arrives
  sbWake.sentinel = null;
  if (sentinel) {
    sbWake.releases += 1;
    sentinel.release().catch(function () {});
  }
}
Module["sbSetPlaying"] = function (playing) {
  sbWake.playing = playing;
  if (playing) sbTakeWakeLock();
  else sbDropWakeLock();
};
if (typeof document !== "undefined") {
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "visible") sbTakeWakeLock();
  });
}

// The browser's Back (Android's back button): our own history entry takes
// it. The game closes what it has open; with nothing open the page asks
// before leaving, and stays (with a fresh entry) unless the player agrees.
var sbBack = { armed: false, leaving: false, closed: 0, asked: 0 };
var sbLeaveQuestion = "Leave Sandblobs? Your progress is saved.";
function sbArmBack() {
  if (typeof history === "undefined" || !history.pushState) return;
  history.pushState({ sandblobs: "back" }, "");
  sbBack.armed = true;
}
if (typeof window !== "undefined") {
  window.addEventListener("popstate", function () {
    if (!sbBack.armed || sbBack.leaving) return;
    // The game's back key for its next frame; its answer comes after it.
    sbBack.pending = true;
    ccall("sb_web_back", null, [], []);
  });
}
Module["sbBackResult"] = function (taken) {
  // Only the browser's Back waits for an answer (Escape presses the key too).
  if (!sbBack.pending) return;
  sbBack.pending = false;
  if (taken) {
    sbBack.closed += 1;
    sbArmBack();
    return;
  }
  sbBack.asked += 1;
  if (window.confirm(sbLeaveQuestion)) {
    sbBack.leaving = true;
    history.back();
  } else {
    sbArmBack();
  }
};

// The progress file: downloaded as it is, or chosen by the player and
// handed to the game, which reads it through its strict reader (a refused
// file changes nothing; the game's settings panel says why).
var sbSaveName = "kezc9de32XC2.dat";
function sbExportProgress(path) {
  var bytes;
  try {
    bytes = FS.readFile(path || sbDataDir + "/" + sbSaveName);
  } catch (e) {
    return false;
  }
  var url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  var a = document.createElement("a");
  a.href = url;
  a.download = "sandblobs-progress.dat";
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
  return true;
}
function sbHandOver(bytes) {
  var data = new Uint8Array(bytes);
  ccall("sb_web_imported_file", null, ["array", "number"], [data, data.length]);
}
// Opens the browser's file chooser; the chosen file goes to the game.
function sbChooseProgressFile() {
  var input = document.createElement("input");
  input.type = "file";
  input.accept = ".dat,application/octet-stream";
  input.addEventListener("change", function () {
    var file = input.files && input.files[0];
    if (!file) return;
    // A file far too big for progress: the game refuses it unread.
    if (file.size > 4096) return sbHandOver(new Uint8Array(4097));
    file.arrayBuffer().then(sbHandOver, function () { sbHandOver(new Uint8Array(0)); });
  });
  input.click();
}
Module["sbExportProgress"] = sbExportProgress;
Module["sbChooseProgressFile"] = sbChooseProgressFile;
Module["sbStorageState"] = function () { return sbStorage.state; };

// ---- touch and mouse ------------------------------------------------------

function sbCanvas() {
  return Module["canvas"] || document.getElementById("canvas");
}

// The canvas's CSS size [width, height] for the frame loop, measured again
// only after a ResizeObserver saw the canvas change (measuring in every
// frame made the browser lay out the page in every frame).
var sbCanvasCss = null;
Module["sbCanvasCssSize"] = function () {
  if (sbCanvasCss) return sbCanvasCss;
  var canvas = sbCanvas();
  var r = canvas.getBoundingClientRect();
  var size = [r.width, r.height];
  if (typeof ResizeObserver === "undefined") return size;  // measured every time
  if (!canvas.sbSizeObserved) {
    canvas.sbSizeObserved = true;
    new ResizeObserver(function () { sbCanvasCss = null; }).observe(canvas);
  }
  sbCanvasCss = size;
  return size;
};

// Client (CSS) coordinates -> canvas pixels, origin at the bottom left.
function sbCanvasPoint(canvas, clientX, clientY) {
  var r = canvas.getBoundingClientRect();
  var sx = r.width > 0 ? canvas.width / r.width : 1;
  var sy = r.height > 0 ? canvas.height / r.height : 1;
  return [(clientX - r.left) * sx, canvas.height - (clientY - r.top) * sy];
}

function sbFinger(kind, id, clientX, clientY) {
  var p = sbCanvasPoint(sbCanvas(), clientX, clientY);
  Module["_sb_web_finger"](kind, id, p[0], p[1]);
}

function sbAttachInput() {
  var canvas = sbCanvas();
  if (!canvas || canvas.sbInputAttached) return;
  canvas.sbInputAttached = true;
  function touchHandler(kind) {
    return function (e) {
      e.preventDefault();  // no scrolling, zooming, emulated mouse events
      for (var i = 0; i < e.changedTouches.length; ++i) {
        var t = e.changedTouches[i];
        sbFinger(kind, t.identifier, t.clientX, t.clientY);
      }
    };
  }
  var opts = { passive: false };
  canvas.addEventListener("touchstart", touchHandler(0), opts);
  canvas.addEventListener("touchmove", touchHandler(1), opts);
  canvas.addEventListener("touchend", touchHandler(2), opts);
  canvas.addEventListener("touchcancel", touchHandler(3), opts);

  var mouseDown = false;
  canvas.addEventListener("mousedown", function (e) {
    if (e.button !== 0) return;
    e.preventDefault();
    mouseDown = true;
    sbFinger(0, sbMouseFinger, e.clientX, e.clientY);
  });
  window.addEventListener("mousemove", function (e) {
    if (mouseDown) sbFinger(1, sbMouseFinger, e.clientX, e.clientY);
  });
  window.addEventListener("mouseup", function (e) {
    if (!mouseDown || e.button !== 0) return;
    mouseDown = false;
    sbFinger(2, sbMouseFinger, e.clientX, e.clientY);
  });
  window.addEventListener("blur", function () {
    if (!mouseDown) return;
    mouseDown = false;
    var r = canvas.getBoundingClientRect();
    sbFinger(3, sbMouseFinger, r.left, r.top);
  });
  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  canvas.addEventListener("dblclick", function (e) { e.preventDefault(); });
  canvas.addEventListener("gesturestart", function (e) { e.preventDefault(); });
}

Module["preRun"].push(sbAttachInput);

// ---- sound ----------------------------------------------------------------

var sbAudio = {
  ctx: null,
  mode: null,        // "worklet" or "script" once the graph is up
  node: null,
  written: 0,        // frames handed to the worklet
  startTime: 0,      // context time at which the worklet's frame 0 played
  fifo: [],          // script processor: queued blocks of interleaved frames
  fifoFrames: 0,
  handed: 0,         // frames handed over in all
  peak: 0,           // the largest sample handed over since audio() last asked
};

// Plays queued blocks of interleaved stereo frames in order into the output
// channels L and R (R may be L itself), silence when none is left; `s` holds
// the queue and the frame offset in its first block. Gives the frames taken
// from the queue. The same text runs in
// the worklet and in the script processor: the page's thread only copies
// each block out of the heap, and the audio thread splits the channels.
function sbAudioPlay(s, L, R) {
  var i = 0;
  while (i < L.length && s.q.length) {
    var c = s.q[0], o = s.off, n = Math.min(L.length - i, (c.length >> 1) - o);
    for (var k = 0; k < n; ++k, ++o, ++i) {
      L[i] = c[2 * o];
      R[i] = c[2 * o + 1];
    }
    s.off = o;
    if (2 * o >= c.length) {
      s.q.shift();
      s.off = 0;
    }
  }
  var played = i;
  for (; i < L.length; ++i) {
    L[i] = 0;
    R[i] = 0;
  }
  return played;
}

var sbAudioWorkletSource =
  "var sbAudioPlay = " + sbAudioPlay.toString() + ";" +
  "class SbFeed extends AudioWorkletProcessor {" +
  "  constructor() { super(); this.q = []; this.off = 0; this.port.onmessage = (e) => this.q.push(e.data); }" +
  "  process(inputs, outputs) {" +
  "    sbAudioPlay(this, outputs[0][0], outputs[0][1] || outputs[0][0]);" +
  "    return true;" +
  "  }" +
  "}" +
  "registerProcessor('sb-feed', SbFeed);";

function sbAudioScriptProcessor(ctx) {
  var node = ctx.createScriptProcessor(1024, 0, 2);
  var feed = { q: sbAudio.fifo, off: 0 };
  node.onaudioprocess = function (e) {
    var L = e.outputBuffer.getChannelData(0), R = e.outputBuffer.getChannelData(1);
    sbAudio.fifoFrames -= sbAudioPlay(feed, L, R);
  };
  node.connect(ctx.destination);
  sbAudio.node = node;
  sbAudio.mode = "script";
}

function sbAudioStart() {
  if (sbAudio.ctx) {
    if (sbAudio.ctx.state !== "running") sbAudio.ctx.resume().catch(function () {});
    return;
  }
  var AC = typeof window !== "undefined" && (window.AudioContext || window.webkitAudioContext);
  if (!AC) return;
  var ctx;
  try {
    ctx = new AC({ sampleRate: 48000, latencyHint: "interactive" });
  } catch (e) {
    console.warn("sandblobs: no sound: " + e);
    return;
  }
  sbAudio.ctx = ctx;
  if (ctx.audioWorklet && typeof AudioWorkletNode !== "undefined") {
    var url = URL.createObjectURL(new Blob([sbAudioWorkletSource], { type: "application/javascript" }));
    ctx.audioWorklet.addModule(url).then(function () {
      var node = new AudioWorkletNode(ctx, "sb-feed", { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
      node.connect(ctx.destination);
      sbAudio.node = node;
      sbAudio.written = 0;
      sbAudio.startTime = ctx.currentTime;
      sbAudio.mode = "worklet";
    }).catch(function (e) {
      console.warn("sandblobs: no audio worklet (" + e + "); using a script processor");
      sbAudioScriptProcessor(ctx);
    });
  } else {
    sbAudioScriptProcessor(ctx);
  }
  ctx.resume().catch(function () {});
}

Module["sbAudioQueued"] = function () {
  var ctx = sbAudio.ctx;
  if (!ctx || ctx.state !== "running" || !sbAudio.mode) return -1;
  if (sbAudio.mode === "script") return sbAudio.fifoFrames;
  var played = (ctx.currentTime - sbAudio.startTime) * ctx.sampleRate;
  var queued = sbAudio.written - played;
  if (queued < 0) {
    // The worklet ran dry (it played silence meanwhile): start counting again.
    sbAudio.startTime = ctx.currentTime - sbAudio.written / ctx.sampleRate;
    queued = 0;
  }
  return queued | 0;
};

// Queues `frames` interleaved stereo frames from the heap; `peak` is their
// largest magnitude (the host finds it, a loop over the samples here cost
// the page's thread milliseconds a frame). One copy, no loop: the audio
// thread splits the channels.
Module["sbAudioQueue"] = function (ptr, frames, peak) {
  if (!sbAudio.mode || frames <= 0) return;
  var block = HEAPF32.slice(ptr >> 2, (ptr >> 2) + 2 * frames);
  sbAudio.peak = Math.max(sbAudio.peak, peak);
  sbAudio.handed += frames;
  if (sbAudio.mode === "worklet") {
    sbAudio.node.port.postMessage(block, [block.buffer]);
    sbAudio.written += frames;
  } else {
    sbAudio.fifo.push(block);
    sbAudio.fifoFrames += frames;
  }
};

if (typeof document !== "undefined") {
  ["touchstart", "touchend", "mousedown", "mouseup", "pointerup", "click", "keydown"].forEach(function (type) {
    document.addEventListener(type, sbAudioStart, { capture: true, passive: true });
  });
  document.addEventListener("keydown", function (e) {
    if (e.key === "Escape" && !e.repeat && Module["_sb_web_back"]) Module["_sb_web_back"]();
  });
}

// ---- window.sandblobs -----------------------------------------------------

function sbJson(text) {
  return text == null ? null : JSON.parse(text);
}

if (typeof window !== "undefined") {
  var sbFirstFrame = {};
  sbFirstFrame.promise = new Promise(function (resolve) { sbFirstFrame.resolve = resolve; });
  var pageOnFirstFrame = Module["sbOnFirstFrame"];
  Module["sbOnFirstFrame"] = function () {
    // Milliseconds from the start of the navigation to the first drawn frame.
    window.sandblobs.firstFrameMs = performance.now();
    if (performance.mark) performance.mark("sandblobs-first-frame");
    window.sandblobs.started = true;
    sbMeasureSafeArea();
    sbArmBack();
    if (pageOnFirstFrame) pageOnFirstFrame();
    sbFirstFrame.resolve();
  };
  Module["sbOnHostReady"] = function () { window.sandblobs.hosted = true; };
  var pageOnError = Module["sbOnError"];
  Module["sbOnError"] = function (text) {
    window.sandblobs.error = text;
    if (pageOnError) pageOnError(text);
  };

  window.sandblobs = {
    /// Resolves once the first frame has been drawn.
    ready: sbFirstFrame.promise,
    /// The game is built and its frame loop set up (frames may be paused).
    hosted: false,
    /// The first frame has been drawn.
    started: false,
    /// Milliseconds from the start of the navigation to the first drawn frame.
    firstFrameMs: null,
    error: null,
    /// The state object of `sandblobs-cli run --state`.
    state: function () { return sbJson(ccall("sb_web_state", "string", [], [])); },
    /// Screen size in pixels, frame count, clock mode.
    info: function () { return sbJson(ccall("sb_web_info", "string", [], [])); },
    /// The engine's touch lists of the recent frames after `sinceFrame`
    /// (only frames that had touches): [{frame, touches: [{finger, phase, x, y}]}].
    touches: function (sinceFrame) {
      return sbJson(ccall("sb_web_touches", "string", ["number"], [sinceFrame || 0]));
    },
    /// Presses a control of the game by name ("play", "hint", "reset", "skip", "next").
    press: function (name) { return ccall("sb_web_press", "number", ["string"], [name]) === 1; },
    /// A named query of the game (null when the game offers none by that name).
    query: function (name) { return sbJson(ccall("sb_web_query", "string", ["string"], [name])); },
    /// Canvas pixel (bottom-left origin) of the world point (x, y, 0).
    worldToScreen: function (x, y) {
      return sbJson(ccall("sb_web_world_to_screen", "string", ["number", "number"], [x, y]));
    },
    /// Page (CSS) coordinates of the world point (x, y, 0), for driving input.
    worldToClient: function (x, y) {
      var p = this.worldToScreen(x, y);
      if (!p) return null;
      var canvas = sbCanvas();
      var r = canvas.getBoundingClientRect();
      return [r.left + p[0] * r.width / canvas.width, r.top + (canvas.height - p[1]) * r.height / canvas.height];
    },
    data: {
      directory: sbDataDir,
      /// Replaces a file of the data folder (text or a Uint8Array) through
      /// the engine's atomic write.
      write: function (name, data) {
        var bytes = typeof data === "string" ? new TextEncoder().encode(data) : new Uint8Array(data);
        return ccall("sb_web_write_data", "number", ["string", "array", "number"], [name, bytes, bytes.length]) === 1;
      },
      /// The file's bytes (Uint8Array), or null.
      read: function (name) {
        var bytes = sbJson(ccall("sb_web_read_data", "string", ["string"], [name]));
        return bytes ? new Uint8Array(bytes) : null;
      },
      readText: function (name) {
        var bytes = this.read(name);
        return bytes ? new TextDecoder().decode(bytes) : null;
      },
      /// True when IndexedDB holds the folder as it is now.
      synced: function () {
        return sbData.mounted && !sbData.busy && sbDataFingerprint() === sbData.synced;
      },
      /// Completed writes to IndexedDB since the page loaded.
      syncs: function () { return sbData.syncs; },
      lastError: function () { return sbData.lastError; },
      /// Resolves (true) once IndexedDB holds the folder as it is now; false
      /// when the page has no persistent folder.
      flush: function () {
        return new Promise(function (resolve) {
          sbData.waiters.push(resolve);
          sbData.retryAt = 0;
          sbData.checkedAt = 0;
          Module["sbPollData"]();
          sbDataSettle();
        });
      },
    },
    /// Comfort: the wake lock's record, Back's record, the storage answer.
    wakeLock: function () {
      return { playing: sbWake.playing, held: !!sbWake.sentinel && sbWake.sentinel !== "pending",
               requests: sbWake.requests, releases: sbWake.releases, lastError: sbWake.lastError };
    },
    back: function () { return { armed: sbBack.armed, closed: sbBack.closed, asked: sbBack.asked }; },
    storage: function () { return sbStorage.state; },

    /// Sends a design event through the engine's analytics sink.
    designEvent: function (text) { ccall("sb_web_design_event", null, ["string"], [text]); },
    /// "fixed": every frame lasts exactly 1/60 s; "real": the browser's clock.
    setClock: function (mode) { ccall("sb_web_set_clock", null, ["number"], [mode === "fixed" ? 1 : 0]); },
    pause: function () { ccall("sb_web_set_paused", null, ["number"], [1]); },
    resume: function () { ccall("sb_web_set_paused", null, ["number"], [0]); },
    /// Engine::Frame durations (ms) of the frames since the last call.
    frameTimes: function () { return sbJson(ccall("sb_web_frame_times", "string", [], [])); },
    /// The sound: the audio context's state ("none" before the first touch
    /// or click, then "suspended" or "running"), the graph ("worklet",
    /// "script" or null), the frames still queued and those handed over,
    /// and the largest sample handed over since the previous call.
    audio: function () {
      var peak = sbAudio.peak;
      sbAudio.peak = 0;
      return {
        peak: peak,
        state: sbAudio.ctx ? sbAudio.ctx.state : "none",
        mode: sbAudio.mode,
        sampleRate: sbAudio.ctx ? sbAudio.ctx.sampleRate : null,
        queued: Module["sbAudioQueued"](),
        handed: sbAudio.handed,
      };
    },
    /// Whole-frame durations (ms) since the last call: everything the game
    /// runs in an animation frame, Engine::Frame included.
    hostFrameTimes: function () { return sbJson(ccall("sb_web_host_frame_times", "string", [], [])); },
    /// Frames run so far.
    frameCount: function () { return Module["_sb_web_frame_count"](); },
    /// Pixels of the world's picture in the last frame (drawn at a lower
    /// resolution than the canvas when frames run long) and of the canvas.
    pixelsDrawn: function () {
      var c = sbCanvas();
      return { world: Module["_sb_web_world_pixels"](), canvas: c.width * c.height };
    },
    /// Runs n frames of 1/60 s now.
    step: function (n) { ccall("sb_web_step", null, ["number"], [n || 1]); },
  };
}
