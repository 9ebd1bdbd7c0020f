# Repairs the known defects of the OSIS that mod2osis exports from the sample Bibles, so that
# the files are well-formed XML: divine-name markers left in footnotes as "\nd ... \+nd*" (some
# after an element that was already opened), and lists and list items that open in one verse
# and close in another (the compiler keeps a list item as a line break, so <item> becomes <lb/>).
s#<divineName>\([^<\\]*\)\\+nd\*#<divineName>\1</divineName>#g
s#\\nd #<divineName>#g
s#\\+nd\*#</divineName>#g
s#</\{0,1\}list>##g
s#<item[^>]*>#<lb/>#g
s#</item>##g
