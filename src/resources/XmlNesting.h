// Game XML files (language table, cutscene settings, guide, scripts) are untrusted, and the XML
// reader recurses once per nesting level both when it parses and when it frees a document: a
// deeply nested file is refused before it is parsed, with one limit for every such file.
#pragma once

#include <string>

class TiXmlDocument;

namespace Orvo {

// Far beyond any real file (the deepest nest a few levels), far below what the stack holds.
constexpr int kMaxXmlDepth = 64;

// Walks the tags as the XML reader does (comments, CDATA and declarations whole, quoted values
// may hold '>' and "/>") and answers whether no element lies deeper than maxDepth.
bool XmlNestingWithin(const std::string& text, int maxDepth);

// Parses text into doc (default encoding) after the nesting check. False with error text when
// the text nests deeper than kMaxXmlDepth or is not well-formed; doc is then not to be used.
bool ParseXmlDocument(const std::string& text, TiXmlDocument& doc, std::string& error);

} // namespace Orvo
