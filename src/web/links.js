// Injected by the host into every page: links that ask for a new tab open in the operating
// system's browser, mail program or dialler instead of inside the program's window.
(function () {
  'use strict';
  function install() {
    if (!document.body || document.body.__rvLinks) return;
    document.body.__rvLinks = true;
    document.body.addEventListener('click', function (event) {
      var el = event.target;
      while (el && el !== document.body && !(el.tagName && el.tagName.toUpperCase() === 'A')) el = el.parentElement;
      if (!el || el === document.body) return;
      var href = el.getAttribute('href') || '';
      if (!href) return;
      if (!/^(https?:\/\/|mailto:|tel:)/.test(href)) return;
      if (el.getAttribute('target') !== '_blank') return;
      event.preventDefault();
      if (window.__rvHost) window.__rvHost.invoke('plugin:shell|open', { path: href }).catch(function () {});
    });
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', install);
  else install();
})();
