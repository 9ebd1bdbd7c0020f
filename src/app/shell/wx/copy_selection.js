// Evaluated by the reader window for Edit > Copy: the page's selection as
// [text, html, firstPosition, lastPosition]. Verse numbers, which the pages draw from a data
// attribute, are written into both texts; the positions are those of the position anchors
// ("es" and a number) at or before the selection's start and last before its end, -1 without
// anchors. [] when nothing is selected.
(function () {
  'use strict';
  const selection = window.getSelection();
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return JSON.stringify([]);
  const range = selection.getRangeAt(0);

  const anchors = Array.prototype.filter.call(document.querySelectorAll('[id^="es"]'),
                                              function (a) { return /^es[0-9]+$/.test(a.id); });
  // Where an anchor stands against the range: -1 before it, 0 inside, 1 at its end or after.
  function place(anchor) {
    const parent = anchor.parentNode;
    const index = Array.prototype.indexOf.call(parent.childNodes, anchor);
    if (parent === range.endContainer && index === range.endOffset) return 1;
    return range.comparePoint(parent, index);
  }
  let first = -1, last = -1;
  for (let i = 0; i < anchors.length; i++) {
    const at = place(anchors[i]);
    if (at > 0) break;
    const position = Number(anchors[i].id.slice(2));
    if (at < 0) first = position;
    if (at === 0) {
      if (first < 0) first = position;  // the selection starts before the first anchor
      last = position;
    }
  }

  // The selected markup with its verse numbers written out, laid out off screen for its text.
  const holder = document.createElement('div');
  holder.setAttribute('aria-hidden', 'true');
  holder.style.cssText = 'position:fixed;left:-100000px;top:0;width:800px;';
  holder.appendChild(range.cloneContents());
  Array.prototype.forEach.call(holder.querySelectorAll('.versenum'), function (number) {
    const sup = document.createElement('sup');
    sup.textContent = number.getAttribute('data-n') || '';
    number.parentNode.replaceChild(sup, number);
    sup.parentNode.insertBefore(document.createTextNode(' '), sup.nextSibling);
  });
  document.body.appendChild(holder);
  const text = holder.innerText;
  const html = holder.innerHTML;
  holder.remove();
  return JSON.stringify([text, html, first, last < first ? first : last]);
})()
