/*
 * Splits XML-like text into start tags, end tags, text runs, instructions and comments, one for
 * each NextElement call. Characters come first from mBufferedText, a stack filled by
 * SetStringSource, then from the open file through mGetChar, the reader chosen by SetEncoding or
 * by the mark OpenFile finds. NextElement also pushes characters back on that stack, to reread a
 * '<' or to supply the end tag of a self-closing element. mSection holds the path of open elements
 * from call to call and is what end tags are checked against. A source must be set before
 * NextElement, and SetEncoding belongs before OpenFile, which otherwise picks the reader itself.
 */
#include "resources/XMLParser.h"

#include "app/PakInterface.h"
#include "app/Strings.h"

#include <cctype>
#include <cwctype>

namespace Orvo {

namespace {

// The parser works in 16-bit units; anything beyond the basic plane reads as the replacement character.
const int kOutsideBmp = 0xFFFD;

bool EndsWith(const std::string& s, const char* tail)
{
    size_t n = std::char_traits<char>::length(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

} // namespace

XMLElement::XMLElement() : mType(XML_NONE) {}

XMLElement::~XMLElement() {}

XMLParser::XMLParser()
    : mLineNum(0),
      mFile(nullptr),
      mHasFailed(false),
      mAllowComments(false),
      mGetChar(&XMLParser::GetUTF8Char),
      mForcedEncoding(false),
      mFirstChar(false),
      mByteSwap(false)
{
}

XMLParser::~XMLParser()
{
    if (mFile)
        PakClose(mFile);
}

// Resets the per-document state but not mGetChar or mForcedEncoding, so an encoding set before
// OpenFile stays in force.
void XMLParser::Init()
{
    mSection.clear();
    mLineNum = 1;
    mHasFailed = false;
    mErrorText.clear();
    mFirstChar = true;
    mByteSwap = false;
}

void XMLParser::Fail(const std::string& text)
{
    mHasFailed = true;
    mErrorText = text;
}

bool XMLParser::OpenFile(const std::string& name)
{
    mFile = PakOpen(name.c_str(), "r");
    if (!mFile) {
        mLineNum = 0;
        Fail("Unable to open file " + name);
        return false;
    }
    if (!mForcedEncoding) {
        PakSeek(mFile, 0, SEEK_END);
        long size = PakTell(mFile);
        PakSeek(mFile, 0, SEEK_SET);
        // A file without a byte-order mark is read one byte per character.
        mGetChar = &XMLParser::GetByteChar;
        unsigned char mark[3] = {0, 0, 0};
        // The two tests share one read position: the first takes bytes 0 and 1, the second adds
        // only byte 2. Reordering them would compare the wrong bytes.
        if (size >= 2 && PakRead(mark, 1, 2, mFile) == 2 &&
            ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF))) {
            mGetChar = &XMLParser::GetUTF16Char;
        } else if (size >= 3 && PakRead(mark + 2, 1, 1, mFile) == 1 && mark[0] == 0xEF && mark[1] == 0xBB &&
                   mark[2] == 0xBF) {
            mGetChar = &XMLParser::GetUTF8Char;
        }
        // Goes back to the start with the mark still ahead: GetUTF16Char needs it to learn the
        // byte order, and GetUTF8Char drops it.
        PakSeek(mFile, 0, SEEK_SET);
    }
    mFileName = name;
    Init();
    return true;
}

// A value outside the enum leaves both the reader and the detection in OpenFile as they were.
void XMLParser::SetEncoding(XMLEncoding encoding)
{
    switch (encoding) {
    case XML_ENCODING_BYTE: mGetChar = &XMLParser::GetByteChar; break;
    case XML_ENCODING_UTF8: mGetChar = &XMLParser::GetUTF8Char; break;
    case XML_ENCODING_UTF16: mGetChar = &XMLParser::GetUTF16Char; break;
    case XML_ENCODING_UTF16_LE: mGetChar = &XMLParser::GetUTF16LEChar; break;
    case XML_ENCODING_UTF16_BE: mGetChar = &XMLParser::GetUTF16BEChar; break;
    default: return;
    }
    mForcedEncoding = true;
}

// Stores the text back to front so that pop_back yields the next character: "ab" is kept as 'b',
// 'a'. These characters bypass mGetChar, so no decoding or mark handling applies to them.
void XMLParser::SetStringSource(const std::wstring& text)
{
    Init();
    mBufferedText.clear();
    mBufferedText.reserve(text.size());
    for (size_t i = text.size(); i > 0; --i)
        mBufferedText.push_back(text[i - 1]);
}

void XMLParser::SetStringSource(const std::string& text)
{
    SetStringSource(NarrowToWide(text));
}

// ---- character readers ----

int XMLParser::ReadByte()
{
    unsigned char b;
    if (PakRead(&b, 1, 1, mFile) != 1)
        return CHAR_END;
    return b;
}

int XMLParser::GetByteChar()
{
    return ReadByte();
}

// The high bits of the lead byte give the number of bytes that follow, and each of those adds six
// bits. For E2 82 AC the value goes 0x02, 0x82, 0x20AC.
int XMLParser::GetUTF8Char()
{
    for (;;) {
        int lead = ReadByte();
        if (lead == CHAR_END)
            return CHAR_END;
        if (lead < 0x80)
            return lead;
        int extra;
        int value;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            value = lead & 0x07;
        } else if ((lead & 0xFC) == 0xF8) {
            extra = 4;
            value = lead & 0x03;
        } else {
            return CHAR_ILLEGAL;
        }
        // These two leads could only spell values below 0x80, which must be written as a single
        // byte.
        if (lead == 0xC0 || lead == 0xC1)
            return CHAR_ILLEGAL;
        for (int i = 0; i < extra; ++i) {
            int b = ReadByte();
            // A sequence cut short by the end of the file is illegal, not a normal end, so the
            // caller gets an error.
            if (b == CHAR_END || (b & 0xC0) != 0x80)
                return CHAR_ILLEGAL;
            // Refuses longer spellings than a value needs; only the first following byte can show
            // this. E0 with a byte under A0, for instance, would give a value below 0x800, which
            // fits in two bytes.
            if (i == 0 && ((lead == 0xE0 && b < 0xA0) || (lead == 0xF0 && b < 0x90) || (lead == 0xF8 && b < 0x88)))
                return CHAR_ILLEGAL;
            value = (value << 6) | (b & 0x3F);
        }
        if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF)
            return CHAR_ILLEGAL;
        // Drops a single mark; once mFirstChar is cleared, a further 0xFEFF is returned as a
        // character.
        if (value == 0xFEFF && mFirstChar) {
            mFirstChar = false;
            continue;
        }
        return value > 0xFFFF ? kOutsideBmp : value;
    }
}

