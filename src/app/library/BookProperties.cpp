/*
 * Implements the shared lookups and conversions behind the typed bindings of a book package's XML.
 * Documents enter through LoadBookProperties or NewBookProperties, and each binding then holds a
 * node handle plus a share of the document. Reads fetch text first and convert it afterwards, with
 * bad values raising an error that names the field. Writes create the element or attribute when it
 * is missing.
 */
#include "app/library/BookProperties.h"

#include <strings.h>

#include <cstring>

#include "common/util/Assertions.h"
#include "common/util/IniFiles.h"

namespace vm {

namespace {

std::string TrimBlanks(const std::string& s) {
  const char* blanks = " \t\r\n";
  std::size_t b = s.find_first_not_of(blanks);
  if (b == std::string::npos) return std::string();
  // For " 12\n" the first kept character is at 1 and the last at 2, so two characters are taken.
  // The check above ensures that a last one exists.
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

bool SameTextAscii(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

std::int32_t ToInteger(const std::string& text, const std::string& what) {
  std::int32_t value = 0;
  if (!IniStrToInt(TrimBlanks(text), value))
    throw EBookPropertiesError("The value \"" + text + "\" of \"" + what + "\" is not an integer");
  return value;
}

}  // namespace

bool BookPropertyToBool(const std::string& text, const std::string& what) {
  std::string t = TrimBlanks(text);
  if (SameTextAscii(t, "true")) return true;
  if (SameTextAscii(t, "false")) return false;
  std::int32_t number = 0;
  // Numbers are tried only after both words fail; any nonzero number, such as 2, counts as true.
  if (IniStrToInt(t, number)) return number != 0;
  throw EBookPropertiesError("The value \"" + text + "\" of \"" + what + "\" is not a boolean");
}

pugi::xml_node TXMLNodeBinding::Child(const char* name) const {
  pugi::xml_node child = node_.child(name);
  return child ? child : node_.append_child(name);
}

std::string TXMLNodeBinding::ChildText(const char* name) const {
  // Unlike Child, this creates nothing: pugixml returns a null node for a missing element, and its
  // text reads as "".
  return node_.child(name).text().get();
}

std::int32_t TXMLNodeBinding::ChildInteger(const char* name) const {
  return ToInteger(ChildText(name), name);
}

bool TXMLNodeBinding::ChildBoolean(const char* name) const {
  return BookPropertyToBool(ChildText(name), name);
}

void TXMLNodeBinding::SetChildText(const char* name, const std::string& value) const {
  Child(name).text().set(value.c_str());
}

std::string TXMLNodeBinding::AttrText(const char* name) const {
  return node_.attribute(name).value();
}

std::int32_t TXMLNodeBinding::AttrInteger(const char* name) const {
  // The error names element and attribute together, for example "bookinfo/pubnum".
  return ToInteger(AttrText(name), std::string(node_.name()) + "/" + name);
}

void TXMLNodeBinding::SetAttr(const char* name, const std::string& value) const {
  pugi::xml_attribute attr = node_.attribute(name);
  // Setting a value on a null attribute does nothing in pugixml, so a missing one has to be
  // appended first.
  if (!attr) attr = node_.append_attribute(name);
  attr.set_value(value.c_str());
}

int TXMLNodeBinding::ItemCount(const char* name) const {
  int n = 0;
  for (pugi::xml_node c = node_.child(name); c; c = c.next_sibling(name)) ++n;
  return n;
}

pugi::xml_node TXMLNodeBinding::Item(const char* name, int index) const {
  VM_ASSERT(index >= 0, "List index out of bounds");
  pugi::xml_node c = node_.child(name);
  // Stops early when the elements run out: index 2 among two elements leaves c null, and the
  // assertion below fires.
  for (int i = 0; c && i < index; ++i) c = c.next_sibling(name);
  VM_ASSERT(c, "List index out of bounds");
  return c;
}

pugi::xml_node TXMLNodeBinding::InsertItem(const char* name, int index) const {
  if (index < 0) index = 0;
  // Also covers the empty collection, so Item is only called with an index that exists.
  if (index >= ItemCount(name)) return node_.append_child(name);
  return node_.insert_child_before(name, Item(name, index));
}

bool TXMLBookpropertiesType::GetAlwaysShowTOC() const {
  std::string text = ChildText("AlwaysShowTOC");
  // Blank text must be caught here, since BookPropertyToBool would raise on it.
  if (TrimBlanks(text).empty()) return false;
  return BookPropertyToBool(text, "AlwaysShowTOC");
}

TXMLBookpropertiesType LoadBookProperties(const std::string& path) {
  auto doc = std::make_shared<pugi::xml_document>();
  pugi::xml_parse_result result = doc->load_file(path.c_str());
  if (!result) {
    if (result.status == pugi::status_file_not_found || result.status == pugi::status_io_error)
      throw EBookPropertiesError("The file could not be read");
    throw EBookPropertiesError(std::string(result.description()) + " at byte " +
                               std::to_string(result.offset));
  }
  pugi::xml_node root = doc->document_element();
  if (std::strcmp(root.name(), "bookproperties") != 0)
    throw EBookPropertiesError("The document's root element is not \"bookproperties\"");
  // Node handles don't own their document, so the binding takes a share of it to keep the node
  // valid after return.
  return TXMLBookpropertiesType(doc, root);
}

TXMLBookpropertiesType NewBookProperties() {
  auto doc = std::make_shared<pugi::xml_document>();
  // The declaration is appended before the root because nodes are printed in document order and
  // XML requires it first.
  pugi::xml_node decl = doc->append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node root = doc->append_child("bookproperties");
  return TXMLBookpropertiesType(doc, root);
}

}  // namespace vm
