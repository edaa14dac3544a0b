// Injected by the host into every page before the page's own scripts run.
// Defines window.__rvHost.invoke(name, args) -> Promise: resolves with the command's result,
// rejects with the host's error text itself.
//
// Small calls travel over QWebChannel. Big texts (the whole database on every save and load)
// would cost seconds there, so they take faster paths: a big string argument is staged in a
// page variable that the host reads with runJavaScript, and a big string result is fetched by
// XMLHttpRequest from the program's own scheme.
(function () {
  'use strict';
  if (window.__rvHost) return;

  var STAGE_THRESHOLD = 64 * 1024;
  var pending = new Map();
  var staged = new Map();
  var seq = 0;
  // Call ids are unique across reloads, so the host can never mistake an earlier page's text
  // for this page's.
  var pageTag = (function () {
    var b = new Uint32Array(2);
    crypto.getRandomValues(b);
    return b[0].toString(36) + b[1].toString(36);
  })();
  var last = null; // { key, value }: the newest big text sent to the host
  var bridgePromise = null;

  function bridge() {
    if (!bridgePromise) {
      bridgePromise = new Promise(function (resolve, reject) {
        if (typeof qt === 'undefined' || !qt.webChannelTransport || typeof QWebChannel === 'undefined') {
          reject('Host bridge is not available');
          return;
        }
        new QWebChannel(qt.webChannelTransport, function (channel) {
          var b = channel.objects.rvBridge;
          b.reply.connect(onReply);
          resolve(b);
        });
      });
    }
    return bridgePromise;
  }

  // Bytes or text from the program's own scheme; `what` names it in the failure text.
  function fetchFromHost(path, binary, what) {
    return new Promise(function (resolve, reject) {
      var xhr = new XMLHttpRequest();
      xhr.open('GET', path, true);
      if (binary) xhr.responseType = 'arraybuffer';
      else xhr.overrideMimeType('text/plain; charset=utf-8');
      xhr.onload = function () {
        if (xhr.status === 200 || xhr.status === 0) resolve(binary ? new Uint8Array(xhr.response) : xhr.responseText);
        else reject(what + ' could not be fetched (' + xhr.status + ')');
      };
      xhr.onerror = function () { reject(what + ' could not be fetched'); };
      xhr.send();
    });
  }

  // Big binary results cross on a worker's thread (see fetch-worker.js); where no worker starts,
  // the page fetches them itself.
  var fetcher = null;
  var fetching = new Map();
  var fetchSeq = 0;
  function workerFetch(path, what) {
    if (fetcher === null) {
      try {
        fetcher = new Worker('/__rv/fetch-worker.js');
      } catch (e) {
        fetcher = false;
      }
      if (fetcher) {
        fetcher.onmessage = function (e) {
          var f = fetching.get(e.data.id);
          if (!f) return;
          fetching.delete(e.data.id);
          if (e.data.bytes) f.resolve(new Uint8Array(e.data.bytes));
          else f.reject(f.what + ' could not be fetched' + (e.data.failed ? '' : ' (' + e.data.status + ')'));
        };
        // A worker whose script did not load has fetched nothing: what it was asked for is
        // fetched here instead, and so is everything after.
        fetcher.onerror = function (e) {
          if (e && e.preventDefault) e.preventDefault();
          fetcher = false;
          var left = Array.from(fetching.values());
          fetching.clear();
          for (var f of left) fetchFromHost(f.path, true, f.what).then(f.resolve, f.reject);
        };
      }
    }
    if (!fetcher) return fetchFromHost(path, true, what);
    return new Promise(function (resolve, reject) {
      var id = ++fetchSeq;
      fetching.set(id, { resolve: resolve, reject: reject, path: path, what: what });
      fetcher.postMessage({ id: id, path: path });
    });
  }

  function fetchLarge(id, binary) {
    var path = '/__rv/result/' + encodeURIComponent(id);
    var what = 'Host result ' + id;
    return binary ? workerFetch(path, what) : fetchFromHost(path, false, what);
  }

  // db.json's sealed bytes, which the host read while the engine started: asked for now, so that
  // they cross while the page's own script loads. The first read of db.json takes them once the
  // host confirms they are still current (no write came between); otherwise it reads as usual.
  // A worker's thread drains the transfer while this one runs the page's script.
  var ahead = null;
  if (window.top === window && location.protocol === 'rv:') {
    // Nothing there (or a failed fetch) is null.
    ahead = workerFetch('/__rv/ahead/db', 'db.json read ahead')
      .catch(function () { return null; })
      .then(function (bytes) {
        // On the page's timeline beside the load's own phases, for the start benchmark.
        if (window.performance && performance.mark) performance.mark('rv:ahead');
        return bytes;
      });
    // Not taken (a first start shows the setup instead): let the bytes go.
    setTimeout(function () { ahead = null; }, 120000);
  }

  function readAhead(args) {
    var bytes = ahead;
    ahead = null;
    function ordinary() { return send('read_db_sealed', args); }
    return send('db_ahead_current', {}).then(function (current) {
      if (window.performance && performance.mark) performance.mark('rv:ahead-current');
      return bytes.then(function (b) { return current === true && b ? b : ordinary(); });
    }, ordinary);
  }

  function onReply(id, text) {
    var p = pending.get(id);
    if (!p) return;
    pending.delete(id);
    for (var key of p.stagedKeys) {
      var k = id + '/' + (key.charAt(0) === '#' ? key.slice(1) : key);
      // The newest big text stays with the page, so that the next call sending the very same
      // text (a save sends the backup and then the database write) can name it instead.
      if (last && last.key === k) continue;
      staged.delete(k);
    }
    var reply;
    try { reply = JSON.parse(text); } catch (e) { p.reject('Malformed host reply: ' + String(e)); return; }
    if (Object.prototype.hasOwnProperty.call(reply, 'error')) p.reject(reply.error);
    else if (typeof reply.large === 'string') fetchLarge(reply.large, reply.binary === true).then(p.resolve, p.reject);
    else p.resolve(reply.ok === undefined ? null : reply.ok);
  }

  // Read by the host (runJavaScript) while it handles a call with staged arguments: first the
  // number of slices, then every slice at once, so that the page converting one slice overlaps
  // the host converting another.
  var SLICE = 2 * 1024 * 1024;
  Object.defineProperty(window, '__rvSlices', {
    value: function (key) {
      var v = staged.get(key);
      if (v === undefined) return -1;
      return Math.ceil((typeof v === 'string' ? v.length : v.byteLength) / SLICE);
    },
  });
  // A slice never ends between the two halves of a surrogate pair, which would turn the
  // character into two replacement marks on the host's side.
  function boundary(v, i) {
    var b = Math.min(i * SLICE, v.length);
    if (b > 0 && b < v.length) {
      var c = v.charCodeAt(b - 1);
      if (c >= 0xd800 && c <= 0xdbff) b++;
    }
    return b;
  }
  Object.defineProperty(window, '__rvSlice', {
    value: function (key, i) {
      var v = staged.get(key);
      if (v === undefined) return null;
      // Bytes go back as an ArrayBuffer, which the host receives as bytes.
      if (typeof v !== 'string') {
        var from = v.byteOffset + i * SLICE;
        return v.buffer.slice(from, Math.min(v.byteOffset + v.byteLength, from + SLICE));
      }
      return v.slice(boundary(v, i), boundary(v, i + 1));
    },
  });

  function invoke(name, args) {
    if (args === undefined || args === null) args = {};
    if (name === 'read_db_sealed' && ahead) return readAhead(args);
    return send(name, args);
  }

  function send(name, args) {
    var id = pageTag + '-' + String(++seq);
    var small = {};
    var stagedKeys = [];
    var reused = {};
    if (typeof args === 'object' && !Array.isArray(args)) {
      for (var key of Object.keys(args)) {
        var v = args[key];
        if (v instanceof ArrayBuffer) v = new Uint8Array(v);
        if (ArrayBuffer.isView(v)) {
          // Bytes always travel staged: the channel carries only text.
          staged.set(id + '/' + key, new Uint8Array(v.buffer, v.byteOffset, v.byteLength));
          stagedKeys.push('#' + key);
        } else if (typeof v === 'string' && v.length > STAGE_THRESHOLD) {
          if (last && last.value === v) {
            reused[key] = last.key;
          } else {
            // The text it replaces is dropped once its own call has been answered.
            if (last && !pending.has(last.key.slice(0, last.key.indexOf('/')))) staged.delete(last.key);
            last = { key: id + '/' + key, value: v };
            staged.set(last.key, v);
            stagedKeys.push(key);
          }
        } else {
          small[key] = v;
        }
      }
    } else {
      small = args;
    }
    var json;
    try { json = JSON.stringify(small); } catch (e) { return Promise.reject('Arguments cannot be sent: ' + String(e)); }
    return new Promise(function (resolve, reject) {
      pending.set(id, { resolve: resolve, reject: reject, stagedKeys: stagedKeys });
      bridge().then(function (b) {
        b.invoke(id, String(name), json, stagedKeys, JSON.stringify(reused));
      }, function (err) {
        pending.delete(id);
        for (var key of stagedKeys) staged.delete(id + '/' + (key.charAt(0) === '#' ? key.slice(1) : key));
        if (last && last.key.indexOf(id + '/') === 0) last = null;
        reject(err);
      });
    });
  }

  Object.defineProperty(window, '__rvHost', { value: Object.freeze({ invoke: invoke }) });
})();