// The result 0 is also a valid unit, so the end of the data is told through ok. A lone last byte
// counts as the end.
int XMLParser::ReadUnit16(bool bigEndian, bool& ok)
{
    unsigned char b[2];
    ok = PakRead(b, 1, 2, mFile) == 2;
    if (!ok)
        return 0;
    return bigEndian ? (b[0] << 8) | b[1] : b[0] | (b[1] << 8);
}

// Takes the second unit of a surrogate pair from the file, so that a pair counts as one character.
// It must be read in the same byte order as the first.
int XMLParser::ReadSurrogateTail(int first, bool bigEndian)
{
    if (first < 0xD800 || first > 0xDFFF)
        return first;
    bool ok;
    int second = ReadUnit16(bigEndian, ok);
    if (!ok || second < 0xDC00 || second > 0xDFFF)
        return CHAR_END;
    return kOutsideBmp;
}

int XMLParser::GetUTF16Char()
{
    bool ok;
    int unit = ReadUnit16(false, ok);
    if (!ok)
        return CHAR_END;
    // Units are read low byte first, so a mark seen as 0xFFFE means the file is high byte first.
    // The mark itself is skipped by one more call, which cannot recurse again because mFirstChar
    // is already false. Without a mark the order stays low byte first.
    if (mFirstChar) {
        mFirstChar = false;
        if (unit == 0xFEFF) {
            mByteSwap = false;
            return GetUTF16Char();
        }
        if (unit == 0xFFFE) {
            mByteSwap = true;
            return GetUTF16Char();
        }
        mByteSwap = false;
    }
    // The bytes 00 3C were read as 0x3C00 and become 0x003C, '<'.
    if (mByteSwap)
        unit = ((unit & 0xFF) << 8) | (unit >> 8);
    return ReadSurrogateTail(unit, mByteSwap);
}

int XMLParser::GetUTF16LEChar()
{
    bool ok;
    int unit = ReadUnit16(false, ok);
    return ok ? ReadSurrogateTail(unit, false) : CHAR_END;
}

int XMLParser::GetUTF16BEChar()
{
    bool ok;
    int unit = ReadUnit16(true, ok);
    return ok ? ReadSurrogateTail(unit, true) : CHAR_END;
}

// ---- tokenizer ----

