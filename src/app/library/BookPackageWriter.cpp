/*
 * Turns a filled TBookPackage into a properties document and prints it as indented UTF-8 XML,
 * which WriteBookPackage hands on to be written to disk. The text is complete in memory before the
 * file is touched.
 */
#include "app/library/BookPackageWriter.h"

#include <sstream>

#include "app/library/BookProperties.h"
#include "app/library/StandardPaths.h"

namespace vm {

// Elements are created when first set or fetched, so the order of these calls is the order of
// elements in the output.
std::string BookPackageXml(const TBookPackage& p) {
  TXMLBookpropertiesType doc = NewBookProperties();
  TXMLBookinfoType info = doc.GetBookinfo();
  info.SetPubnum(p.PublisherID);
  info.SetBooknum(p.BookNumber);
  info.SetBooktype(p.BookType);
  info.SetSubtype(p.SubType);
  doc.SetTitle(p.Title);
  doc.SetShortname(p.ShortName);
  // Fetched even when there are no authors, because the fetch is what creates the empty container;
  // fonts and attributes work the same way.
  TXMLAuthorsType authors = doc.GetAuthors();
  for (const TAuthor& a : p.Authors) {
    TXMLAuthorType author = authors.Add();
    author.SetLast(a.Last);
    author.SetFirst(a.First);
  }
  doc.SetPreparer(p.Preparer);
  doc.SetCopyright(p.Copyright);
  doc.SetCompilerVersion(p.CompilerVersion);
  doc.SetPermissions(p.Permissions);
  doc.SetSummary(p.Summary);
  TXMLIsbnType isbn = doc.GetIsbn();
  isbn.SetSoftware(p.IsbnSoftware);
  isbn.SetPrinted(p.IsbnPrinted);
  doc.SetVersion(p.Version);
  doc.SetLanguage(p.Language);
  doc.SetCategory(p.Category);
  doc.SetHasRedWords(p.HasRedWords);
  doc.SetHasStrongs(p.HasStrongs);
  doc.SetHasOT(p.HasOT);
  doc.SetHasNT(p.HasNT);
  doc.SetHasApoc(p.HasApoc);
  doc.SetAlwaysShowTOC(p.AlwaysShowTOC);
  TXMLFontsType fonts = doc.GetFonts();
  for (const std::string& f : p.Fonts) fonts.Add(f);
  TXMLAttributesType attributes = doc.GetAttributes();
  for (const auto& [ident, value] : p.Attributes) {
    TXMLAttributeType a = attributes.Add();
    a.SetIdent(ident);
    a.SetValue(value);
  }
  std::ostringstream out;
  // Prints from the document root, not from the bookproperties element, so that the XML
  // declaration is written as well.
  doc.Node().root().print(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

void WriteBookPackage(const std::string& path, const TBookPackage& package) {
  WriteTextFile(path, BookPackageXml(package));
}

}  // namespace vm
