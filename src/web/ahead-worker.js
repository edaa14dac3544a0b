// Fetches db.json's sealed bytes that the host read while the engine started, on a thread of its
// own: the page's main thread is busy loading its script meanwhile, and a transfer it had to drain
// itself would wait for it. The bytes go back to the page without a copy; null when there are none.
'use strict';
var xhr = new XMLHttpRequest();
xhr.open('GET', '/__rv/ahead/db', true);
xhr.responseType = 'arraybuffer';
xhr.onload = function () {
  var bytes = xhr.status === 200 ? xhr.response : null;
  if (bytes) postMessage(bytes, [bytes]);
  else postMessage(null);
  close();
};
xhr.onerror = function () {
  postMessage(null);
  close();
};
xhr.send();
