// Keeps the reader's place in a chapter page when its layout changes: the window is resized or
// the text size changes. Injected at document start into every top-level page beside the page
// script; it acts only on pages with position anchors (elements whose id is "es" and a number).
//
// After every scroll it notes the anchor at the top of the view and how far into that anchor's
// stretch (up to the next anchor) the top edge lies. When the view's width or the text size has
// changed the layout, it scrolls so that the top edge is the same share into the same stretch
// again.
(function () {
  'use strict';
  if (window.__vmReadingPlace) return;
  window.__vmReadingPlace = true;

  let anchors = null;  // the position anchors in document order
  let place = null;    // {index, share}
  let restoring = false;

  function positionAnchors() {
    if (!anchors) {
      anchors = Array.prototype.filter.call(document.querySelectorAll('[id^="es"]'),
                                            function (a) { return /^es[0-9]+$/.test(a.id); });
    }
    return anchors;
  }

  function top(element) { return element.getBoundingClientRect().top; }

  // The last anchor at or above the view's top edge, and the share of its stretch above the edge.
  function notePlace() {
    const list = positionAnchors();
    if (list.length === 0) return;
    let low = 0, high = list.length - 1, index = 0;
    while (low <= high) {  // anchors run down the page: binary search on their tops
      const middle = (low + high) >> 1;
      if (top(list[middle]) <= 0.5) {
        index = middle;
        low = middle + 1;
      } else {
        high = middle - 1;
      }
    }
    const start = top(list[index]);
    const end = index + 1 < list.length ? top(list[index + 1])
                                        : start + document.scrollingElement.scrollHeight;
    const height = end - start;
    place = {index: index, share: height > 0 ? Math.max(0, Math.min(1, -start / height)) : 0};
  }

  function restorePlace() {
    const list = positionAnchors();
    if (!place || place.index >= list.length) return;
    const anchor = list[place.index];
    const start = top(anchor);
    const end = place.index + 1 < list.length ? top(list[place.index + 1]) : start;
    const offset = start + place.share * (end - start);
    if (Math.abs(offset) < 0.5) return;
    restoring = true;
    window.scrollBy(0, Math.round(offset));
    restoring = false;
  }

  // What decides the layout's line breaks: the view's width and the text size. Changes of the
  // content itself (a link added, a pop-up) keep the scroll position as a browser does.
  function layoutKey() {
    const body = document.body || document.documentElement;
    return window.innerWidth + '|' + window.getComputedStyle(body).fontSize;
  }

  function start() {
    if (positionAnchors().length === 0) return;
    notePlace();
    let key = layoutKey();
    window.addEventListener('scroll', function () { if (!restoring) notePlace(); },
                            {passive: true});
    if (typeof ResizeObserver === 'function') {
      new ResizeObserver(function () {
        const now = layoutKey();
        if (now === key) return;
        key = now;
        restorePlace();
      }).observe(document.documentElement);
    }
  }

  if (document.readyState === 'loading')
    document.addEventListener('DOMContentLoaded', start);
  else
    start();
})();
