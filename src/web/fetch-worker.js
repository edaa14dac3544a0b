// Fetches the host's big binary results on a thread of its own and hands the bytes to the page
// without a copy: receiving megabytes is work for the thread that asked, and on the page's main
// thread it would hold clicks and drawing for as long as the transfer lasts.
'use strict';
onmessage = function (e) {
  var id = e.data.id;
  var xhr = new XMLHttpRequest();
  xhr.open('GET', e.data.path, true);
  xhr.responseType = 'arraybuffer';
  xhr.onload = function () {
    var bytes = xhr.response;
    if ((xhr.status === 200 || xhr.status === 0) && bytes) postMessage({ id: id, bytes: bytes }, [bytes]);
    else postMessage({ id: id, status: xhr.status });
  };
  xhr.onerror = function () {
    postMessage({ id: id, status: 0, failed: true });
  };
  xhr.send();
};