bool XMLParser::AddAttribute(XMLElement* element, const std::string& name, const std::string& value)
{
    // A repeated name keeps its last value, and the result is then false.
    auto result = element->mAttributes.insert(XMLAttributeMap::value_type(name, value));
    if (!result.second)
        result.first->second = value;
    // The list points at keys inside this element's own map. Map nodes do not move on insertion,
    // so the pointers hold until the map is cleared; in a copied element they would still refer to
    // the original.
    if (name != "/")
        element->mAttributeOrder.push_back(&result.first->first);
    return result.second;
}

void XMLParser::StoreAttribute(XMLElement* element, const std::wstring& name, const std::wstring& value)
{
    // Entities are decoded only once name and value are complete, so a character written as an
    // entity cannot act as a delimiter.
    AddAttribute(element, WideToNarrow(XmlDecodeEntitiesWide(name)), WideToNarrow(XmlDecodeEntitiesWide(value)));
}

// Returns false both at the end of input and on an error; HasFailed tells them apart. The outer
// loop goes round again only to pass over a comment.
bool XMLParser::NextElement(XMLElement* element)
{
    for (;;) {
        element->mType = XML_NONE;
        // Taken before the tag is handled: in <a><b></b> the start of b reports "a", its end
        // "a/b".
        element->mSection = mSection;
        element->mValue.clear();
        element->mInstruction.clear();
        element->mAttributes.clear();
        element->mAttributeOrder.clear();

        bool hasSpace = false;
        bool inQuote = false;
        bool gotEndQuote = false;
        bool doingAttribute = false;
        bool attributeVal = false;
        std::wstring attrName;
        std::wstring attrValue;
        std::wstring lastAttrName;

        for (;;) {
            int c;
            if (!mBufferedText.empty()) {
                // The mask keeps the character non-negative, so it cannot be mistaken for CHAR_END
                // or CHAR_ILLEGAL.
                c = mBufferedText.back() & 0xFFFF;
                mBufferedText.pop_back();
            } else if (!mFile) {
                c = CHAR_END;
            } else {
                c = (this->*mGetChar)();
            }

            if (c < 0) {
                if (c == CHAR_ILLEGAL)
                    Fail("Illegal Character");
                // Blanks alone leave the type at XML_NONE, so trailing white space is a normal
                // end, while an open tag or text not followed by '<' is an error.
                if (element->mType != XML_NONE)
                    Fail("Unexpected End of File");
                return false;
            }
            if (c == '\n')
                mLineNum++;

            std::string& value = element->mValue;
            std::string& instruction = element->mInstruction;

            if (element->mType == XML_COMMENT) {
                instruction += static_cast<char>(c);
                if (c == '>' && EndsWith(instruction, "-->")) {
                    instruction.resize(instruction.size() - 3);
                    break;
                }
                continue;
            }

            if (element->mType == XML_INSTRUCTION) {
                std::string* target;
                // The name goes to mValue and everything from the first blank on to mInstruction:
                // <?xml version="1.0"?> gives "xml" and " version="1.0"", leading blank included.
                if (instruction.empty() && !std::iswspace(static_cast<wint_t>(c)))
                    target = &value;
                else
                    target = &instruction;
                *target += static_cast<char>(c);
                if (c == '>' && EndsWith(*target, "?>")) {
                    target->resize(target->size() - 2);
                    break;
                }
                continue;
            }

            bool ordinary = false;
            bool finish = false;

            if (c == '"') {
                // Inside a tag the quotes are dropped and only switch the state; in text they are
                // kept. Between quotes, blanks, '<', '>' and '/' are plain content.
                inQuote = !inQuote;
                if (!inQuote)
                    gotEndQuote = true;
                if (element->mType == XML_NONE || element->mType == XML_TEXT)
                    ordinary = true;
            } else if (inQuote) {
                ordinary = true;
            } else if (c == '<') {
                if (element->mType == XML_TEXT) {
                    // The '<' that ends the text also opens the next tag, so it is put back for
                    // the next call.
                    mBufferedText.push_back(static_cast<wchar_t>(c));
                    finish = true;
                } else if (element->mType == XML_NONE) {
                    element->mType = XML_START;
                } else {
                    Fail("Unexpected '<'");
                    return false;
                }
            } else if (c == '>') {
                if (element->mType == XML_NONE || element->mType == XML_TEXT) {
                    Fail("Unexpected '>'");
                    return false;
                }
                if (element->mType == XML_START) {
                    gotEndQuote = false;
                    bool selfClose = false;
                    // Self-closing shows in three places: <a b="1" /> leaves "/" as an attribute
                    // name of its own, <a b="1"/> leaves it at the end of the last value, and <a/>
                    // at the end of the element name.
                    if (attrName == L"/") {
                        selfClose = true;
                    } else {
                        if (!attrName.empty()) {
                            StoreAttribute(element, attrName, attrValue);
                            lastAttrName = attrName;
                        }
                        if (!lastAttrName.empty()) {
                            std::string key = WideToNarrow(XmlDecodeEntitiesWide(lastAttrName));
                            std::string stored = element->mAttributes[key];
                            if (!stored.empty() && stored.back() == '/') {
                                stored.pop_back();
                                AddAttribute(element, key, XmlDecodeEntities(stored));
                                selfClose = true;
                            }
                        } else if (!value.empty() && value.back() == '/') {
                            value.pop_back();
                            selfClose = true;
                        }
                    }
                    // Keeps the store after the loop from adding the attribute again.
                    attrName.clear();
                    if (selfClose) {
                        // Queues a matching end tag, pushed in reverse so that '<' comes out
                        // first. Callers thus see <a/> as a start and an end, and the section is
                        // closed by the same path as for a written end tag.
                        std::string closing = "</" + value + ">";
                        for (size_t i = closing.size(); i > 0; --i)
                            mBufferedText.push_back(static_cast<unsigned char>(closing[i - 1]));
                    }
                    if (!mSection.empty())
                        mSection += "/";
                    mSection += value;
                } else {
                    // The last part of the path is the innermost open element. With
                    // "Manifest/Group" only </Group> is accepted, and "Manifest" remains.
                    size_t slash = mSection.rfind('/');
                    std::string open = slash == std::string::npos ? mSection : mSection.substr(slash + 1);
                    if (mSection.empty()) {
                        Fail("Unexpected End");
                        return false;
                    }
                    if (open != value) {
                        Fail("End '" + value + "' Doesn't Match Start '" + open + "'");
                        return false;
                    }
                    mSection.resize(slash == std::string::npos ? 0 : slash);
                }
                finish = true;
            } else if (c == '/' && element->mType == XML_START && value.empty()) {
                element->mType = XML_END;
            } else if (c == '?' && element->mType == XML_START && value.empty()) {
                element->mType = XML_INSTRUCTION;
            } else if (std::isspace(c & 0xFF)) {
                // Only remembers the gap. A run of blanks in text becomes one space when more text
                // follows, and leading or trailing blanks vanish: " a  b " gives "a b".
                if (!value.empty())
                    hasSpace = true;
                if (element->mType == XML_START && value == "!--")
                    element->mType = XML_COMMENT;
            } else if (c <= 32) {
                Fail("Illegal Character");
                return false;
            } else {
                ordinary = true;
            }

            if (ordinary) {
                if (element->mType == XML_NONE)
                    element->mType = XML_TEXT;
                if (element->mType == XML_START) {
                    // After a gap, decides whether the current attribute is complete. In b = "1"
                    // the gaps around '=' do not end it; in b c the name b is stored with an empty
                    // value; in b="" c the closing quote shows that the empty value is finished.
                    if (hasSpace) {
                        if (!doingAttribute) {
                            doingAttribute = true;
                        } else if (attributeVal ? (!attrValue.empty() || gotEndQuote) : c != '=') {
                            StoreAttribute(element, attrName, attrValue);
                            attrName.clear();
                            attrValue.clear();
                            lastAttrName.clear();
                            attributeVal = false;
                        }
                        hasSpace = false;
                    }
                    if (!doingAttribute) {
                        value += static_cast<char>(c);
                    } else if (c == '=' && !inQuote) {
                        // A quoted '=' is part of the value, not a second separator.
                        attributeVal = true;
                        // Forgets the quote that closed an earlier value; otherwise, in a="1" b=
                        // "2", the gap after the second '=' would store b as empty.
                        gotEndQuote = false;
                    } else if (attributeVal) {
                        attrValue += static_cast<wchar_t>(c);
                    } else {
                        attrName += static_cast<wchar_t>(c);
                    }
                } else {
                    if (hasSpace) {
                        value += ' ';
                        hasSpace = false;
                    }
                    value += static_cast<char>(c);
                }
            }

            if (finish)
                break;
        }

        if (!attrName.empty())
            StoreAttribute(element, attrName, attrValue);
        // Decoded last, so an escaped '<' in text never opens a tag.
        element->mValue = XmlDecodeEntities(element->mValue);
        if (element->mType == XML_COMMENT && !mAllowComments)
            continue;
        return true;
    }
}

} // namespace Orvo
