// The command language of font descriptors: commands of words, numbers, quoted strings and
// parenthesised lists, with named definitions standing for values.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Orvo {

// Base of the value tree. mIsList tells which of the two subclasses an element is; the parser
// tests it before each static_cast instead of using RTTI.
class DataElement {
public:
    bool mIsList;

    explicit DataElement(bool isList) : mIsList(isList) {}
    virtual ~DataElement() = default;
    // Makes a deep copy that the caller owns.
    virtual DataElement* Duplicate() const = 0;
};

// One value, kept exactly as tokenised (quotes included).
class SingleDataElement : public DataElement {
public:
    std::string mString;

    SingleDataElement() : DataElement(false) {}
    explicit SingleDataElement(const std::string& text) : DataElement(false), mString(text) {}
    SingleDataElement(const SingleDataElement& other) = default;
    DataElement* Duplicate() const override { return new SingleDataElement(*this); }
};

// An ordered list of owned values.
class ListDataElement : public DataElement {
public:
    // Adding a pointer hands over ownership: it must come from new and sit in one list only.
    std::vector<DataElement*> mElementVector;

    ListDataElement() : DataElement(true) {}
    ListDataElement(const ListDataElement& other);
    ListDataElement& operator=(const ListDataElement& other);
    ~ListDataElement() override;
    DataElement* Duplicate() const override { return new ListDataElement(*this); }

    void Clear();
};

// Base parser; a subclass supplies HandleCommand and may override Error and Dereference. Copying
// is disabled because the definitions are owned through raw pointers.
class DescParser {
public:
    // Bit flags for mCmdSep that may be combined. With neither set, the whole file forms one
    // command.
    enum { CMDSEP_SEMICOLON = 1, CMDSEP_NO_INDENT = 2 };

    int mCmdSep = CMDSEP_SEMICOLON;
    std::string mError;
    // Counted from 1 during a load and 0 outside it.
    int mCurrentLineNum = 0;
    std::string mCurrentLine;
    // Keys are upper case; values are owned and deleted by the destructor.
    std::map<std::string, DataElement*> mDefineMap;

    DescParser() = default;
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;

    virtual bool Error(const std::string& text);
    virtual DataElement* Dereference(const std::string& name);
    // Returning false stops LoadDescriptor.
    virtual bool HandleCommand(ListDataElement& params) = 0;
    virtual ~DescParser();

    bool LoadDescriptor(const std::string& file);
    bool ParseDescriptorLine(const std::string& text);
    // With a null position parsing starts at the beginning of text.
    bool ParseToList(const std::string& text, ListDataElement* out, bool nested, int* position);

    static bool IsImmediateValue(const std::string& text);
    static std::string Unquote(const std::string& text);
    static std::string DataElementToString(const DataElement* element);

    bool DereferenceList(const ListDataElement& source, ListDataElement* target);
    bool DataToList(const DataElement* element, ListDataElement* out);
    bool DataToString(const DataElement* element, std::string* out);
    bool DataToInt(const DataElement* element, int* out);
    bool DataToStringVector(const DataElement* element, std::vector<std::string>* out);
    bool DataToIntVector(const DataElement* element, std::vector<int>* out);
    bool DataToDoubleVector(const DataElement* element, std::vector<double>* out);

protected:
    bool UnableToDereference(const std::string& name);
};

} // namespace Orvo
