/*
 * Turns a properties document into calls on the application's setters, one for each typed value
 * found. Both entry points create a fresh XML reader and hand over to ParseDocument, which accepts
 * a single <variables> section and passes the rest to ParseVariables. The helpers below that pull
 * from the same reader, so each must consume its element up to the end tag before its caller goes
 * on. Values are stored as they are read: an error stops the parsing but leaves the earlier ones
 * in place.
 */
#include "resources/PropertiesParser.h"

#include "app/Buffer.h"
#include "app/OrvoAppBase.h"
#include "app/Strings.h"
#include "resources/XMLParser.h"

namespace Orvo {

namespace {

// A missing attribute and an empty one look the same to the caller: neither raises an error.
std::string Attribute(const XMLElement& element, const std::string& name)
{
    XMLAttributeMap::const_iterator it = element.mAttributes.find(name);
    return it == element.mAttributes.end() ? std::string() : it->second;
}

} // namespace

PropertiesParser::PropertiesParser(OrvoAppBase* app)
    : mApp(app)
    , mHasFailed(false)
{
}

// Defined here, where XMLParser is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
PropertiesParser::~PropertiesParser() = default;

void PropertiesParser::Fail(const std::string& text)
{
    // The first error is the one worth showing; later ones are usually its echoes.
    if (mHasFailed)
        return;
    mHasFailed = true;
    mError = text;
    if (mXMLParser) {
        int line = mXMLParser->GetCurrentLineNum();
        if (line > 0)
            mError += FormatString(" on Line %d", line);
        if (!mXMLParser->GetFileName().empty())
            mError += FormatString(" in File '%s'", mXMLParser->GetFileName().c_str());
    }
}

bool PropertiesParser::ParseBuffer(Buffer* buffer)
{
    mXMLParser.reset(new XMLParser());
    mXMLParser->SetStringSource(buffer->ReadUTF8Text());
    return ParseDocument();
}

bool PropertiesParser::ParseFile(const std::string& file)
{
    mXMLParser.reset(new XMLParser());
    // A file that does not open leaves the parser failed, and the document is read as empty.
    mXMLParser->OpenFile(file);
    return ParseDocument();
}

// Success is judged by mHasFailed alone. ParseVariables returns false at the normal end of the
// document too, so its result is not used here.
bool PropertiesParser::ParseDocument()
{
    if (!mXMLParser->HasFailed()) {
        XMLElement element;
        while (mXMLParser->NextElement(&element)) {
            if (element.mType == XML_START) {
                if (element.mValue == "variables")
                    ParseVariables();
                else
                    Fail("Invalid Section '" + element.mValue + "'");
                // One section is enough: ParseVariables has read the rest of the document by now.
                break;
            }
            if (element.mType == XML_TEXT) {
                Fail("Element Not Expected '" + element.mValue + "'");
                break;
            }
        }
    }
    // Dropped only after the parsing, since Fail takes the line and file name from it.
    mXMLParser.reset();
    return !mHasFailed;
}

bool PropertiesParser::ParseVariables()
{
    // Reads to the end of the document: end tags, that of <variables> included, are skipped,
    // so a second <variables> is an unknown section.
    XMLElement element;
    while (mXMLParser->NextElement(&element)) {
        if (element.mType == XML_TEXT) {
            Fail("Element Not Expected '" + element.mValue + "'");
            return false;
        }
        if (element.mType != XML_START)
            continue;

        // The reference and the attributes stay valid across the nested reads below, because each
        // helper fills an XMLElement of its own.
        const std::string& kind = element.mValue;
        if (kind == "string") {
            // Unlike the other kinds, a string is keyed by "name" and carries its value in an
            // attribute; text inside the element would be refused on the next pass.
            mApp->SetString(Attribute(element, "name"), NarrowToWide(Attribute(element, "val")));
        } else if (kind == "StringArray") {
            std::vector<std::string> list;
            if (!ParseStringArray(&list))
                return false;
            // The list is read in full before the id is looked at, so a faulty array is an error
            // even where its contents would not be used.
            std::string id = Attribute(element, "id");
            // Inserted, not replaced: an id that has a list already keeps it.
            if (mApp->GetStringVector(id).empty())
                mApp->GetPropertyMaps().SetStringVector(id, list);
        } else if (kind == "Boolean") {
            std::string text;
            if (!ParseElementText(&text))
                return false;
            // Matching ignores case, and the error shows the upper-cased word: "maybe" is reported
            // as 'MAYBE'.
            std::string word = UpperCased(text);
            bool value;
            if (word == "1" || word == "YES" || word == "ON" || word == "TRUE") {
                value = true;
            } else if (word == "0" || word == "NO" || word == "OFF" || word == "FALSE") {
                value = false;
            } else {
                Fail("Invalid Boolean Value: '" + word + "'");
                return false;
            }
            mApp->SetBoolean(Attribute(element, "id"), value);
        } else if (kind == "Integer") {
            std::string text;
            if (!ParseElementText(&text))
                return false;
            int value = 0;
            if (!StringToInt(text, value)) {
                Fail("Invalid Integer Value: '" + text + "'");
                return false;
            }
            mApp->SetInteger(Attribute(element, "id"), value);
        } else if (kind == "Double") {
            std::string text;
            if (!ParseElementText(&text))
                return false;
            double value = 0.0;
            if (!StringToDouble(text, value)) {
                Fail("Invalid Double Value: '" + text + "'");
                return false;
            }
            mApp->SetDouble(Attribute(element, "id"), value);
        } else {
            Fail("Invalid Section '" + kind + "'");
            return false;
        }
    }
    return false;
}

// Collects the <String> children in document order. ParseElementText consumes each child's end
// tag, so an end tag met in this loop closes the array itself. An array with no children gives an
// empty list and succeeds.
bool PropertiesParser::ParseStringArray(std::vector<std::string>* out)
{
    out->clear();
    XMLElement element;
    while (mXMLParser->NextElement(&element)) {
        if (element.mType == XML_START) {
            if (element.mValue != "String") {
                Fail("Invalid Section '" + element.mValue + "'");
                return false;
            }
            std::string text;
            if (!ParseElementText(&text))
                return false;
            out->push_back(text);
        } else if (element.mType == XML_TEXT) {
            Fail("Element Not Expected '" + element.mValue + "'");
            return false;
        } else if (element.mType == XML_END) {
            return true;
        }
    }
    return false;
}

// Called just after a start tag, and reads through the matching end tag. An element without text
// gives an empty string; if the reader delivers several pieces of text, the last one replaces the
// others.
bool PropertiesParser::ParseElementText(std::string* out)
{
    out->clear();
    XMLElement element;
    while (mXMLParser->NextElement(&element)) {
        if (element.mType == XML_TEXT) {
            *out = element.mValue;
        } else if (element.mType == XML_START) {
            Fail("Unexpected Section: '" + element.mValue + "'");
            return false;
        } else if (element.mType == XML_END) {
            return true;
        }
    }
    return false;
}

} // namespace Orvo
