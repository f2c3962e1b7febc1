// Small pull tokenizer for the framework's XML-like data files (resource manifest, properties).
#pragma once

#include <map>
#include <string>
#include <vector>

struct PakFileHandle;

namespace Orvo {

enum XMLElementType {
    XML_NONE = 0,
    XML_START = 1,
    XML_END = 2,
    XML_TEXT = 3,
    XML_INSTRUCTION = 4,
    XML_COMMENT = 5
};

enum XMLEncoding {
    XML_ENCODING_BYTE = 0,
    XML_ENCODING_UTF8 = 1,
    XML_ENCODING_UTF16 = 2,
    XML_ENCODING_UTF16_LE = 3,
    XML_ENCODING_UTF16_BE = 4
};

typedef std::map<std::string, std::string> XMLAttributeMap;

class XMLElement {
public:
    XMLElement();
    ~XMLElement();

    XMLElementType mType;
    std::string mSection;
    std::string mValue;
    std::string mInstruction;
    XMLAttributeMap mAttributes;
    // Keys of mAttributes in document order; a repeated name is listed each time.
    std::vector<const std::string*> mAttributeOrder;
};

class XMLParser {
public:
    XMLParser();
    virtual ~XMLParser();

    bool OpenFile(const std::string& name);
    void SetEncoding(XMLEncoding encoding);
    void SetStringSource(const std::wstring& text);
    void SetStringSource(const std::string& text);

    bool NextElement(XMLElement* element);

    bool HasFailed() const { return mHasFailed; }
    std::string GetErrorText() const { return mErrorText; }
    int GetCurrentLineNum() const { return mLineNum; }
    std::string GetFileName() const { return mFileName; }
    // The elements open at the read position, outermost first, joined by '/'; "" at top level.
    const std::string& GetSection() const { return mSection; }

private:
    // A reader answers a character (0..0xFFFF) or one of these.
    enum { CHAR_END = -1, CHAR_ILLEGAL = -2 };
    typedef int (XMLParser::*CharReader)();

    void Init();
    void Fail(const std::string& text);
    bool AddAttribute(XMLElement* element, const std::string& name, const std::string& value);
    void StoreAttribute(XMLElement* element, const std::wstring& name, const std::wstring& value);

    int ReadByte();
    int ReadUnit16(bool bigEndian, bool& ok);
    int ReadSurrogateTail(int first, bool bigEndian);
    int GetByteChar();
    int GetUTF8Char();
    int GetUTF16Char();
    int GetUTF16LEChar();
    int GetUTF16BEChar();

    std::string mFileName;
    std::string mErrorText;
    int mLineNum;
    PakFileHandle* mFile;
    bool mHasFailed;
    bool mAllowComments;
    std::vector<wchar_t> mBufferedText;
    std::string mSection;
    CharReader mGetChar;
    bool mForcedEncoding;
    bool mFirstChar;
    bool mByteSwap;
};

} // namespace Orvo
