// The book properties document: the XML of a book package (".hbp"), root "bookproperties",
// seen through one typed binding per element kind. Names match exactly, case included; child
// elements are found by name, collections keep document order.
//
// Reading a value: a missing text is ""; an integer that is missing, empty or not a number
// raises EBookPropertiesError; a boolean reads "true"/"false" (any case) or a number (0 false,
// else true) and raises when missing, empty or anything else, except AlwaysShowTOC, which reads
// as false when missing or empty. A container element that is missing is created empty on first
// access; the document is never saved by the reader.
#pragma once

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>

namespace vm {

// Parse failures (LoadBookProperties) and value conversion failures.
class EBookPropertiesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Common part of the bindings: one element of a document kept alive by the binding.
class TXMLNodeBinding {
 public:
  TXMLNodeBinding(std::shared_ptr<pugi::xml_document> doc, pugi::xml_node node)
      : doc_(std::move(doc)), node_(node) {}
  pugi::xml_node Node() const { return node_; }

 protected:
  // The child element `name`, appended empty when missing.
  pugi::xml_node Child(const char* name) const;
  std::string ChildText(const char* name) const;
  std::int32_t ChildInteger(const char* name) const;
  bool ChildBoolean(const char* name) const;
  void SetChildText(const char* name, const std::string& value) const;
  std::string AttrText(const char* name) const;
  std::int32_t AttrInteger(const char* name) const;
  void SetAttr(const char* name, const std::string& value) const;
  // The index-th child element called `name`, asserting it exists.
  pugi::xml_node Item(const char* name, int index) const;
  int ItemCount(const char* name) const;
  // A new element `name` at `index` among the elements of that name (at the end when
  // index >= count).
  pugi::xml_node InsertItem(const char* name, int index) const;

  std::shared_ptr<pugi::xml_document> doc_;
  mutable pugi::xml_node node_;  // a handle; the document is what changes
};

// "bookinfo": the book's identity attributes.
class TXMLBookinfoType : public TXMLNodeBinding {
 public:
  using TXMLNodeBinding::TXMLNodeBinding;
  std::int32_t GetPubnum() const { return AttrInteger("pubnum"); }
  std::int32_t GetBooknum() const { return AttrInteger("booknum"); }
  std::string GetBooktype() const { return AttrText("booktype"); }
  std::string GetSubtype() const { return AttrText("subtype"); }
  void SetPubnum(std::int32_t v) const { SetAttr("pubnum", std::to_string(v)); }
  void SetBooknum(std::int32_t v) const { SetAttr("booknum", std::to_string(v)); }
  void SetBooktype(const std::string& v) const { SetAttr("booktype", v); }
  void SetSubtype(const std::string& v) const { SetAttr("subtype", v); }
};

// "author": family and given name.
class TXMLAuthorType : public TXMLNodeBinding {
 public:
  static constexpr const char* kElement = "author";
  using TXMLNodeBinding::TXMLNodeBinding;
  std::string GetLast() const { return AttrText("last"); }
  std::string GetFirst() const { return AttrText("first"); }
  void SetLast(const std::string& v) const { SetAttr("last", v); }
  void SetFirst(const std::string& v) const { SetAttr("first", v); }
};

// A collection element whose items are TItem::kElement elements ("authors" of "author").
template <class TItem>
class TXMLCollectionType : public TXMLNodeBinding {
 public:
  using TXMLNodeBinding::TXMLNodeBinding;
  int Count() const { return ItemCount(TItem::kElement); }
  TItem Items(int i) const { return {doc_, Item(TItem::kElement, i)}; }
  TItem Add() const { return {doc_, InsertItem(TItem::kElement, Count())}; }
};

// "authors": a collection of "author".
using TXMLAuthorsType = TXMLCollectionType<TXMLAuthorType>;

// "isbn": software and printed numbers.
class TXMLIsbnType : public TXMLNodeBinding {
 public:
  using TXMLNodeBinding::TXMLNodeBinding;
  std::string GetPrinted() const { return ChildText("printed"); }
  void SetSoftware(const std::string& v) const { SetChildText("software", v); }
  void SetPrinted(const std::string& v) const { SetChildText("printed", v); }
};

// "fonts": a collection of "font" text elements.
class TXMLFontsType : public TXMLNodeBinding {
 public:
  using TXMLNodeBinding::TXMLNodeBinding;
  int Count() const { return ItemCount("font"); }
  std::string Items(int i) const { return Item("font", i).text().get(); }
  void Add(const std::string& font) const { InsertItem("font", Count()).text().set(font.c_str()); }
};

// "attribute": one free name/value pair.
class TXMLAttributeType : public TXMLNodeBinding {
 public:
  static constexpr const char* kElement = "attribute";
  using TXMLNodeBinding::TXMLNodeBinding;
  std::string GetIdent() const { return AttrText("ident"); }
  std::string GetValue() const { return AttrText("value"); }
  void SetIdent(const std::string& v) const { SetAttr("ident", v); }
  void SetValue(const std::string& v) const { SetAttr("value", v); }
};

// "attributes": a collection of "attribute".
using TXMLAttributesType = TXMLCollectionType<TXMLAttributeType>;

// "bookproperties": the root.
class TXMLBookpropertiesType : public TXMLNodeBinding {
 public:
  using TXMLNodeBinding::TXMLNodeBinding;
  TXMLBookinfoType GetBookinfo() const { return {doc_, Child("bookinfo")}; }
  std::string GetTitle() const { return ChildText("title"); }
  std::string GetShortname() const { return ChildText("shortname"); }
  TXMLAuthorsType GetAuthors() const { return {doc_, Child("authors")}; }
  std::string GetCopyright() const { return ChildText("copyright"); }
  std::string GetCompilerVersion() const { return ChildText("CompilerVersion"); }
  TXMLIsbnType GetIsbn() const { return {doc_, Child("isbn")}; }
  std::int32_t GetVersion() const { return ChildInteger("version"); }
  std::string GetCategory() const { return ChildText("category"); }
  bool GetHasRedWords() const { return ChildBoolean("HasRedWords"); }
  bool GetHasStrongs() const { return ChildBoolean("HasStrongs"); }
  bool GetHasOT() const { return ChildBoolean("HasOT"); }
  bool GetHasNT() const { return ChildBoolean("HasNT"); }
  bool GetHasApoc() const { return ChildBoolean("HasApoc"); }
  bool GetAlwaysShowTOC() const;
  TXMLFontsType GetFonts() const { return {doc_, Child("fonts")}; }
  TXMLAttributesType GetAttributes() const { return {doc_, Child("attributes")}; }

