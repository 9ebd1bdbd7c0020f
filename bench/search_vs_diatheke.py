#!/usr/bin/env python3
"""An outside check of word search: the verses `vellumark search` finds in the sample KJV and WEB
against the verses the SWORD utilities' regex search finds in the same Bibles' modules, the
text the sample books were exported from.

    bench/search_vs_diatheke.py [--build build] [--only KJV|WEB] [--show 6]

Each query of the tables below runs as `vellumark search BOOK QUERY` and as one or more
`diatheke -b MODULE -s regex -k REGEX` (a query of several terms is the intersection of one
regex per term). The script prints per query the two counts and the references found by one
side only, with the verse's text, then a summary. It installs the peer (Debian package
diatheke, whose modules come with sword-text-kjv and sword-text-web) when it is missing; the
modules are found by name with `diatheke -b system -k modulelist`.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Our query, and the regexes whose verses hold it (all of them, for several terms). A word is
# \bWORD\b; "*" is \w*; an apostrophe either one; a phrase its words with anything but word
# characters between (our phrase is adjacent words, punctuation being no word).
KJV_QUERIES = [
    "love", "faith", "propitiation", "LORD", "Jesus", "grace", "Nazareth", "JEWS", "Armageddon",
    "hallowed", "Lord's", "king's", "father's", "God's", "Pharaoh's", "brother's", "man's",
    "David's", "Lord\u2019s", "*ord", "*ews", "*eth", "*ness", "love*", "bless*", "l*d", "b*n",
    "Beth-el", "Beth-lehem", "Ramoth-gilead", "\"in the beginning\"", "\"the son of man\"",
    "\"kingdom of heaven\"", "\"living God\"", "\"Holy Ghost\"", "\"lamb of God\"",
    "\"the LORD's house\"", "faith hope", "grace peace",
]
WEB_QUERIES = [
    "love", "faith", "Yahweh", "Jesus", "grace", "Nazareth", "don't", "Yahweh's", "can't",
    "won't", "it's", "I'm", "you're", "father's", "king's", "God's", "don\u2019t",
    "twenty-five", "\"twenty five\"", "forty-two", "*ahweh", "*ord", "*eth", "love*", "l*d",
    "son-in-law", "\"in the beginning\"", "\"the Son of Man\"", "\"Kingdom of Heaven\"",
    "\"Holy Spirit\"", "\"Yahweh's house\"", "faith hope", "grace peace",
]

# Book names of the peer that differ from ours, after "I", "II"... became "1", "2"...
PEER_BOOKS = {
    "song of solomon": "song of songs", "revelation of john": "revelation",
    "wisdom": "wisdom of solomon", "prayer of manasses": "prayer of manasseh",
}
# Places numbered differently: the peer's (book, chapter) and ours. The Letter of Jeremiah is
# the peer's Baruch 6, Psalm 151 its "Additional Psalm" 1.
PEER_PLACES = {("baruch", 6): ("letter of jeremiah", 6), ("additional psalm", 1): ("psalm", 151)}
ROMAN = {"i": "1", "ii": "2", "iii": "3", "iv": "4"}


def book_key(name):
    words = name.strip().lower().split()
    if words and words[0] in ROMAN:
        words[0] = ROMAN[words[0]]
    name = " ".join(words)
    return PEER_BOOKS.get(name, name)


def ref_key(ref):
    """("1 samuel", 21, 7) of "1 Samuel 21:7" or "I Samuel 21:7" (a range by its start)."""
    m = re.match(r"^(.*\D)\s+(\d+):(\d+)", ref.strip())
    if not m:
        return None
    book, chapter = book_key(m.group(1)), int(m.group(2))
    book, chapter = PEER_PLACES.get((book, chapter), (book, chapter))
    return (book, chapter, int(m.group(3)))


def split_terms(query):
    """The terms of a query: quoted phrases and loose words."""
    return [a or b for a, b in re.findall(r'"([^"]*)"|(\S+)', query)]


def term_regex(term):
    parts = []
    for word in term.split():
        w = re.escape(word).replace(r"\*", r"\w*").replace("\\'", "'")
        w = w.replace("\u2019", "'").replace("'", "['\u2019]")
        parts.append(w)
    return r"\b" + r"\W+".join(parts) + r"\b"


def ensure_diatheke():
    if shutil.which("diatheke"):
        return True
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    print("installing diatheke for this check", file=sys.stderr)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends",
                           "diatheke"], env=env, check=False)
    return shutil.which("diatheke") is not None


def modules():
    out = subprocess.run(["diatheke", "-b", "system", "-k", "modulelist"], capture_output=True,
                         text=True).stdout
    names = [line.split(" : ")[0].strip() for line in out.splitlines() if " : " in line]
    kjv = next((n for n in names if "KJV" in n.upper()), None)
    web = next((n for n in names if "WEB" in n.upper()), None)
    return kjv, web


def peer_search(module, regex):
    out = subprocess.run(["diatheke", "-b", module, "-s", "regex", "-k", regex],
                         capture_output=True, text=True).stdout
    body = out.split("--", 1)[1] if "--" in out else ""
    body = body.rsplit("--", 1)[0]
    # The first reference is not followed by " ; " but run into the second.
    body = re.sub(r"(\d)(?=[A-Z])", r"\1 ; ", body)
    keys = {}
    for ref in body.split(";"):
        key = ref_key(ref)
        if key:
            keys[key] = ref.strip()
    return keys


def peer_text(module, ref):
    out = subprocess.run(["diatheke", "-b", module, "-f", "plain", "-k", ref],
                         capture_output=True, text=True).stdout.strip()
    return " ".join(out.split())[:160]


def our_search(tool, book, query):
    out = subprocess.run([tool, "search", book, query], capture_output=True, text=True).stdout
    found = {}
    for line in out.splitlines():
        ref, _, text = line.partition("\t")
        key = ref_key(ref)
        if key:
            found[key] = (ref, text)
    return found


def check(label, tool, book, module, queries, show):
    equal = 0
    for query in queries:
        ours = our_search(tool, book, query)
        peer, peer_refs = None, {}
        for term in split_terms(query):
            keys = peer_search(module, term_regex(term))
            peer_refs.update(keys)
            peer = set(keys) if peer is None else peer & set(keys)
        peer = peer or set()
        ours_keys = set(ours)
        only_ours = ours_keys - peer
        only_peer = peer - ours_keys
        same = not only_ours and not only_peer
        equal += same
        print(f"{label} {query!s:28} ours {len(ours_keys):6}  diatheke {len(peer):6}  "
              f"{'equal' if same else 'differ'}")
        for key in sorted(only_ours)[:show]:
            ref, text = ours[key]
            print(f"    only ours:     {ref}: {text[:160]}")
        for key in sorted(only_peer)[:show]:
            print(f"    only diatheke: {peer_text(module, peer_refs[key])}")
        if len(only_ours) > show or len(only_peer) > show:
            print(f"    ({len(only_ours)} only ours, {len(only_peer)} only diatheke in all)")
    return equal, len(queries)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--only", choices=["KJV", "WEB"])
    parser.add_argument("--show", type=int, default=6)
    args = parser.parse_args()
    dist = os.path.join(args.build, "dist")
    tool = os.path.join(dist, "vellumark")
    if not os.access(tool, os.X_OK):
        sys.exit(f"no {tool}: build first")
    if not ensure_diatheke():
        sys.exit("diatheke is not installed and could not be installed")
    kjv, web = modules()
    total_equal = total = 0
    for label, book, module, queries in (("KJV", "kjv.hbp", kjv, KJV_QUERIES),
                                         ("WEB", "web.hbp", web, WEB_QUERIES)):
        if args.only and args.only != label:
            continue
        if not module:
            print(f"no {label} module for diatheke: its queries are skipped")
            continue
        e, n = check(label, tool, os.path.join(dist, "Library", book), module, queries,
                     args.show)
        total_equal += e
        total += n
    print(f"{total} queries: {total_equal} equal verse sets, {total - total_equal} differ")


if __name__ == "__main__":
    main()
