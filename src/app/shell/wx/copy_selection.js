// Evaluated by the reader window for Edit > Copy: the page's selection as
// [text, html, firstPosition, lastPosition]. [] when nothing is selected.
//
// What is copied is what the reader sees. A selection that starts at a verse number (drawn by
// the pages from a data attribute, so a drag that starts on it begins just after it) takes the
// number in. Nothing hidden on the page is copied (Strong's numbers while they are hidden, hidden
// text, the program's own paint layer). Verse numbers are written into both texts. The markup
// carries what a page's style sheet would otherwise give: verse numbers, note and
// cross-reference marks as superscripts, coloured words in their colour, the layout's line breaks;
// links keep their text, and their address only when it is a web address. The positions are those
// of the position anchors ("es" and a number) at or before the selection's start and last before
// its end, -1 without anchors.
(function () {
  'use strict';
  const selection = window.getSelection();
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return JSON.stringify([]);
  const range = selection.getRangeAt(0).cloneRange();

  // Whether the selection starts at a verse number: the number itself, or nothing visible between
  // the number and the start. Then it starts just before the number.
  function verseNumberAtStart() {
    const container = range.startContainer;
    const inside = (container.nodeType === 1 ? container : container.parentElement);
    const own = inside && inside.closest('.versenum');
    if (own) return own;
    if (container.nodeType === 3 && /\S/.test(container.data.slice(0, range.startOffset)))
      return null;
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_ELEMENT |
                                             NodeFilter.SHOW_TEXT);
    // The node just after the start point; the walk goes backwards from there.
    let next = container.nodeType === 3 ? container : container.childNodes[range.startOffset];
    if (!next) {
      next = container;
      while (next && !next.nextSibling) next = next.parentNode;
      next = next ? next.nextSibling : null;
    }
    if (!next) return null;
    walker.currentNode = next;
    for (let steps = 0, n = walker.previousNode(); n && steps < 50; n = walker.previousNode()) {
      ++steps;
      if (n.nodeType === 3) {
        if (/\S/.test(n.data)) return null;
      } else if (n.classList.contains('versenum')) {
        return n;
      } else if (n.contains(container)) {
        continue;  // an element the start lies in: entering it shows nothing
      } else if (n.textContent.trim() !== '' && getComputedStyle(n).display !== 'none') {
        return null;
      }
    }
    return null;
  }
  const number = verseNumberAtStart();
  if (number) range.setStartBefore(number);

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

  // The part of `node` inside the range, without what the page hides; null when nothing is left.
  function visibleCopy(node) {
    if (!range.intersectsNode(node)) return null;
    if (node.nodeType === 3) {
      const start = node === range.startContainer ? range.startOffset : 0;
      const end = node === range.endContainer ? range.endOffset : node.data.length;
      return document.createTextNode(node.data.slice(start, end));
    }
    if (node.nodeType !== 1) return null;
    if (node.hasAttribute('data-vm-paint') || node.hasAttribute('data-vm-popup')) return null;
    const style = getComputedStyle(node);
    if (style.display === 'none' || style.visibility === 'hidden') return null;
    const copy = node.cloneNode(false);
    for (let child = node.firstChild; child; child = child.nextSibling) {
      const part = visibleCopy(child);
      if (part) copy.appendChild(part);
    }
    return copy;
  }
  const holder = document.createElement('div');
  const common = range.commonAncestorContainer;
  if (common.nodeType === 3) {
    holder.appendChild(visibleCopy(common));
  } else {
    for (let child = common.firstChild; child; child = child.nextSibling) {
      const part = visibleCopy(child);
      if (part) holder.appendChild(part);
    }
  }

  // Laid out off screen, inside the page's body, for its text as the page's sheets show it.
  holder.setAttribute('aria-hidden', 'true');
  holder.style.cssText = 'position:fixed;left:-100000px;top:0;width:800px;';
  Array.prototype.forEach.call(holder.querySelectorAll('.versenum'), function (n) {
    const sup = document.createElement('sup');
    sup.textContent = n.getAttribute('data-n') || '';
    n.parentNode.replaceChild(sup, n);
    sup.parentNode.insertBefore(document.createTextNode(' '), sup.nextSibling);
  });
  document.body.appendChild(holder);
  const text = holder.innerText;

  // The markup: what the sheets draw, written out while the holder is still laid out.
  const bodyColor = getComputedStyle(document.body).color;
  const elements = Array.prototype.slice.call(holder.querySelectorAll('*')).reverse();
  const changes = elements.map(function (e) {
    const style = getComputedStyle(e);
    return {
      element: e,
      superscript: style.verticalAlign === 'super' && e.tagName !== 'SUP',
      breaks: style.display === 'block' && e.textContent === '' && !e.querySelector('img'),
      color: style.color !== bodyColor ? style.color : '',
    };
  });
  holder.remove();
  for (const c of changes) {
    const e = c.element;
    if (c.breaks) {
      e.parentNode.replaceChild(document.createElement('br'), e);
      continue;
    }
    if (e.tagName === 'A') {
      const href = e.getAttribute('href') || '';
      if (!/^https?:/i.test(href)) e.removeAttribute('href');
      if (!e.hasAttribute('href') && e.textContent === '') {
        e.remove();  // a position anchor
        continue;
      }
    }
    if (c.color) e.style.color = c.color;
    if (c.superscript) {
      const sup = document.createElement('sup');
      e.parentNode.replaceChild(sup, e);
      sup.appendChild(e);
    }
  }
  // The breaks before the first verse and after the last are no lines of the text.
  for (const edge of ['firstChild', 'lastChild']) {
    for (let n = holder[edge]; n && (n.nodeName === 'BR' || (n.nodeType === 3 && !/\S/.test(n.data)));
         n = holder[edge])
      n.remove();
  }
  holder.removeAttribute('aria-hidden');
  holder.removeAttribute('style');
  const html = holder.innerHTML;
  return JSON.stringify([text, html, first, last < first ? first : last]);
})()
