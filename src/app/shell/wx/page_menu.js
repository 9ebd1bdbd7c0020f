// Evaluated by the reader window for the page's context menu, as a function of the pointer's
// place (x, y in the viewport; -1 when the menu came from the keyboard): [selection, strongs],
// the page's selected text and the Strong's number shown beside the word under the pointer (its
// span.esstrongs, when rendered: the number itself, or the element right after the word's text).
(function (x, y) {
  'use strict';
  const selection = String(window.getSelection() || '');
  function numberOf(node) {
    if (!node || node.nodeType !== 1 || !node.classList.contains('esstrongs')) return '';
    if (node.getClientRects().length === 0) return '';  // hidden: the reader does not see it
    const m = /([GgHh])0*([0-9]+[a-fA-F]?)/.exec(node.textContent || '');
    return m ? m[1].toUpperCase() + m[2] : '';
  }
  let strongs = '';
  if (x >= 0 && y >= 0) {
    for (let e = document.elementFromPoint(x, y); e && !strongs; e = e.parentElement)
      strongs = numberOf(e);
    const caret = strongs ? null : document.caretRangeFromPoint(x, y);
    const text = caret && caret.startContainer;
    // The word under the pointer must be the last of its text, the number right after it.
    if (text && text.nodeType === 3 && !/\s\S/.test(text.data.slice(caret.startOffset))) {
      let next = text.nextSibling;
      if (!next && text.parentNode) next = text.parentNode.nextSibling;
      strongs = numberOf(next);
    }
  }
  return JSON.stringify([selection, strongs]);
})
