// Keeps the reader's place in a chapter page when its layout changes: the window is resized, the
// text size changes or the layout sheet is swapped (verses or paragraphs). Injected at document
// start into every top-level page beside the page script; it acts only on pages with position
// anchors (elements whose id is "es" and a number).
//
// The place is the verse at the view's middle row: after every scroll it notes that verse's
// anchor and how far the top of the verse's first line lies from the middle row. When the view's
// width, the text size or the page's style sheets have changed the layout, it scrolls so that the
// same verse's first line is that far from the middle row again: the verse stays where it was,
// at the same height within a line.
//
// A highlighted verse range is what the reader looks at while it is in view: when its start is
// in the view, or its end is above the middle row (the verse there is past the range), the place
// is the range's first verse instead, and a layout change then also brings as much of the range
// into the view as fits, moving it no more than that needs. Reading inside a long range (it
// crosses the middle row, its start above the view) keeps the verse in the middle as before.
//
// window.__vmReadingPlace, seen only by our own script world, lets the page script read the place
// and set it in another document (a page assembled again): place() -> [anchor id, offset], and
// keep(anchor id, offset); hold(range) names the highlighted range (null: none).
(function () {
  'use strict';
  if (window.__vmReadingPlace) return;

  let anchors = null;  // the position anchors in document order
  let place = null;    // {index, offset, fit}: fit when the place follows the held range
  let held = null;     // the highlighted range: {range, index of the anchor its first verse follows}
  let restoring = false;

  function positionAnchors() {
    if (!anchors) {
      anchors = Array.prototype.filter.call(document.querySelectorAll('[id^="es"]'),
                                            function (a) { return /^es[0-9]+$/.test(a.id); });
    }
    return anchors;
  }

  function middleRow() { return window.innerHeight / 2; }

  // The view top of the first thing drawn after anchor `index` (its verse number, or its first
  // word) before the next anchor; the anchor's own top when nothing is drawn.
  function verseTop(index) {
    const list = positionAnchors();
    const anchor = list[index];
    const next = index + 1 < list.length ? list[index + 1] : null;
    const walker = document.createTreeWalker(document.body || document.documentElement,
                                             NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
    walker.currentNode = anchor;
    const piece = document.createRange();
    for (let n = walker.nextNode(), steps = 0; n && n !== next && steps < 200;
         n = walker.nextNode(), ++steps) {
      let rects;
      if (n.nodeType === 3) {
        if (!/\S/.test(n.data)) continue;
        piece.selectNodeContents(n);
        rects = piece.getClientRects();
      } else if (n.classList.contains('versenum')) {
        rects = n.getClientRects();
      } else {
        continue;
      }
      for (const r of rects)
        if (r.width > 0 && r.height > 0) return r.top;
    }
    return anchor.getBoundingClientRect().top;
  }

  // The last anchor whose verse starts at or above the middle row, and how far below that row its
  // verse starts (negative above).
  function notePlace() {
    const list = positionAnchors();
    if (list.length === 0) return;
    const middle = middleRow();
    if (held) {
      const top = verseTop(held.index);
      const bottom = held.range.getBoundingClientRect().bottom;
      if ((top >= 0 && top < window.innerHeight) || (top < 0 && bottom > 0 && bottom <= middle)) {
        place = {index: held.index, offset: top - middle, fit: true};
        return;
      }
    }
    let low = 0, high = list.length - 1, index = 0;
    while (low <= high) {  // verses run down the page: binary search on their tops
      const at = (low + high) >> 1;
      if (verseTop(at) <= middle + 0.5) {
        index = at;
        low = at + 1;
      } else {
        high = at - 1;
      }
    }
    place = {index: index, offset: verseTop(index) - middle, fit: false};
  }

  // The extra scroll that brings as much of the held range into the view as fits, the range's
  // start and end being at view rows `top` and `bottom` once the place is restored.
  function fitHeld(top, bottom) {
    const height = window.innerHeight;
    if (bottom - top <= height) {
      if (top < 0) return top;
      if (bottom > height) return Math.min(bottom - height, top);
    } else {
      if (top > 0) return top;
      if (bottom < height) return bottom - height;
    }
    return 0;
  }

  function restorePlace() {
    const list = positionAnchors();
    if (!place || place.index >= list.length) return;
    let delta = verseTop(place.index) - middleRow() - place.offset;
    if (place.fit && held && held.index === place.index) {
      const top = verseTop(place.index) - delta;
      delta += fitHeld(top, held.range.getBoundingClientRect().bottom - delta);
    }
    if (Math.abs(delta) < 0.5) return;
    restoring = true;
    window.scrollBy(0, Math.round(delta));
    restoring = false;
  }

  // What decides where the verses are drawn: the view's size, the text size and the style sheets
  // in effect. Changes of the content itself (a link added, a pop-up) keep the scroll position
  // as a browser does.
  function layoutKey() {
    const body = document.body || document.documentElement;
    const sheets = Array.prototype.map.call(document.styleSheets,
                                            function (s) { return s.href || ''; }).join(' ');
    return window.innerWidth + 'x' + window.innerHeight + '|' +
           window.getComputedStyle(body).fontSize + '|' + sheets;
  }

  let key = null;
  function layoutChanged() {
    if (key === null) return;
    const now = layoutKey();
    if (now === key) return;
    key = now;
    restorePlace();
  }

  function start() {
    if (positionAnchors().length === 0) return;
    notePlace();
    key = layoutKey();
    // A scroll that a layout change made (the engine keeps its scroll position within the
    // shorter page, or scales it with the text) may come before the observer hears of the
    // change: the place is restored then, not noted from the new layout.
    window.addEventListener('scroll', function () {
      if (restoring) return;
      if (layoutKey() !== key) layoutChanged();
      else notePlace();
    }, {passive: true});
    if (typeof ResizeObserver === 'function')
      new ResizeObserver(layoutChanged).observe(document.documentElement);
    // A layout sheet swapped in: its load does not bubble, and the page's height may not change.
    document.addEventListener('load', layoutChanged, true);
    window.addEventListener('resize', layoutChanged);  // the height alone: the middle row moves
  }

  Object.defineProperty(window, '__vmReadingPlace', {
    value: Object.freeze({
      place: function () {
        if (positionAnchors().length === 0) return ['', 0];
        notePlace();
        return [positionAnchors()[place.index].id, Math.round(place.offset)];
      },
      keep: function (id, offset) {
        const index = positionAnchors().findIndex(function (a) { return a.id === id; });
        if (index < 0) return;
        place = {index: index, offset: Number(offset) || 0, fit: !!held && held.index === index};
        restorePlace();
      },
      hold: function (range) {
        held = null;
        if (range && !range.collapsed) {
          const list = positionAnchors();
          let index = -1;
          while (index + 1 < list.length && range.comparePoint(list[index + 1], 0) < 0) ++index;
          if (index >= 0) held = {range: range, index: index};
        }
        if (key !== null) notePlace();
      },
    }),
  });

  if (document.readyState === 'loading')
    document.addEventListener('DOMContentLoaded', start);
  else
    start();
})();