  void SetTitle(const std::string& v) const { SetChildText("title", v); }
  void SetShortname(const std::string& v) const { SetChildText("shortname", v); }
  void SetPreparer(const std::string& v) const { SetChildText("preparer", v); }
  void SetCopyright(const std::string& v) const { SetChildText("copyright", v); }
  void SetCompilerVersion(const std::string& v) const { SetChildText("CompilerVersion", v); }
  void SetPermissions(const std::string& v) const { SetChildText("permissions", v); }
  void SetSummary(const std::string& v) const { SetChildText("summary", v); }
  void SetVersion(std::int32_t v) const { SetChildText("version", std::to_string(v)); }
  void SetLanguage(const std::string& v) const { SetChildText("language", v); }
  void SetCategory(const std::string& v) const { SetChildText("category", v); }
  void SetHasRedWords(bool v) const { SetChildText("HasRedWords", v ? "true" : "false"); }
  void SetHasStrongs(bool v) const { SetChildText("HasStrongs", v ? "true" : "false"); }
  void SetHasOT(bool v) const { SetChildText("HasOT", v ? "true" : "false"); }
  void SetHasNT(bool v) const { SetChildText("HasNT", v ? "true" : "false"); }
  void SetHasApoc(bool v) const { SetChildText("HasApoc", v ? "true" : "false"); }
  void SetAlwaysShowTOC(bool v) const { SetChildText("AlwaysShowTOC", v ? "true" : "false"); }
};

// Parses the package at `path` and returns its root binding. Raises EBookPropertiesError when
// the file is missing, unreadable, not well-formed or its root is not "bookproperties".
TXMLBookpropertiesType LoadBookProperties(const std::string& path);

// A new document holding an empty "bookproperties" root, for writing packages.
TXMLBookpropertiesType NewBookProperties();

// Reads a boolean value text as the bindings do; raises EBookPropertiesError naming `what`.
bool BookPropertyToBool(const std::string& text, const std::string& what);

}  // namespace vm
