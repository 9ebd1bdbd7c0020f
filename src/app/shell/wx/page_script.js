// The page side of the web view adapter (TWebViewBrowser). Injected at document start into every
// top-level page, in a script world of its own: the page's scripts see neither window.__vm nor
// its message handler, and what it reads (document.URL, the DOM's methods) is the engine's, not
// what they may have redefined. The adapter calls window.__vm.run(token, op, args) and gets back
// a JSON text: [0, value] on success, [1, errorName, message] on failure.
//
// Objects (documents, windows, elements, style sheets, rules, pop-ups) cross to C++ as numbers
// of a registry that lives as long as the page; `token` names the page, so a number kept from an
// earlier page is refused instead of addressing an unrelated object.
(function () {
  'use strict';
  if (window.__vm) return;

  const objects = [null];
  const numbers = new WeakMap();
  const subscriptions = new Map();
  // The program's own style rules of a document (the dark theme): its style element and text.
  const programSheets = new WeakMap();
  let nextSubscription = 1;
  const token = String(Date.now()) + '-' + String(Math.random()).slice(2);

  function setProgramSheet(doc, css) {
    const had = programSheets.get(doc);
    if (!css) {
      if (had) had.element.remove();
      programSheets.delete(doc);
      return;
    }
    const element = had ? had.element : doc.createElement('style');
    element.textContent = css;
    // Last in the head, after the page's own sheets.
    (doc.head || doc.documentElement).appendChild(element);
    programSheets.set(doc, {element: element, css: css});
  }

  function ref(o) {
    if (o === null || o === undefined) return 0;
    let n = numbers.get(o);
    if (!n) {
      n = objects.length;
      objects.push(o);
      numbers.set(o, n);
    }
    return n;
  }

  function get(n) {
    const o = objects[n];
    if (!o) throw new Error('No such object: ' + n);
    return o;
  }

  // The address a sheet's element names, as written ('' for a style element).
  function sheetHref(s) {
    const owner = s.ownerNode;
    return (owner && owner.getAttribute && owner.getAttribute('href')) || '';
  }

  function box(r) {
    return [Math.round(r.left), Math.round(r.top), Math.round(r.right), Math.round(r.bottom)];
  }

  // Page events go to the adapter as JSON arrays: [token, subscription, kind, source, key code].
  function post(message) {
    window.webkit.messageHandlers.vm.postMessage(JSON.stringify(message));
  }

  // The first element, in document order, whose name or id is `name`.
  function findNamed(doc, name) {
    const quoted = '"' + CSS.escape(name) + '"';
    return doc.querySelector('[id=' + quoted + '],[name=' + quoted + ']');
  }

  // The next node in document order after the end of `node` (its descendants skipped).
  function after(node) {
    while (node && !node.nextSibling) node = node.parentNode;
    return node ? node.nextSibling : null;
  }

  function isPopupFrame(e) {
    return e.hasAttribute('data-vm-popup');
  }

  function viewOf(w) {
    // The scrolling box of a window's document: its size is the visible view.
    const doc = w.document;
    return doc.scrollingElement || doc.documentElement;
  }


  // ---- The text painter ----
  // Paints background colours behind stretches of a document's text, given as DOM ranges, without
  // touching the page's markup: what is copied, searched and scanned stays as it is. (The CSS
  // Custom Highlight API would do the same, but this engine resolves ::highlight() styles only on
  // elements: text that sits in an anonymous block - the inline text of a body that also holds
  // headings, or the verses between the blocks of the verse layout - stays unpainted.)
  //
  // Each paint is a group of boxes, one per line fragment of every rendered text node in its
  // ranges (and of empty inline elements drawn by their ::before or ::after content, such as verse
  // numbers), in a layer of our own after the body: absolutely positioned in document
  // coordinates, beneath the text (z-index -1 in the root's stacking context), never hit by the
  // pointer. The boxes are laid out again whenever the page's layout can have changed: the body
  // resized (view width, text size, a layout sheet), a style sheet or font loaded.
  //
  // painter.paint(doc, ranges, color, level) -> id paints; painter.clear(id) removes the paint.
  // Paints of a higher level lie above those of a lower one: the highlighted verse range is
  // kRangeHighlightLevel, marks meant to show beneath it take lower levels.
  const kRangeHighlightLevel = 10;
  let heldPaint = 0;  // the range highlight the reading place follows
  const painter = (function () {
    const kLayerAttribute = 'data-vm-paint';
    const kFixedBox = 'position:absolute !important;margin:0 !important;padding:0 !important;' +
                      'border:0 !important;display:block !important;pointer-events:none !important;' +
                      'user-select:none !important;';
    const paints = new Map();   // id -> {doc, ranges, color, level, group}
    const layers = new WeakMap();  // document -> its layer element
    let nextPaint = 1;

    // The inline elements without text of their own that are drawn all the same.
    function drawnWithoutText(element, view) {
      if (element.firstChild && element.textContent !== '') return false;
      if (element.tagName.toUpperCase() === 'IMG') return true;
      if (!view.getComputedStyle(element).display.startsWith('inline')) return false;
      const drawn = (pseudo) => {
        const content = view.getComputedStyle(element, pseudo).content;
        return content !== 'none' && content !== 'normal' && content !== '';
      };
      return drawn('::before') || drawn('::after');
    }

    // The view rectangles of what `range` shows, a line fragment each, neighbours on a line
    // joined.
    function lineBoxes(range) {
      const doc = range.startContainer.ownerDocument || range.startContainer;
      const view = doc.defaultView;
      const boxes = [];
      const add = (list) => {
        for (const r of list) {
          if (r.width <= 0 || r.height <= 0) continue;
          const last = boxes[boxes.length - 1];
          if (last && Math.abs(last.top - r.top) < 1 && Math.abs(last.bottom - r.bottom) < 1 &&
              r.left <= last.right + 1 && r.right >= last.left - 1) {
            last.left = Math.min(last.left, r.left);
            last.right = Math.max(last.right, r.right);
          } else {
            boxes.push({left: r.left, top: r.top, right: r.right, bottom: r.bottom});
          }
        }
      };
      const piece = doc.createRange();
      const walker = doc.createTreeWalker(range.commonAncestorContainer,
                                          NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
      // From the node the range starts in or before, not from the top of the common ancestor.
      let first = range.startContainer;
      if (first.nodeType !== 3 && first.childNodes[range.startOffset])
        first = first.childNodes[range.startOffset];
      walker.currentNode = first;
      for (let n = first; n; n = walker.nextNode()) {
        if (!range.intersectsNode(n)) {
          if (range.comparePoint(n, 0) > 0) break;  // past the range's end
          continue;
        }
        if (n.nodeType === 3) {
          piece.selectNodeContents(n);
          if (n === range.startContainer) piece.setStart(n, range.startOffset);
          if (n === range.endContainer) piece.setEnd(n, range.endOffset);
          if (!piece.collapsed) add(piece.getClientRects());
        } else if (n.nodeType !== 1) {
          continue;
        } else if (n === layers.get(doc)) {
          break;  // our own layer ends the document's content
        } else if (drawnWithoutText(n, view)) {
          add(n.getClientRects());
        }
      }
      return boxes;
    }

    function layerOf(doc) {
      let layer = layers.get(doc);
      if (layer && layer.isConnected) return layer;
      layer = doc.createElement('div');
      layer.setAttribute(kLayerAttribute, '');
      layer.setAttribute('aria-hidden', 'true');
      layer.style.cssText = kFixedBox + 'left:0 !important;top:0 !important;width:0 !important;' +
                            'height:0 !important;overflow:visible !important;z-index:-1 !important;';
      doc.documentElement.appendChild(layer);
      layers.set(doc, layer);
      watchLayout(doc);
      return layer;
    }

    // Lays the boxes of one paint out again for the layout on show.
    function layout(paint) {
      const layer = layerOf(paint.doc);
      const origin = layer.getBoundingClientRect();
      const boxes = [];
      for (const range of paint.ranges) boxes.push(...lineBoxes(range));
      const group = paint.group;
      while (group.childNodes.length > boxes.length) group.lastChild.remove();
      while (group.childNodes.length < boxes.length) group.appendChild(paint.doc.createElement('div'));
      boxes.forEach((b, i) => {
        group.childNodes[i].style.cssText = kFixedBox + 'background:' + paint.color + ' !important;' +
            'left:' + (b.left - origin.left) + 'px !important;top:' + (b.top - origin.top) +
            'px !important;width:' + (b.right - b.left) + 'px !important;height:' +
            (b.bottom - b.top) + 'px !important;';
      });
    }

    function layoutDocument(doc) {
      for (const paint of paints.values())
        if (paint.doc === doc) layout(paint);
    }

    const watched = new WeakSet();
    function watchLayout(doc) {
      if (watched.has(doc)) return;
      watched.add(doc);
      const view = doc.defaultView;
      let pending = false;
      const soon = () => {
        if (pending) return;
        pending = true;
        view.requestAnimationFrame(() => {
          pending = false;
          layoutDocument(doc);
        });
      };
      if (typeof view.ResizeObserver === 'function') {
        // Called after layout and before painting: the boxes move in the same frame as the text.
        const observer = new view.ResizeObserver(() => layoutDocument(doc));
        observer.observe(doc.documentElement);
        if (doc.body) observer.observe(doc.body);
      }
      view.addEventListener('resize', soon);
      doc.addEventListener('load', soon, true);  // style sheets and images, which do not bubble
      if (doc.fonts) doc.fonts.addEventListener('loadingdone', soon);
    }

    return {
      paint: (doc, ranges, color, level) => {
        const id = nextPaint++;
        const group = doc.createElement('div');
        group.style.cssText = kFixedBox + 'left:0 !important;top:0 !important;width:0 !important;' +
                              'height:0 !important;overflow:visible !important;z-index:' +
                              Math.round(level) + ' !important;';
        const paint = {doc: doc, ranges: ranges, color: String(color), level: level, group: group};
        // The groups' z-indexes order the levels; of one level, a later paint lies above.
        layerOf(doc).appendChild(group);
        paints.set(id, paint);
        layout(paint);
        return id;
      },
      clear: (id) => {
        const paint = paints.get(id);
        if (!paint) return;
        paint.group.remove();
        paints.delete(id);
      },
      text: (id) => {
        const paint = paints.get(id);
        return paint ? paint.ranges.map((r) => r.toString()).join('') : '';
      },
      relayout: layoutDocument,
    };
  })();

  // ---- Units of text ----
  // A unit of the book's text is what follows its position anchor (id "es" and the position) up
  // to the next position anchor. Its text is that of its text nodes, Strong's numbers
  // (.esstrongs) and our own layers left out; offsets in it count UTF-16 code units. Marks are
  // placed by these offsets: the program finds a unit's words in its text.
  const kPositionAnchor = /^es[0-9]+$/;
  function isPositionAnchor(n) {
    return n.nodeType === 1 && kPositionAnchor.test(n.id || '');
  }
  function notUnitText(n) {
    return n.nodeType === 1 && (n.classList.contains('esstrongs') || n.hasAttribute('data-vm-paint') ||
                                n.hasAttribute('data-vm-popup') || n.hasAttribute('data-vm-note'));
  }
  function unitWalker(doc) {
    return doc.createTreeWalker(doc.body || doc.documentElement,
                                NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
      acceptNode: (n) => (notUnitText(n) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
    });
  }
  // The text nodes of the unit at `position`, in order; null when the document lacks its anchor.
  function unitNodes(doc, position) {
    const anchor = doc.getElementById('es' + position);
    if (!anchor || !isPositionAnchor(anchor) || !(doc.body || doc.documentElement).contains(anchor))
      return null;
    const nodes = [];
    const walker = unitWalker(doc);
    walker.currentNode = anchor;
    for (let n = walker.nextNode(); n && !isPositionAnchor(n); n = walker.nextNode())
      if (n.nodeType === 3) nodes.push(n);
    return nodes;
  }
  function positionAnchors(doc) {
    return Array.prototype.filter.call(doc.querySelectorAll('[id^="es"]'), isPositionAnchor);
  }
  // The DOM boundary at `offset` of the unit at `position`; null when there is none.
  function boundaryAt(doc, position, offset) {
    const nodes = unitNodes(doc, position);
    if (!nodes || nodes.length === 0) return null;
    let before = 0;
    for (const n of nodes) {
      if (offset <= before + n.data.length) return [n, Math.max(0, offset - before)];
      before += n.data.length;
    }
    const last = nodes[nodes.length - 1];
    return [last, last.data.length];
  }
  // The unit text point of a DOM boundary: [position, offset]. A boundary before the first
  // anchor is the first unit's start (`start`) or none; null when the document has no units.
  function textPoint(doc, container, offset, start) {
    const at = doc.createRange();
    at.setStart(container, offset);
    const anchors = positionAnchors(doc);
    // The last anchor at or before the boundary.
    let low = 0;
    let high = anchors.length - 1;
    let found = -1;
    while (low <= high) {
      const middle = (low + high) >> 1;
      if (at.comparePoint(anchors[middle], 0) <= 0) {
        found = middle;
        low = middle + 1;
      } else {
        high = middle - 1;
      }
    }
    if (found < 0) {
      if (!start || anchors.length === 0) return null;
      return [Number(anchors[0].id.slice(2)), 0];
    }
    const position = Number(anchors[found].id.slice(2));
    let counted = 0;
    for (const n of unitNodes(doc, position) || []) {
      if (n === container) return [position, counted + offset];
      if (at.comparePoint(n, n.data.length) > 0) break;  // the node lies after the boundary
      counted += n.data.length;
    }
    return [position, counted];
  }
  // A note's marker: a small sheet of paper beside the words, in both layouts and at every text
  // size (it is sized in em); no text, so copies and the units' text never hold it.
  const kNoteMarkerStyle =
      'display:inline-block !important;width:.85em !important;height:.95em !important;' +
      'margin:0 .1em 0 .2em !important;padding:0 !important;border:0 !important;' +
      'vertical-align:-.1em !important;cursor:pointer !important;text-decoration:none !important;' +
      'background:url("data:image/svg+xml;utf8,<svg xmlns=\'http://www.w3.org/2000/svg\' ' +
      'viewBox=\'0 0 12 14\'><path d=\'M.5 .5h8l3 3v10h-11z\' fill=\'%23ffd54a\' ' +
      'stroke=\'%23946c00\'/><path d=\'M2.5 5.5h7M2.5 8h7M2.5 10.5h4.5\' ' +
      'stroke=\'%23946c00\'/></svg>") center/contain no-repeat !important;';
  // Where the pointer was last seen in this page (view coordinates); null once it left.
  let pointerPlace = null;
  document.addEventListener('mousemove', (e) => {
    pointerPlace = [e.clientX, e.clientY];
  }, true);
  document.addEventListener('mouseout', (e) => {
    if (!e.relatedTarget) pointerPlace = null;
  }, true);

  const ops = {
    document: () => ref(document),
    url: (d) => get(d).URL,
    element: (d, name) => ref(findNamed(get(d), name)),
    body: (d) => ref(get(d).body),
    clientSize: (d) => {
      const v = viewOf(get(d).defaultView);
      return [v.clientWidth, v.clientHeight];
    },
    window: (d) => ref(get(d).defaultView),
    frames: (d) =>
      Array.from(get(d).querySelectorAll('frame,iframe'))
        .filter((f) => !isPopupFrame(f))
        .map((f) => ref(f.contentWindow)),
    // Sheets as [number, address] and rules as [number, selector] (see sheetHref).
    styleSheets: (d) => Array.from(get(d).styleSheets).map((s) => [ref(s), sheetHref(s)]),

    tagName: (e) => get(e).tagName.toUpperCase(),
    attribute: (e, name) => get(e).getAttribute(name) ?? '',
    innerText: (e) => get(e).innerText ?? get(e).textContent,
    innerHTML: (e) => get(e).innerHTML,
    setInnerHTML: (e, html) => {
      get(e).innerHTML = html;
    },
    setStyle: (e, property, value) => {
      get(e).style.setProperty(property, value);
    },
    rect: (e) => box(get(e).getBoundingClientRect()),
    clientRects: (e) => Array.from(get(e).getClientRects()).map(box),
    scrollHeight: (e) => get(e).scrollHeight,
    parent: (e) => ref(get(e).parentElement),

    color: (r) => get(r).style.color,
    setColor: (r, color) => {
      get(r).style.color = color;
    },
    setHref: (s, href) => {
      const owner = get(s).ownerNode;
      if (!owner || owner.tagName.toUpperCase() !== 'LINK')
        throw new Error('The style sheet has no address');
      owner.setAttribute('href', href);
    },
    rules: (s) =>
      Array.from(get(s).cssRules)
        .filter((r) => r.selectorText !== undefined)
        .map((r) => [ref(r), r.selectorText]),
    removeOwnerNode: (s) => {
      const owner = get(s).ownerNode;
      if (owner) owner.remove();
    },

    scrollBy: (w, dx, dy) => {
      get(w).scrollBy(dx, dy);
    },
    // The window's view relative to the top-level view: the sum of the frame elements' content
    // boxes up the chain.
    viewOffset: (w) => {
      let x = 0;
      let y = 0;
      for (let win = get(w); win.frameElement; win = win.parent) {
        const f = win.frameElement;
        const r = f.getBoundingClientRect();
        x += r.left + f.clientLeft;
        y += r.top + f.clientTop;
      }
      return [Math.round(x), Math.round(y)];
    },
    parentWindow: (w) => {
      const win = get(w);
      return win.parent === win ? 0 : ref(win.parent);
    },
    frameElement: (w) => ref(get(w).frameElement),
    windowDocument: (w) => ref(get(w).document),

    programSheet: (d, css) => {
      const doc = get(d);
      setProgramSheet(doc, css);
      for (const f of doc.querySelectorAll('iframe[data-vm-popup]'))
        if (f.contentDocument) setProgramSheet(f.contentDocument, css);
    },

    createPopup: (w) => {
      const doc = get(w).document;
      const frame = doc.createElement('iframe');
      frame.setAttribute('data-vm-popup', '');
      frame.style.cssText =
        'position:fixed;display:none;border:0;margin:0;padding:0;z-index:2147483647;' +
        'left:0;top:0;width:0;height:0;background:transparent';
      (doc.body || doc.documentElement).appendChild(frame);
      const sheet = programSheets.get(doc);
      if (sheet && frame.contentDocument) setProgramSheet(frame.contentDocument, sheet.css);
      return ref(frame);
    },
    popupDocument: (p) => ref(get(p).contentDocument),
    showPopup: (p, x, y, width, height) => {
      const s = get(p).style;
      s.left = x + 'px';
      s.top = y + 'px';
      s.width = width + 'px';
      s.height = height + 'px';
      s.display = 'block';
    },
    hidePopup: (p) => {
      get(p).style.display = 'none';
    },
    popupOpen: (p) => get(p).isConnected && get(p).style.display !== 'none',

    subscribe: (d) => {
      const doc = get(d);
      const id = nextSubscription++;
      const send = (kind) => (event) => {
        let source = event.target;
        if (source && source.nodeType !== 1) source = source.parentElement;
        post([token, id, kind, ref(source), event.keyCode || 0]);
      };
      const listeners =
          {mouseover: send(0), mouseout: send(1), keydown: send(2), mousedown: send(3), scroll: send(4)};
      for (const type in listeners) doc.addEventListener(type, listeners[type], true);
      subscriptions.set(id, {doc: doc, listeners: listeners});
      return id;
    },
    unsubscribe: (id) => {
      const s = subscriptions.get(id);
      if (!s) return;
      for (const type in s.listeners) s.doc.removeEventListener(type, s.listeners[type], true);
      subscriptions.delete(id);
    },

    nextElementWithClass: (e, className) => {
      for (let n = after(get(e)); n; n = n.firstChild || after(n))
        if (n.nodeType === 1 && n.classList.contains(className)) return ref(n);
      return 0;
    },
    // Paints from just before `start` to the end of the last non-blank text before the element
    // named `endName` (the document's end when there is none), with the text painter below: the
    // markup, its anchors and its style sheets are left as they are.
    highlight: (e, endName, color) => {
      const start = get(e);
      const doc = start.ownerDocument;
      const range = doc.createRange();
      range.setStartBefore(start);
      const end = findNamed(doc, endName);
      if (end) {
        const walker = doc.createTreeWalker(doc.body || doc.documentElement, NodeFilter.SHOW_TEXT);
        walker.currentNode = end;
        let text = walker.previousNode();
        while (text && !/\S/.test(text.data)) text = walker.previousNode();
        if (text && range.comparePoint(text, text.data.length) > 0)
          range.setEnd(text, text.data.replace(/\s+$/, '').length);
        else
          range.collapse(true);
      } else {
        const root = doc.body || doc.documentElement;
        range.setEnd(root, root.childNodes.length);
      }
      const id = painter.paint(doc, [range], color, kRangeHighlightLevel);
      // The reading place follows the highlighted range (reading_place.js).
      const keeper = doc === document && window.__vmReadingPlace;
      if (keeper) {
        keeper.hold(range);
        heldPaint = id;
      }
      return id;
    },
    clearHighlight: (id) => {
      painter.clear(id);
      if (id === heldPaint && window.__vmReadingPlace) window.__vmReadingPlace.hold(null);
    },

    // The reading place of reading_place.js (top-level documents only): [anchor id, offset].
    readingPlace: (d) => {
      const keeper = get(d) === document && window.__vmReadingPlace;
      return keeper ? keeper.place() : ['', 0];
    },
    keepReadingPlace: (d, anchor, offset) => {
      const keeper = get(d) === document && window.__vmReadingPlace;
      if (keeper) keeper.keep(anchor, offset);
    },
    highlightedText: (id) => painter.text(id),

    positionTexts: (d, positions) => {
      const doc = get(d);
      return positions.map((p) => {
        const nodes = unitNodes(doc, Number(p));
        return nodes ? nodes.map((n) => n.data).join('') : '';
      });
    },
    // [selected, start position, start offset, end position, end offset]: the selection, else
    // the unit under (x, y) (the pointer's last place when x < 0).
    textTarget: (d, x, y) => {
      const doc = get(d);
      const none = [false, -1, 0, -1, 0];
      const selection = doc.defaultView.getSelection();
      if (selection && selection.rangeCount > 0 && !selection.isCollapsed) {
        const r = selection.getRangeAt(0);
        const a = textPoint(doc, r.startContainer, r.startOffset, true);
        const b = textPoint(doc, r.endContainer, r.endOffset, false);
        if (a && b) return [true, a[0], a[1], b[0], b[1]];
      }
      if (x < 0 || y < 0) {
        if (doc !== document || !pointerPlace) return none;
        [x, y] = pointerPlace;
      }
      const caret = doc.caretRangeFromPoint(x, y);
      if (!caret) return none;
      const p = textPoint(doc, caret.startContainer, caret.startOffset, false);
      return p ? [false, p[0], p[1], p[0], p[1]] : none;
    },
    // Paints spans [start position, start offset, end position, end offset] with the painter.
    paintSpans: (d, spans, color, level) => {
      const doc = get(d);
      const ranges = [];
      for (const s of spans) {
        const a = boundaryAt(doc, Number(s[0]), Number(s[1]));
        const b = boundaryAt(doc, Number(s[2]), Number(s[3]));
        if (!a || !b) continue;
        const range = doc.createRange();
        range.setStart(a[0], a[1]);
        range.setEnd(b[0], b[1]);
        if (!range.collapsed) ranges.push(range);
      }
      return painter.paint(doc, ranges, color, Number(level));
    },
    // Note markers: at each point [position, offset] a link to the address of its line in
    // `hrefs`, with no text of its own (its picture is its background), in place of the markers
    // put there before.
    placeMarkers: (d, points, hrefs) => {
      const doc = get(d);
      for (const old of Array.from(doc.querySelectorAll('a[data-vm-note]'))) old.remove();
      const addresses = String(hrefs).split('\n');
      points.forEach((p, i) => {
        const at = boundaryAt(doc, Number(p[0]), Number(p[1]));
        if (!at || !addresses[i]) return;
        const marker = doc.createElement('a');
        marker.setAttribute('data-vm-note', '');
        marker.setAttribute('href', addresses[i]);
        marker.setAttribute('aria-label', 'Note');
        marker.style.cssText = kNoteMarkerStyle;
        const r = doc.createRange();
        r.setStart(at[0], at[1]);
        r.collapse(true);
        r.insertNode(marker);
      });
      return doc.querySelectorAll('a[data-vm-note]').length;
    },
  };

  Object.defineProperty(window, '__vm', {
    value: Object.freeze({
      token: token,
      run: function (pageToken, op, args) {
        try {
          if (pageToken !== token) throw new Error('The document is no longer loaded');
          const fn = ops[op];
          if (!fn) throw new Error('Unknown operation ' + op);
          const value = fn.apply(null, args);
          return JSON.stringify([0, value === undefined ? null : value]);
        } catch (e) {
          return JSON.stringify([1, String((e && e.name) || 'Error'), String((e && e.message) || e)]);
        }
      },
    }),
  });
})();
