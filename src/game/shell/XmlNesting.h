// Script, guide and other game XML files are untrusted, and the XML reader recurses once per
// nesting level: a deeply nested file is refused before it is parsed.
#pragma once

#include <string>

// Walks the tags as the XML reader does (comments, CDATA and declarations whole, quoted values
// may hold '>' and "/>") and answers whether no element lies deeper than maxDepth.
bool XmlNestingWithin(const std::string& text, int maxDepth);
