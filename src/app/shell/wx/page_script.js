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
  const highlights = new Map();
  let nextSubscription = 1;
  let nextHighlight = 1;
  const token = String(Date.now()) + '-' + String(Math.random()).slice(2);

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

    createPopup: (w) => {
      const doc = get(w).document;
      const frame = doc.createElement('iframe');
      frame.setAttribute('data-vm-popup', '');
      frame.style.cssText =
        'position:fixed;display:none;border:0;margin:0;padding:0;z-index:2147483647;' +
        'left:0;top:0;width:0;height:0;background:transparent';
      (doc.body || doc.documentElement).appendChild(frame);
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
    // named `endName` (the document's end when there is none), as a highlight of the CSS Custom
    // Highlight API: the markup is left unchanged, so anchors and style sheets stay as they are.
    highlight: (e, endName, color) => {
      const start = get(e);
      const doc = start.ownerDocument;
      const win = doc.defaultView;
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
      const id = nextHighlight++;
      const name = 'vm-highlight-' + id;
      const sheet = new win.CSSStyleSheet();
      sheet.replaceSync('::highlight(' + name + ') { background-color: ' + color + '; }');
      doc.adoptedStyleSheets = [...doc.adoptedStyleSheets, sheet];
      win.CSS.highlights.set(name, new win.Highlight(range));
      highlights.set(id, {doc: doc, name: name, sheet: sheet, range: range});
      return id;
    },
    clearHighlight: (id) => {
      const h = highlights.get(id);
      if (!h) return;
      h.doc.defaultView.CSS.highlights.delete(h.name);
      h.doc.adoptedStyleSheets = h.doc.adoptedStyleSheets.filter((s) => s !== h.sheet);
      highlights.delete(id);
    },
    highlightedText: (id) => {
      const h = highlights.get(id);
      return h ? h.range.toString() : '';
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
